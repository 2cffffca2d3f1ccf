// The sun's shadow map: where it is fitted, that it holds still as the
// camera moves, and what casts into it.

#include <cmath>

#include <gtest/gtest.h>

#include "platform/backend/scene_collect.h"
#include "platform/backend/shadow_map.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"

namespace {

using backend::ShadowFit;
using backend::ShadowSettings;
using engine::Vec3;

const Vec3 kSun = Vec3{0.4f, -0.77f, 0.5f}.normalized();

// A point's place on the map in texels.
Vec3 texels(const ShadowFit& f, Vec3 p) {
    const Vec3 m = f.mapCoords(p);
    return {m.x * static_cast<float>(f.size), m.y * static_cast<float>(f.size), m.z};
}

TEST(ShadowMapFit, TheTexelGridStaysPutWhileTheCameraDrivesAndTurns) {
    const Vec3 marks[] = {{3.3f, 0, 12.7f}, {-10.1f, 2.5f, 30.2f}, {0.05f, 0, -4.4f}};
    const ShadowFit first = backend::fitShadowMap({0, 4, 0}, {0, -0.2f, 1}, kSun);
    ASSERT_TRUE(first.valid);
    struct Move {
        Vec3 eye, forward;
    } moves[] = {
        {{0.013f, 4, 0.021f}, {0, -0.2f, 1}},   // less than a texel
        {{0.9f, 4.2f, 2.7f}, {0, -0.2f, 1}},    // several texels
        {{1.5f, 4, 1.1f}, {0.3f, -0.25f, 1}},   // turning as it goes
        {{-2.2f, 3.5f, 3.3f}, {-1, -0.1f, 0.2f}}, // a cut to a side view
    };
    for (const Move& m : moves) {
        const ShadowFit fit = backend::fitShadowMap(m.eye, m.forward, kSun);
        ASSERT_TRUE(fit.valid);
        EXPECT_FLOAT_EQ(fit.texel, first.texel);
        for (const Vec3& p : marks) {
            // Each mark lies at the same place within its texel: the map
            // moved by whole texels only.
            const Vec3 a = texels(first, p), b = texels(fit, p);
            for (float d : {b.x - a.x, b.y - a.y}) {
                const float off = std::fabs(d - std::round(d));
                EXPECT_LT(off, 0.02f) << "eye " << m.eye.x << "," << m.eye.z << " mark " << p.x << "," << p.z;
            }
        }
    }
}

TEST(ShadowMapFit, TheMapCoversTheGroundAheadAndWhatStandsOnIt) {
    const ShadowSettings s;
    const Vec3 suns[] = {kSun, Vec3{0.1f, -1, 0.05f}.normalized(), Vec3{-0.8f, -0.35f, 0.2f}.normalized(),
                         Vec3{0, -1, 0}, Vec3{0, -0.4f, -1}.normalized()};
    const Vec3 headings[] = {{0, -0.2f, 1}, {1, -0.3f, 0}, {-0.6f, -0.1f, -0.8f}};
    for (const Vec3& sun : suns)
        for (const Vec3& fwd : headings) {
            const Vec3 eye{100, 5, -40};
            const ShadowFit fit = backend::fitShadowMap(eye, fwd, sun, s);
            ASSERT_TRUE(fit.valid);
            const Vec3 level = Vec3{fwd.x, 0, fwd.z}.normalized();
            const Vec3 side{level.z, 0, -level.x};
            const Vec3 focus = backend::shadowFocus(eye, fwd, s.ahead);
            // The ground round the focus and what stands on it (up to a
            // bus's roof), inside the edge where the shadow fades, for a
            // sun from high to low (22 degrees).
            const float r = s.radius * 0.6f;
            for (int k = 0; k < 9; ++k)
                for (float h : {-2.0f, 0.0f, 6.0f}) {
                    const float t = static_cast<float>(k) * 0.785398f, a = k == 8 ? 0 : r * std::cos(t),
                                b = k == 8 ? 0 : r * std::sin(t);
                    const Vec3 p{focus.x + level.x * a + side.x * b, h, focus.z + level.z * a + side.z * b};
                    EXPECT_TRUE(fit.covers(p, 0.2f)) << "sun " << sun.x << "," << sun.y << " at " << a << "," << b << "," << h;
                }
            // Under the eye and well ahead of it; not far down the road.
            EXPECT_TRUE(fit.covers({eye.x, 0, eye.z}, 0.2f));
            EXPECT_TRUE(fit.covers(eye + level * 45.0f - Vec3{0, 5, 0}, 0.0f));
            EXPECT_FALSE(fit.covers(eye + level * 200.0f - Vec3{0, 5, 0}, 0.0f));
            EXPECT_FALSE(fit.touches(eye + level * 200.0f, 2));
        }
}

TEST(ShadowMapFit, NoFitWithoutALightDirectionOrAPlace) {
    EXPECT_FALSE(backend::fitShadowMap({0, 2, 0}, {0, 0, 1}, {0, 0, 0}).valid);
    EXPECT_FALSE(backend::fitShadowMap({NAN, 2, 0}, {0, 0, 1}, kSun).valid);
    ShadowSettings tiny;
    tiny.size = 0;
    EXPECT_FALSE(backend::fitShadowMap({0, 2, 0}, {0, 0, 1}, kSun, tiny).valid);
    // Looking straight down: the map lies round the point below the eye.
    const ShadowFit down = backend::fitShadowMap({7, 20, 7}, {0, -1, 0}, kSun);
    ASSERT_TRUE(down.valid);
    EXPECT_TRUE(down.covers({7, 0, 7}, 0.5f));
}

struct ShadowScene : ::testing::Test {
    engine::Engine e;
    backend::RenderList list;
    backend::ViewSetup setup;

