#pragma once

// Meshes from files on the GPU: each mesh asset's vertices and indices are
// uploaded once, on first draw, into one vertex buffer and one index buffer
// (its levels of detail and sub-meshes are ranges of the indices), and kept
// until the asset goes away (collect) or the window closes (release).
// The base colours with the emission folded into their alpha are made only
// for the pictures that read them (a software rasterizer), once per pair of
// images however many meshes share it.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/backend/gl.h"
#include "platform/backend/mesh_vertices.h"
#include "platform/mesh/mesh_asset.h"

namespace backend {


class MeshBuffers {
public:
    struct Gpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        bool tangents = false; // the file gave them (normal maps need them)
        std::vector<GlowBase> glow; // by material: its base colour with the emission in the alpha (when folded)
        bool folded = false;
    };
    // The buffers of `asset`, uploaded on first use; `instanceBuffer` is the
    // buffer the per-instance attributes come from. With `fold` the glow
    // bases are made too (and made again for an asset uploaded without them).
    const Gpu* get(const std::shared_ptr<const mesh::MeshAsset>& asset, GLuint instanceBuffer, bool fold);
    // Whether `asset` is uploaded already.
    bool has(const std::shared_ptr<const mesh::MeshAsset>& asset) const;
    // Drops the buffers of assets that no longer exist.
    void collect();
    void release();

private:
    struct Entry {
        std::weak_ptr<const mesh::MeshAsset> asset;
        Gpu gpu;
    };
    struct Glow {
        std::weak_ptr<engine::Texture> base, emissive;
        std::weak_ptr<engine::Texture> image;
        engine::Vec3 tint{1, 1, 1};
    };
    static void drop(Gpu& g);
    GlowBase glowOf(const mesh::Material& m);
    std::map<const mesh::MeshAsset*, Entry> entries_;
    std::map<std::pair<const engine::Texture*, const engine::Texture*>, Glow> glows_;
};

} // namespace backend
