// A mesh asset's vertices as the mesh programs read them: streams filled in
// where the file has none, and the baked occlusion sampled per vertex.

#include <memory>

#include <gtest/gtest.h>

#include "platform/backend/mesh_vertices.h"

namespace {

TEST(MeshVertices, OcclusionIsSampledAtEachVertexFromItsOwnMaterial) {
    auto ao = std::make_shared<engine::Texture>();
    ao->width = 2, ao->height = 1;
    ao->rgba = {0, 0, 0, 255, 255, 255, 255, 255}; // dark left, open right
    mesh::MeshAsset a;
    a.vertices.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
    a.vertices.normals.assign(6, {0, 0, 1});
    a.vertices.uv0.assign(6, {0.75f, 0.5f});
    // uv1 at the pixels' centres, and half way between them.
    a.vertices.uv1 = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.5f}};
    a.indices = {0, 1, 2, 3, 4, 5};
    mesh::Material baked, plain;
    baked.occlusion.image = ao;
    baked.occlusion.uvSet = 1;
    a.materials = {baked, plain};
    mesh::SubMesh s0, s1;
    s0.indexCount = s1.indexCount = 3;
    s1.firstIndex = 3;
    s1.material = 1;
    a.levels.push_back({{s0, s1}});
    auto v = backend::interleave(a);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].occlusion, 0.0f, 1e-5f);
    EXPECT_NEAR(v[1].occlusion, 1.0f, 1e-5f);
    EXPECT_NEAR(v[2].occlusion, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(v[3].occlusion, 1.0f); // its material has no occlusion
    // Half strength, and read through the first UV set when the file says so.
    a.materials[0].occlusionStrength = 0.5f;
    a.materials[0].occlusion.uvSet = 0;
    v = backend::interleave(a);
    EXPECT_NEAR(v[0].occlusion, 1.0f, 1e-5f);
    a.materials[0].occlusion.uvSet = 1;
    v = backend::interleave(a);
    EXPECT_NEAR(v[0].occlusion, 0.5f, 1e-5f);
}

TEST(MeshVertices, MissingStreamsAreFilledAndStrayJointsWeighNothing) {
    mesh::MeshAsset a;
    a.vertices.positions = {{0, 0, 0}, {1, 0, 0}};
    a.vertices.normals.assign(2, {0, 1, 0});
    a.vertices.uv0 = {{0.2f, 0.3f}, {0.4f, 0.5f}};
    auto v = backend::interleave(a);
    EXPECT_FLOAT_EQ(v[1].uv1[0], 0.4f); // uv1 from uv0
    EXPECT_FLOAT_EQ(v[0].tangent[0], 1.0f);
    EXPECT_FLOAT_EQ(v[0].weights[0], 1.0f); // a rigid vertex: all on joint 0

    auto skeleton = std::make_shared<mesh::Skeleton>();
    skeleton->joints.resize(2);
    a.skeleton = skeleton;
    a.vertices.joints = {{0, 1, 0, 0}, {1, 7, 0, 0}};
    a.vertices.weights = {{0.5f, 0.5f, 0, 0}, {0.75f, 0.25f, 0, 0}};
    v = backend::interleave(a);
    EXPECT_EQ(v[0].joints[1], 1);
    EXPECT_FLOAT_EQ(v[0].weights[1], 0.5f);
    EXPECT_EQ(v[1].joints[1], 0); // joint 7 is past the skeleton's two
    EXPECT_FLOAT_EQ(v[1].weights[1], 0.0f);
}

TEST(MeshVertices, SamplingWrapsAroundAndRefusesBrokenImages) {
    engine::Texture t;
    t.width = 2, t.height = 1;
    t.rgba = {0, 0, 0, 255, 255, 0, 0, 255};
    EXPECT_NEAR(backend::sampleRed(t, {1.25f, 0.5f}), 0.0f, 1e-5f); // a repeat to the right
    EXPECT_NEAR(backend::sampleRed(t, {-0.25f, 0.5f}), 1.0f, 1e-5f);
    EXPECT_NEAR(backend::sampleRed(t, {0.0f, 0.5f}), 0.5f, 1e-5f); // between the last and first pixel
    engine::Texture broken;
    broken.width = 4, broken.height = 4; // no pixels
    EXPECT_FLOAT_EQ(backend::sampleRed(broken, {0.5f, 0.5f}), 1.0f);
}

} // namespace

namespace {

std::shared_ptr<engine::Texture> image(int w, int h, std::vector<std::uint8_t> rgba) {
    auto t = std::make_shared<engine::Texture>();
    t->width = w, t->height = h;
    t->rgba = std::move(rgba);
    return t;
}

TEST(MeshVertices, EmissionFoldsIntoTheBaseColoursAlphaOnlyWhenTheyLineUp) {
    mesh::Material m;
    m.baseColor.image = image(2, 1, {10, 20, 30, 255, 40, 50, 60, 255});
    m.emissive.image = image(2, 1, {0, 0, 0, 255, 200, 100, 0, 255}); // a dark pane, a warm lit one
    backend::GlowBase g = backend::foldEmission(m);
    ASSERT_TRUE(g.image);
    EXPECT_EQ(g.image->rgba, (std::vector<std::uint8_t>{10, 20, 30, 0, 40, 50, 60, 200}));
    EXPECT_FLOAT_EQ(g.tint.x, 1.0f);
    EXPECT_FLOAT_EQ(g.tint.y, 0.5f);
    EXPECT_FLOAT_EQ(g.tint.z, 0.0f);

    struct Case {
        const char* what;
        void (*spoil)(mesh::Material&);
    } cases[] = {
        {"sizes differ", [](mesh::Material& x) { x.emissive.image = image(1, 1, {255, 255, 255, 255}); }},
        {"another UV set", [](mesh::Material& x) { x.emissive.uvSet = 1; }},
        {"see-through", [](mesh::Material& x) { x.alphaMode = mesh::AlphaMode::Mask; }},
        {"no emission", [](mesh::Material& x) { x.emissive.image = nullptr; }},
    };
    for (const Case& c : cases) {
        mesh::Material spoilt = m;
        c.spoil(spoilt);
        EXPECT_FALSE(backend::foldEmission(spoilt).image) << c.what;
    }
}

} // namespace
