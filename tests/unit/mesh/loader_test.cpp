// The glTF loader on the fixtures of make_fixtures.py: axes, baked node
// transforms, node subtrees, levels of detail, materials, and a clear error
// for each kind of damage.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/mesh/gltf_loader.h"
#include "unit/mesh/fixtures.h"

namespace meshtest {
namespace {

using engine::Vec3;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr float kEps = 1e-4f;

bool near(const Vec3& a, const Vec3& b) { return (a - b).length() < kEps; }

// Whether some vertex of `m` drawn by `level` sits at `p`.
bool hasVertexAt(const mesh::MeshAsset& m, const Vec3& p, int level = 0) {
    for (const mesh::SubMesh& s : m.levels[static_cast<std::size_t>(level)].subMeshes)
        for (std::uint32_t i = s.firstIndex; i < s.firstIndex + s.indexCount; ++i)
            if (near(m.vertices.positions[m.indices[i]], p)) return true;
    return false;
}

const mesh::SubMesh* subMeshOf(const mesh::MeshAsset& m, const std::string& material, int level = 0) {
    for (const mesh::SubMesh& s : m.levels[static_cast<std::size_t>(level)].subMeshes)
        if (m.materials[static_cast<std::size_t>(s.material)].name == material) return &s;
    return nullptr;
}

std::shared_ptr<const mesh::MeshAsset> load(const std::string& file, const std::string& node = "") {
    std::string error;
    auto m = loadFixture(file, node, error);
    EXPECT_NE(m, nullptr) << error;
    return m;
}

TEST(GltfLoader, AModelFacingPlusZFacesTheEngineForwardWithItsLeftKept) {
    auto m = load("valid.glb");
    ASSERT_TRUE(m);
    // The fin stands on the model's own left (glTF +x); the engine's left is -x.
    EXPECT_TRUE(hasVertexAt(*m, {-1, 1.5f, 0}));
    EXPECT_FALSE(hasVertexAt(*m, {1, 1.5f, 0}));
    // The nose stays in front (+z); the body node's lift of 0.5 m is baked in.
    EXPECT_TRUE(hasVertexAt(*m, {0, 0.5f, 2.5f}));
    // The front-left wheel: Body (0, 0.5, 0) then WheelFL (0.8, -0.2, 1.2), x mirrored.
    EXPECT_TRUE(hasVertexAt(*m, {-0.8f, 0.3f, 1.5f}));
    EXPECT_NEAR(m->bounds.min.x, -1, kEps);
    EXPECT_NEAR(m->bounds.max.z, 2.5f, kEps);
    EXPECT_EQ(m->name, "test/valid.glb");
    EXPECT_FALSE(m->skinned());
}

TEST(GltfLoader, TrianglesWindOutwardsInEngineAxesAtEveryLevel) {
    auto m = load("valid.glb");
    ASSERT_TRUE(m);
    // Level 1 has no normals in the file: they are made from the faces.
    for (std::size_t level = 0; level < m->levels.size(); ++level) {
        int checked = 0;
        for (const mesh::SubMesh& s : m->levels[level].subMeshes)
            for (std::uint32_t t = s.firstIndex; t < s.firstIndex + s.indexCount; t += 3) {
                const auto& p = m->vertices.positions;
                const std::uint32_t a = m->indices[t], b = m->indices[t + 1], c = m->indices[t + 2];
                const Vec3 face = engine::cross(p[b] - p[a], p[c] - p[a]);
                EXPECT_GT(engine::dot(face, m->vertices.normals[a]), 0) << "level " << level << " triangle " << t / 3;
                ++checked;
            }
        EXPECT_GT(checked, 0);
    }
    // The deck faces up.
    const mesh::SubMesh* deck = subMeshOf(*m, "Paint", 1);
    ASSERT_TRUE(deck);
    EXPECT_TRUE(near(m->vertices.normals[m->indices[deck->firstIndex]], {0, 1, 0}));
}

TEST(GltfLoader, CoarseCopiesReplaceTheirNodeOnlyAndANodeIsPlacedAtItsOwnOrigin) {
    auto m = load("valid.glb");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->levels.size(), 2u);
    // Body: deck, fin and nose (4 triangles); its copy: the deck alone. The wheel is drawn at both levels.
    EXPECT_EQ(subMeshOf(*m, "Paint", 0)->indexCount, 12u);
    EXPECT_EQ(subMeshOf(*m, "Paint", 1)->indexCount, 6u);
    EXPECT_FALSE(hasVertexAt(*m, {-1, 1.5f, 0}, 1));
    EXPECT_TRUE(hasVertexAt(*m, {-0.8f, 0.3f, 1.5f}, 1));

    auto wheel = load("valid.glb", "WheelFL");
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->levels.size(), 1u);
    EXPECT_TRUE(hasVertexAt(*wheel, {0, 0, 0.3f}));
    EXPECT_TRUE(hasVertexAt(*wheel, {0, 0.3f, 0}));
    EXPECT_EQ(wheel->name, "test/valid.glb:WheelFL");

