// What the 3D pass makes of renderers that draw meshes from files: culling
// by the mesh's bounds, runs by sub-mesh and level of detail, materials,
// poses of skinned meshes, and shadow casters.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/scene_collect.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/mesh/mesh_asset.h"

namespace {

using backend::DrawRun;
using backend::RenderList;
using engine::GameObject;
using engine::Vec3;

// A mesh of `levels` levels, each with one sub-mesh per material, within
// the box lo..hi. The collector reads bounds, levels and materials only.
std::shared_ptr<mesh::MeshAsset> makeAsset(std::vector<mesh::Material> materials, int levels = 1, Vec3 lo = {-1, 0, -1},
                                           Vec3 hi = {1, 2, 1}) {
    auto a = std::make_shared<mesh::MeshAsset>();
    a->vertices.positions = {lo, hi, {lo.x, hi.y, lo.z}};
    a->vertices.normals.assign(3, {0, 1, 0});
    a->indices = {0, 1, 2};
    a->bounds.add(lo);
    a->bounds.add(hi);
    for (int l = 0; l < levels; ++l) {
        mesh::Level level;
        for (std::size_t m = 0; m < materials.size(); ++m) {
            mesh::SubMesh s;
            s.indexCount = 3;
            s.material = static_cast<int>(m);
            s.bounds = a->bounds;
            level.subMeshes.push_back(s);
        }
        a->levels.push_back(level);
    }
    a->materials = std::move(materials);
    return a;
}

mesh::Material material(const std::string& name, engine::Color factor = {1, 1, 1, 1},
                        mesh::AlphaMode mode = mesh::AlphaMode::Opaque) {
    mesh::Material m;
    m.name = name;
    m.baseColorFactor = factor;
    m.alphaMode = mode;
    return m;
}

// Two joints, the second a metre above the first.
std::shared_ptr<mesh::Skeleton> twoJoints() {
    auto s = std::make_shared<mesh::Skeleton>();
    mesh::Joint root, tip;
    root.name = root.path = "Root";
    tip.name = "Tip";
    tip.path = "Root/Tip";
    tip.parent = 0;
    tip.rest.translation = {0, 1, 0};
    tip.inverseBind.at(1, 3) = -1;
    s->joints = {root, tip};
    s->restSkinning = mesh::skinningMatrices(*s, mesh::restPose(*s));
    return s;
}

struct MeshCollect : ::testing::Test {
    engine::Engine e;
    RenderList list;
    backend::ViewSetup setup;

