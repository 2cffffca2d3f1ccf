// Waypoint follower, steady rotation and the radar minimap's blips.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/motion/continuous_rotation.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/radar/minimap.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using paths::WaypointFollower;

// A power of two, so frame times add up exactly in binary and the tests can name the very frame on
// which a wait ends.
constexpr double kDt = 1.0 / 64.0;

// Holds one engine per test and moves its time only through frames() and seconds(). The reflected
// types are registered before a test body adds its first component.
class Motion : public ::testing::Test {
protected:
    Motion() {
        paths::registerTypes();
        motion::registerTypes();
        radar::registerTypes();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.frame(kDt);
    }
    // Rounds to whole frames: 1.5 s is 96 frames and 1.984375 s is 127, one fewer than the 128 in
    // 2 s.
    void seconds(double s) { frames(static_cast<int>(s / kDt + 0.5)); }
    // A follower on a fresh object at the origin, awake and started (Start has run).
    WaypointFollower* follower(std::vector<Vec3> path, float speed = 4.0f) {
        GameObject* o = eng.createObject("Car");
        auto* f = o->addComponent<WaypointFollower>();
        // The path and speed go in before the first frame, because that frame runs Start. It also
        // uses up 1/64 s, in which an idle follower does not move.
        f->positions = std::move(path);
        f->speed = speed;
        frames(1);
        return f;
    }

    engine::Engine eng;
};

