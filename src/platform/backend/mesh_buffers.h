#pragma once

// Meshes from files on the GPU: each mesh asset's vertices and indices are
// uploaded once, on first draw, into one vertex buffer and one index buffer
// (its levels of detail and sub-meshes are ranges of the indices), and kept
// until the asset goes away (collect) or the window closes (release).

#include <cstdint>
#include <map>
#include <memory>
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
        std::vector<GlowBase> glow; // by material: its base colour with the emission in the alpha
    };
    // The buffers of `asset`, uploaded on first use; `instanceBuffer` is the
    // buffer the per-instance attributes come from.
    const Gpu* get(const std::shared_ptr<const mesh::MeshAsset>& asset, GLuint instanceBuffer);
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
    static void drop(Gpu& g);
    std::map<const mesh::MeshAsset*, Entry> entries_;
};

} // namespace backend