    void SetUp() override {
        engine::GameObject* cam = e.createObject("Main Camera");
        cam->transform().setLocalPosition({0, 3, 0});
        cam->addComponent<engine::Camera>();
        engine::GameObject* sun = e.createObject("Sun");
        sun->transform().setLocalEulerAngles({50, -30, 0});
        sun->addComponent<engine::Light>()->type = engine::LightType::Directional;
        setup.shadowMap = true;
        setup.blobShadow = [](const engine::GameObject& o) { return o.name() == "Car"; };
    }
    engine::MeshRenderer* mesh(const char* name, Vec3 pos, engine::MeshShape shape = engine::MeshShape::Cube) {
        engine::GameObject* o = e.createObject(name);
        o->transform().setLocalPosition(pos);
        auto* mr = o->addComponent<engine::MeshRenderer>();
        mr->shape = shape;
        return mr;
    }
    std::size_t casterCount() const {
        std::size_t n = 0;
        for (const auto& r : list.casterRuns) n += r.count;
        EXPECT_EQ(n, list.casters.size());
        return n;
    }
};

TEST_F(ShadowScene, OpaqueClosedShapesNearTheViewCastEvenOffScreen) {
    mesh("Ahead", {0, 0.5f, 15});
    mesh("Behind", {2, 0.5f, -8});                   // off screen, still throws a shadow forward
    mesh("Far", {0, 0.5f, 400});                     // past the map
    mesh("Ground", {0, 0, 10}, engine::MeshShape::Plane); // receives only
    mesh("Marker", {0, 1, 12})->color.a = 0.5f;       // see-through
    mesh("NoShadow", {1, 1, 12})->castShadows = false;
    mesh("Pole", {3, 2, 20}, engine::MeshShape::Cylinder);
    backend::collectScene(e, setup, list);
    ASSERT_TRUE(list.shadow.valid);
    EXPECT_EQ(casterCount(), 3u); // ahead, behind, pole
    EXPECT_EQ(list.casterRuns.size(), 2u);

    // Not asked for (the low quality setting), or no sun: nothing.
    setup.shadowMap = false;
    backend::collectScene(e, setup, list);
    EXPECT_FALSE(list.shadow.valid);
    EXPECT_TRUE(list.casters.empty());
}

TEST_F(ShadowScene, BlobsStayOnlyWhereTheMapDoesNotReach) {
    engine::GameObject* near = e.createObject("Car");
    near->transform().setLocalPosition({0, 0, 12});
    near->addComponent<engine::MeshRenderer>();
    engine::GameObject* far = e.createObject("Car");
    far->transform().setLocalPosition({0, 0, 150});
    far->addComponent<engine::MeshRenderer>();
    backend::collectScene(e, setup, list);
    ASSERT_TRUE(list.shadow.valid);
    ASSERT_EQ(list.blobs.size(), 1u);
    EXPECT_NEAR(list.blobs[0].model[14], 150, 1);

    // A storm's grey sky: no map, every blob back.
    e.resources().skybox()->setFloat("_Exposure", 0.2f);
    backend::collectScene(e, setup, list);
    EXPECT_FALSE(list.shadow.valid);
    EXPECT_TRUE(list.casters.empty());
    EXPECT_EQ(list.blobs.size(), 2u);
}

} // namespace