// Compares each axis by itself, so tol bounds the error per component and not the distance between
// the points.
void expectVec(const Vec3& got, const Vec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(Motion, FollowerTravelsAtItsSpeedFacingItsWayAndStopsAtTheEnd) {
    // The start at the origin is not a waypoint: index 0 is the corner at x = 8 and index 1 the
    // end. The path is 16 units long, so at speed 4 it takes 4 s.
    WaypointFollower* f = follower({{8, 0, 0}, {8, 0, 8}});
    engine::Transform& t = f->transform();
    seconds(1);
    expectVec(t.position(), {0, 0, 0}); // nothing before startMoving()
    EXPECT_FALSE(f->isMoving());

    f->startMoving();
    seconds(1);
    expectVec(t.position(), {4, 0, 0});
    expectVec(t.forward(), {1, 0, 0});
    seconds(1.5); // round the corner within a frame
    // After 2.5 s of travel the follower has covered 10 units: 8 to the corner, then 2 along z.
    // Distance left over at a waypoint must carry on into the next leg, or this falls short.
    expectVec(t.position(), {8, 0, 2});
    expectVec(t.forward(), {0, 0, 1});
    EXPECT_EQ(f->targetIndex(), 1u);
    seconds(1.5);
    expectVec(t.position(), {8, 0, 8});
    EXPECT_TRUE(f->reachedEnd());
    EXPECT_FALSE(f->isMoving());
    // Further frames after the end must neither overshoot nor start the path again.
    seconds(2);
    expectVec(t.position(), {8, 0, 8});
}

TEST_F(Motion, PauseHoldsForItsGameSecondsThenMovesOnByItself) {
    WaypointFollower* f = follower({{20, 0, 0}});
    f->startMoving();
    seconds(1);
    f->pause(2);
    EXPECT_TRUE(f->isPaused());
    seconds(1.984375); // one frame short of 2 s
    expectVec(f->transform().position(), {4, 0, 0});
    // The frame that ends the pause does not move the follower. The next 64 frames bring it from 4
    // to exactly 8, where one more frame of travel would show as 8.0625.
    frames(1);
    EXPECT_TRUE(f->isMoving());
    seconds(1);
    expectVec(f->transform().position(), {8, 0, 0});

    // Game time, not real time: at half speed the pause takes twice as many frames.
    eng.time().timeScale = 0.5;
    f->pause(1);
    // One game second at half speed is 128 frames, so after 127 the pause still holds.
    seconds(1.984375);
    EXPECT_TRUE(f->isPaused());
    frames(1);
    EXPECT_TRUE(f->isMoving());

    // stop() holds it until startMoving() carries on to the same waypoint.
    f->stop();
    seconds(1);
    EXPECT_FALSE(f->isMoving());
    f->pause(1); // nothing to pause while stopped
    EXPECT_FALSE(f->isPaused());
    f->startMoving();
    eng.time().timeScale = 1;
    // The remaining 12 units from x = 8 take all 3 s at speed 4. Arriving at 20 therefore also
    // shows that nothing moved during the second pause or the stop.
    seconds(3);
    expectVec(f->transform().position(), {20, 0, 0});
    EXPECT_TRUE(f->reachedEnd());
}

TEST_F(Motion, WaypointObjectsLoopAndGoneOnesAreSkipped) {
    GameObject* a = eng.createObject("A");
    GameObject* b = eng.createObject("B");
    GameObject* c = eng.createObject("C");
    a->transform().setPosition({4, 0, 0});
    b->transform().setPosition({100, 0, 0}); // destroyed before the follower gets there
    c->transform().setPosition({4, 0, 4});
    GameObject* o = eng.createObject("Bus");
    auto* f = o->addComponent<WaypointFollower>();
    f->points = {a, b, c};
    f->positions = {{-50, 0, 0}}; // not used while there are waypoint objects
    f->loop = true;
    f->speed = 4;
    f->startOnAwake = true;
    // Destroyed before the first frame, while the follower's list still names it. pointCount()
    // then counts just A and C, and the route goes straight from one to the other.
    eng.destroy(b);
    frames(1);
    EXPECT_EQ(f->pointCount(), 2u);
    seconds(2);
    // From the origin, 2 s at speed 4 is 8 units: 4 to A and 4 on to C. The tolerance of 0.1
    // leaves room for one frame of travel, 0.0625, since the follower may already move in its
    // starting frame.
    expectVec(o->transform().position(), {4, 0, 4}, 0.1f);
    // The loop closes from C directly to A, 4 units away, and not through the starting position.
    seconds(1); // back towards A
    expectVec(o->transform().position(), {4, 0, 0}, 0.1f);
    EXPECT_TRUE(f->isMoving());
    EXPECT_FALSE(f->reachedEnd());
}

TEST_F(Motion, FollowerIsReachedByNameAndWarnsWithoutAPath) {
    const engine::ClassInfo* info = engine::ClassRegistry::global().find("WaypointFollower");
    ASSERT_NE(info, nullptr);
    // These names are looked up as strings, so renaming a member without its reflected name fails
    // here and not at compile time.
    for (const char* field : {"points", "positions", "speed", "faceDirection", "loop", "startOnAwake"})
        EXPECT_NE(info->field(field), nullptr) << field;

    WaypointFollower* f = follower({{0, 0, 4}});
    // Must come before the pause below, which has no effect on a follower that is not moving.
    EXPECT_TRUE(f->callMethod("startMoving"));
    const engine::MethodInfo* pause = info->method("pause");
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(pause->arg, engine::ArgKind::Float);
    pause->call(*f, engine::MethodArg::ofFloat(0.5f));
    EXPECT_TRUE(f->isPaused());

    WaypointFollower* empty = follower({});
    // With no path the end is reached inside the call itself, without a frame being run.
    empty->startMoving();
    EXPECT_TRUE(empty->reachedEnd());
    bool warned = false;
    // Gathers over all lines, so the warning counts wherever it stands in the log.
    for (const auto& l : eng.log().lines()) warned |= l.text.find("no waypoints") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(Motion, ContinuousRotationSpinsInGameTimeUntilDisabled) {
    GameObject* wheel = eng.createObject("Wheel");
    auto* r = wheel->addComponent<motion::ContinuousRotation>();
    r->degreesPerSecond = {0, 90, 0};
    seconds(1);
    expectVec(wheel->transform().localEulerAngles(), {0, 90, 0}, 1e-2f);
    eng.time().timeScale = 0.5;
    seconds(1);
    // Half speed adds 45 degrees in the same 64 frames: 90 + 45 = 135.
    expectVec(wheel->transform().localEulerAngles(), {0, 135, 0}, 1e-2f);
    r->setEnabled(false);
    seconds(1);
    expectVec(wheel->transform().localEulerAngles(), {0, 135, 0}, 1e-2f);
}

TEST_F(Motion, MinimapBlipsAreSeenFromThePlayerAndItsHeading) {
    GameObject* panel = eng.createObject("MiniMap");
    auto* map = panel->addComponent<radar::MinimapController>();
    map->range = 50;
    GameObject* car = eng.createObject("Car");
    car->transform().setPosition({10, 3, 10});
    car->transform().setEulerAngles({0, 90, 0}); // facing +x
    GameObject* north = eng.createObject("North");
    north->transform().setPosition({10, 0, 30}); // 20 m along +z: on the car's left
    GameObject* far = eng.createObject("Far");
    far->transform().setPosition({110, 0, 10}); // 100 m straight ahead
    GameObject* hidden = eng.createObject("Hidden");
    hidden->setActive(false);
    map->markers = {north, far, hidden};

    EXPECT_TRUE(map->blips().empty()); // no player yet
    ASSERT_EQ(radar::MinimapController::instance(eng), map);
    radar::MinimapController::instance(eng)->setPlayer(car);
    EXPECT_NEAR(map->playerHeading(), 90, 1e-3f);

    auto blips = map->blips();
    ASSERT_EQ(blips.size(), 2u);
    EXPECT_EQ(blips[0].object, north);
    EXPECT_NEAR(blips[0].offset.x, -20, 1e-3f);
    EXPECT_NEAR(blips[0].offset.y, 0, 1e-3f);
    EXPECT_NEAR(blips[0].mapPosition.x, -0.4f, 1e-4f);
    EXPECT_TRUE(blips[0].inRange);
    EXPECT_NEAR(blips[1].offset.y, 100, 1e-3f);
    EXPECT_FALSE(blips[1].inRange);
    EXPECT_NEAR(blips[1].mapPosition.y, 1, 1e-4f); // on the rim

    map->rotateWithPlayer = false; // north up
    blips = map->blips();
    EXPECT_NEAR(blips[0].offset.x, 0, 1e-3f);
    EXPECT_NEAR(blips[0].offset.y, 20, 1e-3f);
}

// The route on the radar starts where the player is nearest to it (the part
// behind is dropped), follows the route's points in order and turns with the
// player; a route of one point, or none, draws nothing.
TEST_F(Motion, MinimapRouteRunsOnFromTheNearestPointOfTheRoute) {
    GameObject* panel = eng.createObject("MiniMap");
    auto* map = panel->addComponent<radar::MinimapController>();
    GameObject* car = eng.createObject("Car");
    car->transform().setPosition({3, 0, 40}); // beside the first leg, 3 m to its east
    GameObject* route = eng.createObject("Route");
    const Vec3 points[] = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}};
    for (const Vec3& p : points) eng.createObject("P", route)->transform().setPosition(p);
    EXPECT_TRUE(map->routeAhead().empty()); // no player, no route
    map->setPlayer(car);
    EXPECT_TRUE(map->routeAhead().empty());
    map->route = route;

    auto ahead = map->routeAhead(); // facing north: x east, y north
    ASSERT_EQ(ahead.size(), 3u);
    EXPECT_NEAR(ahead[0].x, -3, 1e-3f); // the foot on the first leg, level with the car
    EXPECT_NEAR(ahead[0].y, 0, 1e-3f);
    EXPECT_NEAR(ahead[1].x, -3, 1e-3f);
    EXPECT_NEAR(ahead[1].y, 60, 1e-3f);
    EXPECT_NEAR(ahead[2].x, 97, 1e-3f);

    // Round the corner, facing east: the first leg is behind and gone; ahead is up the map.
    car->transform().setPosition({50, 0, 98});
    car->transform().setEulerAngles({0, 90, 0});
    ahead = map->routeAhead();
    ASSERT_EQ(ahead.size(), 2u);
    EXPECT_NEAR(ahead[0].x, -2, 1e-3f); // the route 2 m to the car's left
    EXPECT_NEAR(ahead[0].y, 0, 1e-3f);
    EXPECT_NEAR(ahead[1].y, 50, 1e-3f);

    // One point is no line.
    eng.destroy(route->child(1));
    eng.destroy(route->child(2));
    eng.frame(0.02);
    EXPECT_TRUE(map->routeAhead().empty());
}

} // namespace