    // A body picked by name drops its own lift but keeps its children and its coarse copy.
    auto body = load("valid.glb", "Body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->levels.size(), 2u);
    EXPECT_TRUE(hasVertexAt(*body, {-1, 1, 0}));
    EXPECT_TRUE(hasVertexAt(*body, {-0.8f, -0.2f, 1.5f}));
    EXPECT_TRUE(hasVertexAt(*body, {1, 0, 2}, 1));

    std::string error;
    EXPECT_EQ(loadFixture("valid.glb", "Nope", error), nullptr);
    EXPECT_THAT(error, HasSubstr("no node named \"Nope\""));
}

TEST(GltfLoader, EachLevelTakesTheCoarsestCopyNotAboveIt) {
    auto m = load("levels.glb");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->levels.size(), 3u);
    // The apex heights of what each level draws: A's copies, B's LOD1 standing in at level 2, C everywhere.
    const std::vector<std::vector<float>> want = {{1, 2, 3}, {1.1f, 2.1f, 3}, {1.2f, 2.1f, 3}};
    for (std::size_t level = 0; level < 3; ++level) {
        std::vector<float> apexes;
        for (const mesh::SubMesh& s : m->levels[level].subMeshes)
            for (std::uint32_t i = s.firstIndex; i < s.firstIndex + s.indexCount; ++i)
                if (const float y = m->vertices.positions[m->indices[i]].y; y > 0) apexes.push_back(y);
        std::sort(apexes.begin(), apexes.end());
        ASSERT_EQ(apexes.size(), 3u) << "level " << level;
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(apexes[k], want[level][k], kEps) << "level " << level;
    }
    // Picked by name, a part brings its own copies along.
    auto b = load("levels.glb", "B");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->levels.size(), 2u);
    EXPECT_TRUE(hasVertexAt(*b, {0, 2.1f, 0}, 1));
}

TEST(GltfLoader, MaterialsCarryFactorsAndDecodedImages) {
    auto m = load("valid.glb");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->materials.size(), 2u);
    const mesh::Material& paint = m->materials[static_cast<std::size_t>(subMeshOf(*m, "Paint")->material)];
    EXPECT_FLOAT_EQ(paint.baseColorFactor.g, 0.5f);
    EXPECT_FLOAT_EQ(paint.metallic, 0.25f);
    EXPECT_FLOAT_EQ(paint.roughness, 0.75f);
    ASSERT_TRUE(paint.baseColor);
    EXPECT_EQ(paint.baseColor.image->width, 2);
    ASSERT_EQ(paint.baseColor.image->rgba.size(), 16u);
    EXPECT_EQ(paint.baseColor.image->rgba[0], 255); // top-left red
    EXPECT_EQ(paint.baseColor.image->rgba[1], 0);
    // Pixels let go (a window, once they are uploaded) come back the same from the file's bytes.
    engine::Texture& image = *paint.baseColor.image;
    const std::vector<std::uint8_t> decoded = image.rgba;
    image.releasePixels();
    EXPECT_FALSE(image.hasPixels());
    ASSERT_TRUE(image.ensurePixels());
    EXPECT_EQ(image.rgba, decoded);
    // The occlusion map reads the second UV set; one image decoded once serves both slots.
    EXPECT_EQ(paint.occlusion.uvSet, 1);
    EXPECT_EQ(paint.occlusion.image, paint.baseColor.image);
    EXPECT_EQ(m->vertices.uv1.size(), m->vertices.size());
    EXPECT_FALSE(paint.emitsOnlyAtNight());

    const mesh::Material& lamp = m->materials[static_cast<std::size_t>(subMeshOf(*m, "Lamp_Night")->material)];
    EXPECT_TRUE(lamp.emits());
    EXPECT_TRUE(lamp.emitsOnlyAtNight());
    EXPECT_EQ(lamp.alphaMode, mesh::AlphaMode::Blend);
    EXPECT_TRUE(lamp.doubleSided);
    EXPECT_FALSE(lamp.baseColor);
}

struct Damage {
    const char* file;
    const char* says;
};

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsALoadErrorNamingTheFileAndWhatIsWrong) {
    std::string error;
    EXPECT_EQ(loadFixture(GetParam().file, "", error), nullptr);
    EXPECT_THAT(error, StartsWith(std::string(GetParam().file) + ": "));
    EXPECT_THAT(error, HasSubstr(GetParam().says));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DamagedFile,
    ::testing::Values(Damage{"bad_magic.glb", "wrong magic"}, Damage{"truncated_chunk.glb", "truncated"},
                      Damage{"index_out_of_range.glb", "index 500, past its 10 vertices"},
                      Damage{"accessor_out_of_range.glb", "accessor 999"},
                      Damage{"view_past_buffer.glb", "reaches past the end of its buffer"},
                      Damage{"huge_count.glb", "holds 200000000 elements"},
                      Damage{"too_many_joints.glb", "65 joints, more than the 64 supported"},
                      Damage{"unknown_texture_format.glb", "image/jpeg; only PNG images are read"},
                      Damage{"node_loop.glb", "is in a loop of nodes"}),
    [](const auto& info) {
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

TEST(GltfLoader, EveryCutOfAValidFileFailsCleanly) {
    const std::string bytes = fixtureBytes("skinned.glb");
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        std::string error;
        auto m = mesh::loadGlb(reinterpret_cast<const std::uint8_t*>(bytes.data()), n, "cut.glb", "test/cut", "", error);
        EXPECT_EQ(m, nullptr) << n;
        EXPECT_THAT(error, StartsWith("cut.glb: ")) << n;
    }
}

} // namespace
} // namespace meshtest
