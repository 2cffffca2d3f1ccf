// What the 3D pass draws: the camera, instanced runs, culling, materials, lights and sky.

#include <cmath>

#include <gtest/gtest.h>

#include "platform/backend/scene_collect.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"

namespace {

using backend::RenderList;
using engine::GameObject;
using engine::MeshShape;
using engine::Vec3;

// Each test builds a small world in one engine, has backend::collectScene flatten it into a
// RenderList, and reads back what would be drawn: instances, the runs that index into them,
// lights, sky, fog and vehicle marks. SetUp places a camera at z = -10, two metres up, so a mesh
// at z = 10 is 20 m ahead. The same list is passed to repeated collections, and the tests rely on
// each call replacing the earlier contents. Later tests change the scene or the ViewSetup between
// calls and compare the results.
struct SceneFixture : ::testing::Test {
    engine::Engine e;
    engine::Camera* camera = nullptr;
    RenderList list;

    void SetUp() override { camera = makeCamera("Main Camera", {0, 2, -10}, 0); }

    // Nothing turns the camera here, so it looks along +z until a test rotates it. The depth
    // decides which camera wins when several are active: the highest one is used.
    engine::Camera* makeCamera(const std::string& name, Vec3 pos, float depth) {
        GameObject* o = e.createObject(name);
        o->transform().setLocalPosition(pos);
        auto* c = o->addComponent<engine::Camera>();
        c->depth = depth;
        return c;
    }
    // The position is local, so with a parent it is an offset from that parent, and the parent's
    // scale and active state apply to the mesh too. The test keeps only a raw pointer to the
    // component and never deletes it.
    engine::MeshRenderer* mesh(Vec3 pos, MeshShape shape = MeshShape::Cube, GameObject* parent = nullptr) {
        GameObject* o = e.createObject("Mesh", parent);
        o->transform().setLocalPosition(pos);
        auto* mr = o->addComponent<engine::MeshRenderer>();
        mr->shape = shape;
        return mr;
    }
    // An empty ViewSetup gives the ordinary camera view. Tests that need the map, other size
    // limits or blob shadows call collectScene with a setup of their own.
    void collect() { backend::collectScene(e, {}, list); }
};

TEST_F(SceneFixture, ManyAlikeObjectsDrawAsOneRunPerShapeAndTexture) {
    // The grid has 40 columns, x from -20 to 19, and 50 rows, z from 20 to 69. Its nearest row is
    // 30 m from the camera, so even the outer cubes are in view and nothing is culled.
    for (int i = 0; i < 2000; ++i) mesh({static_cast<float>(i % 40) - 20, 0, 20.0f + static_cast<float>(i / 40)});
    // These stand at z = -5 to -2.3, which is 5 to 7.7 m from the camera. One sphere beyond the
    // coarse distance would split them into two runs and break the count of three below.
    for (int i = 0; i < 10; ++i) mesh({0, 1, -5 + 0.3f * static_cast<float>(i)}, MeshShape::Sphere); // all near
    auto tex = std::make_shared<engine::Texture>();
    tex->width = tex->height = 1;
    tex->rgba = {255, 0, 0, 255};
    auto mat = std::make_shared<engine::Material>();
    mat->setTexture("_MainTex", tex);
    // All five share one material and so one texture. That texture is what parts them from the
    // 2000 plain cubes, although the shape is the same.
    for (int i = 0; i < 5; ++i) mesh({1, 1, static_cast<float>(i)})->material = mat;
    collect();
    EXPECT_EQ(list.stats.renderers, 2015);
    EXPECT_EQ(list.stats.culled, 0);
    EXPECT_EQ(list.instances.size(), 2015u);
    ASSERT_EQ(list.runs.size(), 3u); // cubes, textured cubes, spheres
    // The counts of the runs must add up to the number of instances. An instance left out of the
    // runs would never be drawn, and one counted twice would be drawn twice.
    std::uint32_t total = 0;
    for (const auto& r : list.runs) total += r.count;
    EXPECT_EQ(total, 2015u);
}

TEST_F(SceneFixture, OnlyWhatTheActiveCameraCanSeeIsDrawn) {
    mesh({0, 0, 10});                   // ahead
    mesh({0, 0, -30});                  // behind the camera
    mesh({0, 0, 5000});                 // past the far plane
    mesh({0, 0, 12})->setEnabled(false); // switched off
    GameObject* parent = e.createObject("Hidden");
    mesh({0, 0, 10}, MeshShape::Cube, parent);
    parent->setActive(false);
    collect();
    EXPECT_EQ(list.instances.size(), 1u);
    // Culled means tested against the view and rejected: the cube behind and the one past the far
    // plane. The disabled renderer and the one under an inactive parent are skipped earlier and
    // don't count.
    EXPECT_EQ(list.stats.culled, 2);

    // A cut to a camera of higher depth that looks the other way.
    engine::Camera* back = makeCamera("Cut", {0, 2, -10}, 5);
    // Both cameras stand at the same point, so only the half turn decides what is seen. The cubes
    // at z = 10 and 5000 are now behind, and the one at z = -30 is 20 m ahead.
    back->transform().setLocalEulerAngles({0, 180, 0});
    collect();
    ASSERT_EQ(list.instances.size(), 1u);
    EXPECT_NEAR(list.cameraPosition.z, -10, 1e-4f);
    // Elements 12, 13 and 14 of a model matrix hold the x, y and z of its position. The tests use
    // them to tell which object an instance came from.
    EXPECT_NEAR(list.instances[0].model[14], -30, 1e-4f); // the one that was behind
    // With the higher camera's object inactive, the choice falls back to the main camera, whose
    // own state was never touched.
    back->gameObject().setActive(false);
    collect();
    EXPECT_NEAR(list.instances[0].model[14], 10, 1e-4f);
}

TEST_F(SceneFixture, FarRoundShapesDrawCoarseAndOpaqueRunsGoNearToFar) {
    // Camera at z -10 with a 60 degree view: a sphere of diameter 1 shows a
    // radius of 0.05 half-heights about 17 m away.
    const float zs[] = {40, -6, 90, 0, 5};
    for (float z : zs) mesh({0, 0, z}, MeshShape::Sphere);
    for (float z : zs) mesh({0, 0, z}, MeshShape::Cube);
    // A big tree crown far away still shows large: fine.
    mesh({0, 0, 60}, MeshShape::Sphere)->transform().setLocalScale({10, 10, 10});
    collect();
    ASSERT_EQ(list.runs.size(), 3u); // cubes, fine spheres, coarse spheres
    std::vector<float> fine, coarse, cubes;
    // Walking the runs in list order keeps the drawing order inside each group, so the vectors
    // compared below check both which detail was chosen and the near to far sorting.
    for (const auto& r : list.runs)
        for (std::uint32_t i = r.first; i < r.first + r.count; ++i) {
            const float z = list.instances[i].model[14];
            if (r.shape == MeshShape::Cube) {
                EXPECT_EQ(r.detail, backend::MeshDetail::Fine);
                cubes.push_back(z);
            } else {
                (r.detail == backend::MeshDetail::Coarse ? coarse : fine).push_back(z);
            }
        }
    // Exact float comparison works here because the depths are whole numbers and the objects have
    // no parent or rotation to round them.
    EXPECT_EQ(fine, (std::vector<float>{-6, 0, 5, 60}));
    EXPECT_EQ(coarse, (std::vector<float>{40, 90}));
    EXPECT_EQ(cubes, (std::vector<float>{-6, 0, 5, 40, 90}));
}

TEST_F(SceneFixture, TheLighterPictureLeavesOutWhatIsTooSmallToSeeAndDrawsMoreCoarse) {
    // Spheres of diameter 1, 10 to 310 m from the camera: on screen a radius
    // of about 0.87 / distance half-heights (0.087 down to 0.0028).
    const float zs[] = {0, 10, 40, 100, 300};
    // From the camera these are 10, 20, 50, 110 and 310 m away, with radii of about 0.087, 0.043,
    // 0.017, 0.0079 and 0.0028 half-heights. In the second case 0.004 drops the last one, and 0.07
    // makes all but the nearest of the rest coarse: four drawn, three coarse.
    for (float z : zs) mesh({0, 0, z}, MeshShape::Sphere);
    struct Case {
        float minScreenRadius, coarseRadius;
        bool topDown;
        std::size_t drawn, coarse;
    };
    const Case cases[] = {
        {0, RenderList::kCoarseRadius, false, 5, 4}, // everything; coarse from about 17 m
        {0.004f, 0.07f, false, 4, 3},                // the one 310 m away is under 1.5 pixels
        {0.01f, 0.15f, false, 3, 3},                 // and the one at 110 m; coarse from about 6 m
        {0.01f, 0.15f, true, 5, 5},                  // the radar's map keeps all, at its own detail
    };
    for (const Case& c : cases) {
        backend::ViewSetup setup;
        setup.minScreenRadius = c.minScreenRadius;
        setup.coarseRadius = c.coarseRadius;
        setup.topDown = c.topDown;
        // This is set for each case but matters to the top-down one, where it has to be wide
        // enough to keep the sphere at z = 300 on the map.
        setup.topDownRange = 400;
        backend::collectScene(e, setup, list);
        std::size_t coarse = 0;
        for (const auto& r : list.runs)
            if (r.detail == backend::MeshDetail::Coarse) coarse += r.count;
        EXPECT_EQ(list.instances.size(), c.drawn) << c.minScreenRadius << (c.topDown ? " top-down" : "");
        EXPECT_EQ(coarse, c.coarse) << c.minScreenRadius << (c.topDown ? " top-down" : "");
    }
}

TEST_F(SceneFixture, NoCameraNothingDrawn) {
    // The fixture's camera is the only one, so disabling it leaves the collector without a view.
    // The mesh is otherwise drawable, which ties the empty list to the camera.
    camera->setEnabled(false);
    mesh({0, 0, 10});
    collect();
    EXPECT_FALSE(list.hasCamera);
    EXPECT_TRUE(list.instances.empty());
}

TEST_F(SceneFixture, MaterialColourTintsTheRendererAndSeeThroughComesLastFarToNear) {
    auto* opaque = mesh({0, 0, 10});
    opaque->color = {0.5f, 1, 1, 1};
    auto mat = std::make_shared<engine::Material>();
    mat->setColor("_Color", {1, 0.5f, 1, 1});
    // Renderer and material colours multiply channel by channel: red 0.5 * 1 and green 1 * 0.5
    // both give 0.5. If one colour replaced the other, one of the two checks below would read 1.
    opaque->material = mat;
    // The nearer of the two is made first, so the far to near order checked at the end must come
    // from sorting. Blending needs that order, since a near surface mixes with what is already
    // drawn behind it.
    mesh({0, 0, 5})->color = {1, 1, 1, 0.5f};
    mesh({0, 0, 20})->color = {1, 1, 1, 0.5f};
    mesh({0, 0, 8})->color = {1, 1, 1, 0}; // fully clear: nothing to draw
    collect();
    ASSERT_EQ(list.instances.size(), 3u);
    EXPECT_FLOAT_EQ(list.instances[0].color[0], 0.5f);
    EXPECT_FLOAT_EQ(list.instances[0].color[1], 0.5f);
    // Both see-through cubes share one run, which follows the opaque run. Runs cover the instances
    // in order, so instance 0 is the opaque cube and 1 and 2 are the blended ones.
    ASSERT_EQ(list.runs.size(), 2u);
    EXPECT_FALSE(list.runs[0].transparent);
    EXPECT_TRUE(list.runs[1].transparent);
    EXPECT_NEAR(list.instances[1].model[14], 20, 1e-4f);
    EXPECT_NEAR(list.instances[2].model[14], 5, 1e-4f);
}

TEST_F(SceneFixture, LightsThatShineAreTaken) {
    auto light = [&](engine::LightType t, Vec3 pos, float intensity) {
        GameObject* o = e.createObject("Light");
        o->transform().setLocalPosition(pos);
        auto* l = o->addComponent<engine::Light>();
        l->type = t;
        l->intensity = intensity;
        return l;
    };
    light(engine::LightType::Directional, {}, 1);
    // The strongest light is added second, so finding it at index 0 shows that directional lights
    // are ordered by strength and not by creation.
    engine::Light* flash = light(engine::LightType::Directional, {}, 4);
    light(engine::LightType::Directional, {}, 0.5f); // weakest of three: left out
    // Twelve lamps from z = 0 to 110 are more than enough to fill the kMaxLocal slots, so the
    // collector has to choose among them by distance.
    for (int i = 0; i < 12; ++i) light(engine::LightType::Spot, {0, 0, static_cast<float>(i * 10)}, 2);
    // This one stands exactly at the camera. If disabled lights were taken it would be the
    // nearest, and the first slot would hold a point light instead of a spot.
    engine::Light* off = light(engine::LightType::Point, {0, 2, -10}, 3);
    off->setEnabled(false);
    collect();
    ASSERT_EQ(list.directional.size(), 2u);
    EXPECT_FLOAT_EQ(list.directional[0].color.x, 4);
    ASSERT_EQ(list.local.size(), RenderList::kMaxLocal);
    EXPECT_TRUE(list.local[0].spot);
    EXPECT_NEAR(list.local[0].position.z, 0, 1e-4f); // the nearest ones
    // With the strongest gone, two directional lights remain and the one of intensity 1 moves to
    // the front.
    flash->gameObject().setActive(false);
    collect();
    EXPECT_FLOAT_EQ(list.directional[0].color.x, 1);
}

TEST_F(SceneFixture, EachInstanceListsOnlyTheLightsThatCanReachIt) {
    auto light = [&](engine::LightType t, Vec3 pos, Vec3 euler, float range) {
        GameObject* o = e.createObject("Light");
        o->transform().setLocalPosition(pos);
        o->transform().setLocalEulerAngles(euler);
        auto* l = o->addComponent<engine::Light>();
        l->type = t;
        l->range = range;
        l->spotAngle = 40;
        return l;
    };
    // The cube at z = 10 is 3 m below the lamp. The next one, at z = 20, is about 10.4 m away and
    // so outside the range of 6.
    light(engine::LightType::Point, {0, 3, 10}, {}, 6);      // a lamp over the first cube
    // Its reach ends at z = 58. The cube at z = 40 is 12 m ahead and about 5 degrees off the axis,
    // inside the cone, while the one at z = 80 is 52 m ahead.
    light(engine::LightType::Spot, {0, 1, 28}, {}, 30);      // a headlight looking on along +z
    // The cubes at z = 10, 20 and 40 are 22 to 28 m away, within its range of 30, but behind it.
    // Only a test of the cone's direction keeps it off their lists; a range test alone would let
    // it through.
    light(engine::LightType::Spot, {20, 1, 30}, {0, 90, 0}, 30); // one looking away to +x
    const float zs[] = {10, 20, 40, 80};
    for (float z : zs) mesh({0, 0, z});
    collect();
    ASSERT_EQ(list.local.size(), 3u);
    // Instances are sorted while drawing order is decided, so the cube is found by its depth. Bit
    // j of an instance's mask stands for list.local[j], and the set bits are turned back into
    // light positions.
    auto lightsOf = [&](float z) {
        std::vector<Vec3> at;
        for (const auto& d : list.instances)
            if (std::fabs(d.model[14] - z) < 1e-3f)
                for (std::uint32_t j = 0; j < list.local.size(); ++j)
                    if (d.lights & (1u << j)) at.push_back(list.local[j].position);
        return at;
    };
    // The three lights have different depths (10, 28 and 30), so z alone names a light in the
    // checks below.
    auto zOf = [](const std::vector<Vec3>& v) {
        std::vector<float> z;
        for (const auto& p : v) z.push_back(p.z);
        return z;
    };
    EXPECT_EQ(zOf(lightsOf(10)), (std::vector<float>{10}));  // the lamp; behind the headlight
    EXPECT_EQ(zOf(lightsOf(20)), (std::vector<float>{}));    // out of the lamp's reach, behind the headlight
    EXPECT_EQ(zOf(lightsOf(40)), (std::vector<float>{28}));  // in the headlight's cone
    EXPECT_EQ(zOf(lightsOf(80)), (std::vector<float>{}));    // past its range
}

TEST(Sky, DayRainAndNightLookApart) {
    const auto day = backend::skyFor(0.45f), rain = backend::skyFor(0.2f), night = backend::skyFor(0.04f);
    auto luminance = [](Vec3 c) { return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z; };
    // These are ratios, not fixed colours, so the palette can be tuned as long as day, rain and
    // night stay clearly apart.
    EXPECT_GT(luminance(day.horizon), 1.8f * luminance(rain.horizon));
    EXPECT_GT(luminance(rain.horizon), 3.0f * luminance(night.horizon));
    EXPECT_GT(luminance(day.zenith), 1.8f * luminance(rain.zenith));
    // Rain is greyer than a clear day.
    auto blueness = [](Vec3 c) { return c.z / (c.x + c.y + c.z); };
    EXPECT_GT(blueness(day.zenith), blueness(rain.zenith) + 0.05f);
    // Nonsense exposures fall back to something drawable.
    EXPECT_GE(backend::skyFor(-3).brightness, 0);
    // A NaN brightness would fail this as well, because every comparison with NaN except "not
    // equal" is false.
    EXPECT_GE(backend::skyFor(std::nanf("")).brightness, 0);
}

TEST_F(SceneFixture, RainAndNightDimTheAmbientLightAndThickenTheFogButNotOnTheMap) {
    mesh({0, 0, 10});
    e.resources().skybox()->setFloat("_Exposure", 0.45f);
    collect();
    // The daytime values are copied out because the next collection overwrites the list.
    const float dayAmbient = list.ambientSky.y, dayFog = list.fogDensity;
    e.resources().skybox()->setFloat("_Exposure", 0.04f);
    collect();
    EXPECT_LT(list.ambientSky.y, dayAmbient * 0.3f);
    EXPECT_GT(list.fogDensity, dayFog);

    // The radar's map, seen from above, stays lit as by day, and clear.
    backend::ViewSetup radar;
    radar.topDown = true;
    // The skybox exposure is still at its night value, so matching dayAmbient shows that the map
    // ignores it.
    backend::collectScene(e, radar, list);
    EXPECT_NEAR(list.ambientSky.y, dayAmbient, 1e-4f);
    // The test adds no light of its own, so the single directional light here comes with the map
    // view.
    ASSERT_EQ(list.directional.size(), 1u);
    EXPECT_GT(list.directional[0].color.x, 0.5f);
    EXPECT_TRUE(list.local.empty());
    EXPECT_EQ(list.fogDensity, 0);
}

TEST_F(SceneFixture, VehiclesGetAShadowUnderThem) {
    GameObject* car = e.createObject("Car");
    car->setTag("Vehicle");
    car->transform().setLocalPosition({0, 0, 10});
    auto* body = mesh({0, 1, 0}, MeshShape::Cube, car);
    // The body's centre is 1 m up and it is 1 m high, so its underside is at 0.5. The shadow is
    // expected 0.04 above that.
    body->gameObject().transform().setLocalScale({2, 1, 4});
    mesh({0, 0.5f, 20}); // not a vehicle
    backend::ViewSetup setup;
    // The caller decides what casts a blob through this predicate. The tag sits on the parent
    // while the mesh is on a child, so the footprint has to come from the meshes below the chosen
    // object.
    setup.blobShadow = [](const GameObject& o) { return o.compareTag("Vehicle"); };
    backend::collectScene(e, setup, list);
    ASSERT_EQ(list.blobs.size(), 1u);
    const float* m = list.blobs[0].model;
    EXPECT_NEAR(m[12], 0, 1e-4f);
    EXPECT_NEAR(m[13], 0.5f + 0.04f, 1e-3f); // at the bottom of the body
    EXPECT_NEAR(m[14], 10, 1e-4f);
    // The car isn't turned, so elements 0 and 10 of the matrix are plainly its extents along x and
    // z.
    EXPECT_GT(m[10], m[0]); // longer than wide, as the car
}

} // namespace

