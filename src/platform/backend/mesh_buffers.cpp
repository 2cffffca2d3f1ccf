#include "platform/backend/mesh_buffers.h"

#include <cstddef>

namespace backend {

std::vector<MeshGpuVertex> interleave(const mesh::MeshAsset& asset) {
    const mesh::Vertices& v = asset.vertices;
    const std::size_t n = v.size();
    std::vector<MeshGpuVertex> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        MeshGpuVertex& g = out[i];
        const engine::Vec3 p = v.positions[i];
        const engine::Vec3 nm = i < v.normals.size() ? v.normals[i] : engine::Vec3{0, 1, 0};
        g.position[0] = p.x, g.position[1] = p.y, g.position[2] = p.z;
        g.normal[0] = nm.x, g.normal[1] = nm.y, g.normal[2] = nm.z;
        const engine::Vec2 t0 = i < v.uv0.size() ? v.uv0[i] : engine::Vec2{0, 0};
        const engine::Vec2 t1 = i < v.uv1.size() ? v.uv1[i] : t0;
        g.uv0[0] = t0.x, g.uv0[1] = t0.y;
        g.uv1[0] = t1.x, g.uv1[1] = t1.y;
        if (i < v.tangents.size()) {
            for (int k = 0; k < 4; ++k) g.tangent[k] = v.tangents[i][static_cast<std::size_t>(k)];
        } else {
            g.tangent[0] = 1, g.tangent[1] = 0, g.tangent[2] = 0, g.tangent[3] = 1;
        }
        if (i < v.joints.size() && i < v.weights.size()) {
            for (int k = 0; k < 4; ++k) {
                const auto j = v.joints[i][static_cast<std::size_t>(k)];
                // A joint past the skeleton's would read past the palette: weighed as nothing.
                const bool valid = asset.skeleton && j < asset.skeleton->joints.size();
                g.joints[k] = valid ? j : 0;
                g.weights[k] = valid ? v.weights[i][static_cast<std::size_t>(k)] : 0.0f;
            }
        } else {
            g.joints[0] = g.joints[1] = g.joints[2] = g.joints[3] = 0;
            g.weights[0] = 1, g.weights[1] = g.weights[2] = g.weights[3] = 0;
        }
    }
    return out;
}

void MeshBuffers::drop(Gpu& g) {
    if (g.vao) gl::DeleteVertexArrays(1, &g.vao);
    if (g.vbo) gl::DeleteBuffers(1, &g.vbo);
    if (g.ibo) gl::DeleteBuffers(1, &g.ibo);
    g = {};
}

const MeshBuffers::Gpu* MeshBuffers::get(const std::shared_ptr<const mesh::MeshAsset>& asset, GLuint instanceBuffer) {
    if (!asset || asset->vertices.size() == 0 || asset->indices.empty()) return nullptr;
    auto it = entries_.find(asset.get());
    if (it != entries_.end()) {
        if (it->second.asset.lock() == asset) return &it->second.gpu;
        drop(it->second.gpu); // another asset now lives at that address
        entries_.erase(it);
    }
    Entry e;
    e.asset = asset;
    Gpu& g = e.gpu;
    g.tangents = asset->vertices.tangents.size() == asset->vertices.size();
    const std::vector<MeshGpuVertex> vertices = interleave(*asset);
    gl::GenVertexArrays(1, &g.vao);
    gl::BindVertexArray(g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshGpuVertex)), vertices.data(),
                   GL_STATIC_DRAW);
    gl::GenBuffers(1, &g.ibo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(asset->indices.size() * sizeof(std::uint32_t)),
                   asset->indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshGpuVertex));
    auto attrib = [&](GLuint index, GLint size, std::size_t offset) {
        gl::EnableVertexAttribArray(index);
        gl::VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attrib(0, 3, offsetof(MeshGpuVertex, position));
    attrib(1, 3, offsetof(MeshGpuVertex, normal));
    attrib(2, 2, offsetof(MeshGpuVertex, uv0));
    attrib(11, 4, offsetof(MeshGpuVertex, tangent));
    attrib(12, 2, offsetof(MeshGpuVertex, uv1));
    gl::EnableVertexAttribArray(13);
    gl::VertexAttribPointer(13, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(MeshGpuVertex, joints)));
    attrib(14, 4, offsetof(MeshGpuVertex, weights));
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint a = 3; a <= 10; ++a) {
        gl::EnableVertexAttribArray(a);
        gl::VertexAttribDivisor(a, 1);
    }
    gl::BindVertexArray(0);
    return &(entries_[asset.get()] = std::move(e)).gpu;
}

void MeshBuffers::collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.asset.expired()) {
            drop(it->second.gpu);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void MeshBuffers::release() {
    for (auto& [k, e] : entries_) drop(e.gpu);
    entries_.clear();
}

} // namespace backend
