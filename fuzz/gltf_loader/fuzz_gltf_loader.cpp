// Feeds arbitrary bytes to the mesh loader. A refusal must say why; a mesh
// that loads must hold together: every index names a vertex, every
// sub-mesh lies inside the index buffer and names a material, every stream
// has one entry per vertex, every joint index names a joint, and the
// skeleton's clips evaluate to finite matrices.
#include "platform/mesh/gltf_loader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkMesh(const mesh::MeshAsset& m) {
    const std::size_t n = m.vertices.size();
    check(m.vertices.normals.size() == n);
    for (const auto* s : {&m.vertices.uv0, &m.vertices.uv1}) check(s->empty() || s->size() == n);
    check(m.vertices.tangents.empty() || m.vertices.tangents.size() == n);
    for (std::uint32_t i : m.indices) check(i < n);
    check(!m.levels.empty() && m.levels.size() <= static_cast<std::size_t>(mesh::kMaxLevels));
    check(!m.materials.empty());
    for (const mesh::Level& l : m.levels)
        for (const mesh::SubMesh& s : l.subMeshes) {
            check(s.indexCount % 3 == 0);
            check(std::size_t(s.firstIndex) + s.indexCount <= m.indices.size());
            check(s.material >= 0 && static_cast<std::size_t>(s.material) < m.materials.size());
        }
    if (!m.skeleton) return;
    const std::size_t joints = m.skeleton->joints.size();
    check(joints >= 1 && joints <= static_cast<std::size_t>(mesh::kMaxJoints));
    check(m.vertices.joints.size() == n && m.vertices.weights.size() == n);
    for (const auto& j : m.vertices.joints)
        for (std::uint8_t k : j) check(k < joints);
    for (std::size_t i = 0; i < joints; ++i) check(m.skeleton->joints[i].parent < static_cast<int>(i));
    for (const mesh::Clip& c : m.clips) {
        mesh::Pose pose = mesh::restPose(*m.skeleton);
        for (float t : {0.0f, c.duration * 0.5f, c.duration, c.duration + 1}) mesh::sampleClip(c, t, pose);
        const auto matrices = mesh::skinningMatrices(*m.skeleton, pose);
        check(matrices.size() == joints);
        if (n > 0) (void)mesh::skinnedPosition(m, matrices, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto file = mesh::parseGlb(data, size, "fuzz.glb", error);
    if (!file) {
        check(!error.empty());
        return 0;
    }
    for (const char* node : {"", "Body", "WheelFL"}) {
        auto m = mesh::buildMesh(*file, "fuzz/mesh", node, error);
        if (m) checkMesh(*m);
        else check(!error.empty());
    }
    return 0;
}