namespace {

TEST_F(SceneFixture, StreetLampsAndLitWindowsComeOnAsTheSkyDarkens) {
    GameObject* lampObject = e.createObject("Lamp");
    lampObject->transform().setLocalPosition({0, 5, 10});
    auto* lamp = lampObject->addComponent<engine::Light>();
    lamp->type = engine::LightType::Point;
    lamp->intensity = 2;
    lamp->range = 20;
    lamp->atNight = true;
    engine::MeshRenderer* window = mesh({2, 3, 12});
    window->glow = {0.5f, 0.4f, 0.3f, 1};
    window->glowAtNight = true;
    engine::MeshRenderer* tail = mesh({-2, 1, 12});
    tail->glow = {0.7f, 0, 0, 1};
    // Finds an instance by its x, which is 2 for the window and -2 for the tail light. The -1 for
    // "not found" lies outside any expected glow, so a missing mesh fails the check instead of
    // passing as dark.
    auto glowOf = [&](float x) {
        for (const auto& d : list.instances)
            if (std::fabs(d.model[12] - x) < 1e-3f) return d.emission[0];
        return -1.0f;
    };
    const struct {
        float exposure;
        bool lampOn;
        float windowGlow; // share of its glow
    } cases[] = {{0.45f, false, 0}, {0.2f, false, 0}, {0.1f, true, 0.64f}, {0.04f, true, 1}};
    for (const auto& c : cases) {
        e.resources().skybox()->setFloat("_Exposure", c.exposure);
        collect();
        SCOPED_TRACE(c.exposure);
        // A lamp that is off takes no slot at all; it isn't listed with a black colour.
        ASSERT_EQ(list.local.size(), c.lampOn ? 1u : 0u);
        if (c.lampOn) {
            // Lamp and window follow the same share of darkness. At exposure 0.1 the share is
            // 0.64, so the lamp of intensity 2 gives 1.28 and the window's 0.5 gives 0.32.
            EXPECT_NEAR(list.local[0].color.x, 2 * c.windowGlow, 0.05f);
        }
        EXPECT_NEAR(glowOf(2), 0.5f * c.windowGlow, 0.03f);
        EXPECT_NEAR(glowOf(-2), 0.7f, 1e-4f) << "a glow without glowAtNight shows by day too";
    }
    // A lamp far behind the camera lights nothing in view and is left out.
    lampObject->transform().setLocalPosition({0, 5, -200});
    collect();
    EXPECT_TRUE(list.local.empty());
}

TEST_F(SceneFixture, ASeeThroughShapeRoundTheEyeIsLeftOutAndRainIsTaken) {
    engine::MeshRenderer* marker = mesh({0, 2, -10}, MeshShape::Cone); // the camera stands in it
    marker->color = {0.2f, 0.9f, 0.3f, 0.7f};
    engine::MeshRenderer* ahead = mesh({0, 2, 10}, MeshShape::Cone);
    ahead->color = {0.2f, 0.9f, 0.3f, 0.7f};
    GameObject* weather = e.createObject("Rain");
    weather->addComponent<engine::Rainfall>()->intensity = 0.8f;
    collect();
    // Both cones have the same colour and would pass as see-through shapes; only the one round the
    // eye is dropped.
    EXPECT_EQ(list.instances.size(), 1u);
    EXPECT_FLOAT_EQ(list.rain, 0.8f);
    weather->setActive(false);
    collect();
    EXPECT_EQ(list.rain, 0);
}

} // namespace

