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
#include "platform/mesh/mesh_asset.h"

namespace backend {

// One vertex as the mesh programs read it: attribute 0 position, 1 normal,
// 2 uv0, 11 tangent, 12 uv1, 13 joints, 14 weights (3..10 are per instance).
struct MeshGpuVertex {
    float position[3];
    float normal[3];
    float uv0[2];
    float tangent[4];
    float uv1[2];
    std::uint8_t joints[4];
    float weights[4];
};

// The interleaved vertices of `asset`: streams the file does not give are
// filled in (tangents along x, uv1 from uv0, weights on joint 0).
std::vector<MeshGpuVertex> interleave(const mesh::MeshAsset& asset);

class MeshBuffers {
public:
    struct Gpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        bool tangents = false; // the file gave them (normal maps need them)
    };
    // The buffers of `asset`, uploaded on first use; `instanceBuffer` is the
    // buffer the per-instance attributes come from.
    const Gpu* get(const std::shared_ptr<const mesh::MeshAsset>& asset, GLuint instanceBuffer);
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
