/*
 * Uploads mesh assets into vertex arrays on first use and hands the same buffers back while the
 * asset lives. Entries are found by address and checked through weak pointers, as a new asset may
 * reuse an old address. Folded glow images have a cache of their own, keyed by base and emissive
 * image, so materials and meshes with the same pair share one. GL calls here need a current
 * context, and collect frees what expired assets leave behind.
 */
#include "platform/backend/mesh_buffers.h"

#include <cstddef>

namespace backend {

void MeshBuffers::drop(Gpu& g) {
    if (g.vao) gl::DeleteVertexArrays(1, &g.vao);
    if (g.vbo) gl::DeleteBuffers(1, &g.vbo);
    if (g.ibo) gl::DeleteBuffers(1, &g.ibo);
    // Clears the ids along with the glow list and flags, so dropping twice deletes nothing twice.
    g = {};
}

GlowBase MeshBuffers::glowOf(const mesh::Material& m) {
    const auto key = std::make_pair(m.baseColor.image.get(), m.emissive.image.get());
    // A material without an emissive image has nothing to fold. A missing base image is fine: its
    // null is simply part of the key.
    if (!key.second) return {};
    if (auto it = glows_.find(key); it != glows_.end()) {
        if (it->second.base.lock() == m.baseColor.image && it->second.emissive.lock() == m.emissive.image) {
            // If the folded image itself has gone, the entry is erased and the fold is done again
            // below.
            if (auto image = it->second.image.lock()) return {image, it->second.tint};
        }
        glows_.erase(it);
    }
    GlowBase g = foldEmission(m);
    if (g.image) glows_[key] = Glow{m.baseColor.image, m.emissive.image, g.image, g.tint};
    return g;
}

const MeshBuffers::Gpu* MeshBuffers::get(const std::shared_ptr<const mesh::MeshAsset>& asset, GLuint instanceBuffer,
                                         bool fold) {
    if (!asset || asset->vertices.size() == 0 || asset->indices.empty()) return nullptr;
    auto it = entries_.find(asset.get());
    if (it != entries_.end()) {
        if (it->second.asset.lock() == asset) {
            Gpu& g = it->second.gpu;
            // A mesh first asked for without fold gets its glows later, on the first call that
            // wants them. Pixels must be present before glowOf reads them; the vertex buffers stay
            // as they are.
            if (fold && !g.folded) {
                for (const mesh::Material& m : asset->materials)
                    for (const mesh::TextureSlot* slot : {&m.baseColor, &m.emissive})
                        if (slot->image) slot->image->ensurePixels();
                g.glow.clear();
                for (const mesh::Material& m : asset->materials) g.glow.push_back(glowOf(m));
                g.folded = true;
            }
            return &g;
        }
        drop(it->second.gpu); // another asset now lives at that address
        entries_.erase(it);
    }
    // What is read on the CPU here (occlusion per vertex, the glow bases).
    for (const mesh::Material& m : asset->materials)
        for (const mesh::TextureSlot* slot : {&m.baseColor, &m.occlusion, &m.emissive})
            if (slot->image) slot->image->ensurePixels();
    Entry e;
    e.asset = asset;
    Gpu& g = e.gpu;
    g.tangents = asset->vertices.tangents.size() == asset->vertices.size();
    // One slot per material even when not folding, so the list can be indexed by material either
    // way.
    g.glow.resize(asset->materials.size());
    if (fold) {
        for (std::size_t i = 0; i < asset->materials.size(); ++i) g.glow[i] = glowOf(asset->materials[i]);
        g.folded = true;
    }
    const std::vector<MeshGpuVertex> vertices = interleave(*asset);
    gl::GenVertexArrays(1, &g.vao);
    // Bound before the rest, because the attribute setup and the index buffer binding below are
    // recorded in the bound vertex array.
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
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so the vertex
    // buffer must stay bound until the last of these.
    auto attrib = [&](GLuint index, GLint size, std::size_t offset) {
        gl::EnableVertexAttribArray(index);
        gl::VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attrib(0, 3, offsetof(MeshGpuVertex, position));
    attrib(1, 3, offsetof(MeshGpuVertex, normal));
    attrib(2, 2, offsetof(MeshGpuVertex, uv0));
    attrib(11, 4, offsetof(MeshGpuVertex, tangent));
    attrib(12, 2, offsetof(MeshGpuVertex, uv1));
    // Joint indices are bytes passed unnormalised: joint 3 reaches the shader as 3.0, not 3 / 255.
    gl::EnableVertexAttribArray(13);
    gl::VertexAttribPointer(13, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(MeshGpuVertex, joints)));
    attrib(14, 4, offsetof(MeshGpuVertex, weights));
    attrib(15, 1, offsetof(MeshGpuVertex, occlusion));
    // Slots 3 to 10 advance once per instance. No pointers are set for them here, so that has to
    // happen before a draw; the instance buffer is still bound to GL_ARRAY_BUFFER on return.
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint a = 3; a <= 10; ++a) {
        gl::EnableVertexAttribArray(a);
        gl::VertexAttribDivisor(a, 1);
    }
    // Unbound so that a later index buffer binding elsewhere does not change this mesh's array.
    gl::BindVertexArray(0);
    // The reference g belongs to the local entry, so the address returned is taken from the stored
    // one.
    return &(entries_[asset.get()] = std::move(e)).gpu;
}

// Looks without uploading. Null gives false, since get stores no entry for it.
bool MeshBuffers::has(const std::shared_ptr<const mesh::MeshAsset>& asset) const {
    auto it = entries_.find(asset.get());
    return it != entries_.end() && it->second.asset.lock() == asset;
}

// Meshes go first: an erased entry takes its glow list along, so folded images last held there can
// be swept in the same call.
void MeshBuffers::collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.asset.expired()) {
            drop(it->second.gpu);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = glows_.begin(); it != glows_.end();) {
        if (it->second.image.expired()) it = glows_.erase(it);
        else ++it;
    }
}

void MeshBuffers::release() {
    for (auto& [k, e] : entries_) drop(e.gpu);
    entries_.clear();
    glows_.clear();
}

} // namespace backend