TEST_F(SceneFixture, TexturesRepeatByTheirSizeInMetresAlongEachFace) {
    auto tex = std::make_shared<engine::Texture>();
    tex->width = tex->height = 1;
    tex->rgba = {255, 255, 255, 255};
    auto tiled = [&](float width, float height, bool glowMask) {
        auto m = std::make_shared<engine::Material>();
        m->setTexture("_MainTex", tex);
        // Zero leaves the property unset, so these cases test a missing value. Without a height,
        // the width serves for the vertical axis too: the road's 0.02 m gives 0.02 / 16.
        if (width) m->setFloat("_TileWidth", width);
        if (height) m->setFloat("_TileHeight", height);
        if (glowMask) m->setFloat("_GlowMask", 1);
        return m;
    };
    GameObject* parent = e.createObject("Block");
    parent->transform().setLocalScale({2, 1, 1}); // a parent's scale stretches the faces too
    // Repeats are the size in metres divided by the tile. The facade gives 12 / 12, 24 / 16 and 6
    // / 12; the plane is 100 * 10 = 1000 m a side, so 1000 / 8 = 125; under the parent, x is 4 * 2
    // / 2 = 4.
    const struct {
        const char* what;
        MeshShape shape;
        Vec3 scale;
        std::shared_ptr<engine::Material> material;
        bool underParent;
        float u[4]; // repeats along local x, y, z; glow mask
    } cases[] = {
        {"a road 16 m wide and 64 m long", MeshShape::Cube, {16, 0.02f, 64}, tiled(16, 0, false), false,
         {1, 0.02f / 16, 4, 0}},
        {"a facade 12 m wide, 24 m high, storeys of 16 m a tile", MeshShape::Cube, {12, 24, 6}, tiled(12, 16, true),
         false, {1, 1.5f, 0.5f, 1}},
        {"grass on a plane (10 m a side unscaled)", MeshShape::Plane, {100, 1, 100}, tiled(8, 0, false), false,
         {125, 0.001f, 125, 0}}, // a flat axis repeats next to never
        {"under a scaled parent", MeshShape::Cube, {4, 1, 4}, tiled(2, 0, false), true, {4, 0.5f, 2, 0}},
        {"no tile size: once per face", MeshShape::Cube, {30, 1, 30}, tiled(0, 0, false), false, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::MeshRenderer* mr = mesh({0, 0, 20}, c.shape, c.underParent ? parent : nullptr);
        mr->transform().setLocalScale(c.scale);
        mr->material = c.material;
        collect();
        ASSERT_EQ(list.instances.size(), 1u);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(list.instances[0].uv[i], c.u[i], 1e-4f) << i;
        // Switched off so that the next case again finds exactly one instance, at index 0.
        mr->gameObject().setActive(false);
    }
}

TEST_F(SceneFixture, TheSkyMaterialsTextureDriftsAsCloudsInTheViewButNotOnTheMap) {
    collect();
    EXPECT_FALSE(list.sky.clouds) << "no texture, no clouds";
    auto clouds = std::make_shared<engine::Texture>();
    clouds->width = clouds->height = 2;
    // Two by two pixels of four bytes each.
    clouds->rgba.assign(16, 200);
    e.resources().skybox()->setTexture("_MainTex", clouds);
    collect();
    // Compares pointers: the sky refers to the material's own texture, not to a copy.
    EXPECT_EQ(list.sky.clouds, clouds);
    backend::ViewSetup map;
    map.topDown = true;
    backend::collectScene(e, map, list);
    EXPECT_FALSE(list.sky.clouds);
    // A storm covers the sky: thicker and darker clouds than a clear day.
    const auto day = backend::skyFor(0.45f), storm = backend::skyFor(0.2f);
    EXPECT_LT(day.cloudCover, storm.cloudCover);
    EXPECT_GT(day.cloudLight.x, storm.cloudLight.x);
}

namespace {

// Stand-ins that carry only the class names the collector tells vehicles by.
class CarController : public engine::Component {
    CONVOY_COMPONENT(CarController)
};
class Rigidbody : public engine::Component {
    CONVOY_COMPONENT(Rigidbody)
};
class WaypointFollower : public engine::Component {
    CONVOY_COMPONENT(WaypointFollower)
};
CONVOY_REFLECT(CarController) {}
CONVOY_REFLECT(Rigidbody) {}
CONVOY_REFLECT(WaypointFollower) {}

TEST_F(SceneFixture, AtNightVehiclesNearTheEyeAreLitByAFillButNothingElse) {
    // The kinds differ only in their components. Driven has a CarController, Traffic has a
    // Rigidbody with a WaypointFollower, and Walker has the follower alone, which isn't enough to
    // count as a vehicle.
    enum Kind { Driven, Traffic, Walker, Scenery };
    const struct {
        const char* what;
        Kind kind;
        float exposure;
        float z; // the camera stands at z = -10
        bool topDown;
        bool filled;
    } cases[] = {
        {"the player's vehicle at night", Driven, 0.04f, 2, false, true},
        {"a car on its path at night", Traffic, 0.04f, 2, false, true},
        {"the same by day", Driven, 0.45f, 2, false, false},
        {"the same in rain", Driven, 0.2f, 2, false, false},
        {"far from the eye", Driven, 0.04f, 60, false, false},
        {"a walker on a path", Walker, 0.04f, 2, false, false},
        {"a wall", Scenery, 0.04f, 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* root = e.createObject("Thing");
        root->transform().setLocalPosition({0, 0, c.z});
        if (c.kind == Driven) root->addComponent<CarController>();
        if (c.kind == Traffic) root->addComponent<Rigidbody>();
        if (c.kind == Traffic || c.kind == Walker) root->addComponent<WaypointFollower>();
        // The mesh is a child and the telling components are on the root, so the collector has to
        // look up the parents to know that this part belongs to a vehicle.
        engine::MeshRenderer* rear = mesh({0, 1, 0}, MeshShape::Cube, root); // a part deep in the model
        rear->color = {0.2f, 0.3f, 0.2f, 1};
        e.resources().skybox()->setFloat("_Exposure", c.exposure);
        backend::ViewSetup setup;
        setup.topDown = c.topDown;
        setup.topDownCentre = {0, 0, c.z};
        backend::collectScene(e, setup, list);
        ASSERT_EQ(list.instances.size(), 1u);
        const float* glow = list.instances[0].emission;
        if (c.filled) {
            // A good share of its own colour (a green truck stays green),
            // and no light slot taken from the lamps.
            EXPECT_GT(glow[1], 0.3f * 0.3f);
            EXPECT_GT(glow[1], glow[0] * 1.2f);
        } else {
            EXPECT_EQ(glow[0] + glow[1] + glow[2], 0);
        }
        EXPECT_TRUE(list.local.empty());
        root->setActive(false);
    }
}

TEST_F(SceneFixture, VehiclesAreMarkedWithTheirFootprintAndBodyColourAndLeftOffTheMap) {
    enum Kind { Driven, Traffic, Walker };
    const struct {
        const char* what;
        Kind kind;
        bool marked;
    } cases[] = {
        {"the player's vehicle", Driven, true},
        {"a car on its path", Traffic, true},
        {"a walker on a path", Walker, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* root = e.createObject("Thing");
        root->transform().setLocalPosition({4, 0, 12});
        // The quarter turn separates the vehicle's own axes from the world's. A footprint measured
        // along the world axes would swap width and length.
        root->transform().setLocalRotation(engine::Quat::fromEuler({0, 90, 0})); // facing +x
        if (c.kind == Driven) root->addComponent<CarController>();
        if (c.kind == Traffic) root->addComponent<Rigidbody>();
        if (c.kind != Driven) root->addComponent<WaypointFollower>();
        engine::MeshRenderer* body = mesh({0, 0.7f, 0}, MeshShape::Cube, root);
        body->gameObject().transform().setLocalScale({1.9f, 0.6f, 4.5f});
        body->color = {0.1f, 0.2f, 0.8f, 1};
        engine::MeshRenderer* bumper = mesh({0, 0.4f, 2.3f}, MeshShape::Cube, root);
        bumper->gameObject().transform().setLocalScale({2.0f, 0.25f, 0.2f});
        bumper->color = {0.05f, 0.05f, 0.05f, 1};
        mesh({0, 0.35f, -1.4f}, MeshShape::Cylinder, root); // a wheel: not part of the footprint

        backend::collectScene(e, {}, list);
        ASSERT_EQ(list.vehicles.size(), c.marked ? 1u : 0u);
        if (c.marked) {
            const backend::VehicleMark& m = list.vehicles[0];
            EXPECT_EQ(m.object, root);
            EXPECT_NEAR(m.position.x, 4, 1e-4f);
            EXPECT_NEAR(m.position.z, 12, 1e-4f);
            EXPECT_NEAR(m.forward.x, 1, 1e-3f);
            EXPECT_NEAR(m.forward.z, 0, 1e-3f);
            EXPECT_NEAR(m.width, 2.0f, 1e-3f);   // the bumper's
            // Along the vehicle the body spans -2.25 to 2.25 and the bumper 2.2 to 2.4, so the
            // union is 2.4 + 2.25 = 4.65. The width is the larger of 1.9 and 2.0.
            EXPECT_NEAR(m.length, 4.65f, 1e-3f); // the body's rear to the bumper's front
            EXPECT_NEAR(m.color.b, 0.8f, 1e-4f); // the body's colour, not the bumper's
        }

        // From above: the ground only, the vehicles move on it as markers.
        backend::ViewSetup above;
        above.topDown = true;
        above.topDownCentre = {4, 0, 12};
        backend::collectScene(e, above, list);
        // A vehicle loses all its parts here, the wheel included, while the walker keeps its three
        // meshes.
        EXPECT_EQ(list.instances.size(), c.marked ? 0u : 3u);
        EXPECT_TRUE(list.vehicles.empty());
        root->setActive(false);
    }
}

} // namespace