    void SetUp() override {
        GameObject* cam = e.createObject("Main Camera");
        cam->transform().setLocalPosition({0, 2, -10});
        cam->addComponent<engine::Camera>();
    }
    engine::MeshRenderer* place(std::shared_ptr<const mesh::MeshAsset> m, Vec3 pos) {
        GameObject* o = e.createObject("Mesh");
        o->transform().setLocalPosition(pos);
        auto* mr = o->addComponent<engine::MeshRenderer>();
        mr->mesh = std::move(m);
        return mr;
    }
    void collect() { backend::collectScene(e, setup, list); }
    std::vector<const DrawRun*> meshRuns() const {
        std::vector<const DrawRun*> r;
        for (const auto& run : list.runs)
            if (run.mesh) r.push_back(&run);
        return r;
    }
};

TEST_F(MeshCollect, CulledByTheMeshBoundsAndCoarserLevelsFartherAway) {
    // Geometry 50 m to the side of its origin: what counts is where it lies.
    auto offset = makeAsset({material("Wall")}, 1, {49, 0, -1}, {51, 2, 1});
    place(offset, {-50, 0, 10}); // its geometry right ahead
    place(offset, {50, 0, 10});  // its geometry 100 m to the right
    // A sphere of radius 1.73 m: 0.125 half-heights on screen 24 m ahead, 0.05 at 60 m.
    auto lods = makeAsset({material("Body")}, 3);
    for (float z : {0.0f, 20.0f, 70.0f, 400.0f}) place(lods, {0, 0, z});
    collect();
    EXPECT_EQ(list.stats.renderers, 6);
    EXPECT_EQ(list.stats.culled, 1);
    std::vector<std::pair<int, float>> levelAt; // (level, z) of the layered mesh
    int offsetDrawn = 0;
    for (const DrawRun* r : meshRuns())
        for (std::uint32_t i = r->first; i < r->first + r->count; ++i) {
            if (r->mesh == offset) {
                ++offsetDrawn;
                EXPECT_FLOAT_EQ(list.instances[i].model[12], -50);
            } else {
                levelAt.emplace_back(r->level, list.instances[i].model[14]);
            }
        }
    EXPECT_EQ(offsetDrawn, 1);
    // Both meshes are listed once for upload, the culled one's included.
    EXPECT_EQ(list.meshes.size(), 2u);
    std::sort(levelAt.begin(), levelAt.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(levelAt, (std::vector<std::pair<int, float>>{{0, 0.0f}, {1, 20.0f}, {2, 70.0f}, {2, 400.0f}}));

    // The lighter picture leaves out what is too small and goes coarse sooner.
    setup.minScreenRadius = 0.02f;  // 400 m away it shows 0.0073
    setup.coarseRadius = 0.08f;     // level 2 from 37.5 m
    setup.meshLod1Radius = 0.2f;    // level 1 from 15 m
    collect();
    levelAt.clear();
    for (const DrawRun* r : meshRuns())
        if (r->mesh == lods)
            for (std::uint32_t i = r->first; i < r->first + r->count; ++i)
                levelAt.emplace_back(r->level, list.instances[i].model[14]);
    std::sort(levelAt.begin(), levelAt.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(levelAt, (std::vector<std::pair<int, float>>{{0, 0.0f}, {1, 20.0f}, {2, 70.0f}}));
}

TEST_F(MeshCollect, AlikeSubMeshesShareARunGlassComesAfterAndTheFactorTintsTheRenderer) {
    auto bus = makeAsset({material("Body", {0.5f, 0.5f, 0.5f, 1}),
                          material("Glass", {0.6f, 0.8f, 1, 0.4f}, mesh::AlphaMode::Blend)});
    auto lamp = makeAsset({material("Post")});
    for (int i = 0; i < 10; ++i) place(bus, {0, 0, 40.0f - 3 * static_cast<float>(i)})->color = {1, 0, 0, 1};
    for (int i = 0; i < 3; ++i) place(lamp, {4, 0, 10.0f * static_cast<float>(i)});
    place(nullptr, {-4, 0, 5}); // a primitive among them
    // Mirrored by its scale: its faces wind the other way, so it is drawn apart.
    place(bus, {0, 0, 100})->transform().setLocalScale({-1, 1, 1});
    collect();
    EXPECT_EQ(list.instances.size(), 26u);
    ASSERT_EQ(list.runs.size(), 6u);
    int mirrored = 0;
    for (const auto& r : list.runs)
        if (r.mirrored) {
            ++mirrored;
            EXPECT_EQ(r.count, 1u);
            EXPECT_FLOAT_EQ(list.instances[r.first].model[14], 100);
        }
    EXPECT_EQ(mirrored, 2); // its body and its glass
    const DrawRun& glass = list.runs.back();
    EXPECT_TRUE(glass.transparent);
    EXPECT_EQ(glass.mesh, bus);
    EXPECT_EQ(glass.subMesh, 1);
    EXPECT_EQ(glass.count, 10u);
    int opaqueBus = 0, lamps = 0, shapes = 0;
    for (const auto& r : list.runs) {
        if (r.transparent || r.mirrored) continue;
        if (!r.mesh) ++shapes;
        else if (r.mesh == lamp) lamps += static_cast<int>(r.count);
        else {
            opaqueBus += static_cast<int>(r.count);
            EXPECT_EQ(r.subMesh, 0);
            // Near to far: hidden surfaces fail the depth test before they are shaded.
            for (std::uint32_t i = r.first + 1; i < r.first + r.count; ++i)
                EXPECT_LT(list.instances[i - 1].model[14], list.instances[i].model[14]);
            EXPECT_FLOAT_EQ(list.instances[r.first].color[0], 0.5f);
            EXPECT_FLOAT_EQ(list.instances[r.first].color[1], 0.0f);
        }
    }
    EXPECT_EQ(opaqueBus, 10);
    EXPECT_EQ(lamps, 3);
    EXPECT_EQ(shapes, 1);
    // Far to near behind the opaque ones, tinted and as see-through as the glass.
    for (std::uint32_t i = glass.first + 1; i < glass.first + glass.count; ++i)
        EXPECT_GT(list.instances[i - 1].model[14], list.instances[i].model[14]);
    EXPECT_FLOAT_EQ(list.instances[glass.first].color[0], 0.6f);
    EXPECT_FLOAT_EQ(list.instances[glass.first].color[3], 0.4f);
}

TEST_F(MeshCollect, EachSkinnedRendererDrawsInItsOwnPose) {
    auto person = makeAsset({material("Clothes")});
    person->skeleton = twoJoints();
    auto* posed = place(person, {0, 0, 5});
    mesh::Pose p = mesh::restPose(*person->skeleton);
    p.joints[1].translation = {0, 3, 0}; // the tip raised 2 m
    auto pose = std::make_shared<mesh::SkinPose>();
    pose->skinning = mesh::skinningMatrices(*person->skeleton, p);
    posed->pose = pose;
    place(person, {2, 0, 5}); // no Animator: the rest pose
    auto wrong = std::make_shared<mesh::SkinPose>();
    wrong->skinning.resize(5); // not this skeleton's
    place(person, {-2, 0, 5})->pose = wrong;
    collect();
    const auto runs = meshRuns();
    ASSERT_EQ(runs.size(), 3u); // one each, whatever they share
    ASSERT_EQ(list.skinRows.size(), 3u * 2 * 12);
    for (const DrawRun* r : runs) {
        EXPECT_EQ(r->count, 1u);
        ASSERT_GE(r->skin, 0);
        const float* tip = &list.skinRows[static_cast<std::size_t>(r->skin + 1) * 12];
        const float raised = tip[7]; // row 1 (y), column 3 (translation)
        const float x = list.instances[r->first].model[12];
        EXPECT_FLOAT_EQ(raised, x == 0 ? 2.0f : 0.0f) << "renderer at x " << x;
    }
}

TEST_F(MeshCollect, MaterialsEmitByDayOrOnlyAtNight) {
    auto windows = material("Windows_Night");
    windows.emissiveFactor = {1, 0.8f, 0.5f};
    auto sign = material("Sign");
    sign.emissiveFactor = {0, 0, 1};
    auto lit = material("Lit_Night"); // read through its texture: the run says how much shows
    lit.emissive.image = std::make_shared<engine::Texture>();
    lit.emissiveFactor = {1, 1, 1};
    place(makeAsset({windows, sign, lit}), {0, 0, 5});
    struct Case {
        float exposure;
        float windows, sign, texture;
    } cases[] = {{0.45f, 0, 1, 0}, {0.03f, RenderList::kNightEmission, 1, RenderList::kNightEmission}};
    for (const Case& c : cases) {
        e.resources().skybox()->setFloat("_Exposure", c.exposure);
        collect();
        ASSERT_EQ(list.runs.size(), 3u);
        for (const auto& r : list.runs) {
            const float* em = list.instances[r.first].emission;
            switch (r.subMesh) {
            case 0: EXPECT_FLOAT_EQ(em[1], 0.8f * c.windows) << c.exposure; break;
            case 1: EXPECT_FLOAT_EQ(em[2], c.sign) << c.exposure; break;
            default:
                EXPECT_FLOAT_EQ(r.emission, c.texture) << c.exposure;
                EXPECT_FLOAT_EQ(em[0], 0.0f); // the factor goes with the texture
            }
        }
    }
}

TEST_F(MeshCollect, SolidAndCutOutSubMeshesCastShadowsAtACoarseLevelGlassDoesNot) {
    GameObject* sun = e.createObject("Sun");
    sun->transform().setLocalEulerAngles({50, 30, 0});
    sun->addComponent<engine::Light>()->type = engine::LightType::Directional;
    setup.shadowMap = true;
    auto car = makeAsset({material("Body"), material("Glass", {1, 1, 1, 0.4f}, mesh::AlphaMode::Blend),
                          material("Leaves", {1, 1, 1, 1}, mesh::AlphaMode::Mask)},
                         2);
    place(car, {0, 0, 10});
    place(car, {0, 0, -30}); // behind the eye, on the map
    place(car, {3, 0, 10})->castShadows = false;
    auto person = makeAsset({material("Clothes")});
    person->skeleton = twoJoints();
    place(person, {2, 0, 20});
    collect();
    ASSERT_TRUE(list.shadow.valid);
    ASSERT_EQ(list.casterRuns.size(), 3u);
    std::uint32_t bodies = 0, leaves = 0;
    for (const auto& r : list.casterRuns) {
        ASSERT_TRUE(r.mesh);
        EXPECT_NE(r.subMesh, 1); // not the glass
        if (r.mesh == car) {
            EXPECT_EQ(r.level, 1);
            (r.subMesh == 0 ? bodies : leaves) += r.count;
        } else {
            EXPECT_GE(r.skin, 0);
        }
    }
    EXPECT_EQ(bodies, 2u);
    EXPECT_EQ(leaves, 2u);
}

} // namespace
