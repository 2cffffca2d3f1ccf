// What the mission scene must hold for every level to be playable: a route
// from the start to the bay, one gate check before the gate the keypad
// opens (none on level 8), police near the road but off the driving line,
// traffic off the route, solid scenery clear of it, gates that really
// block, and player vehicles built the way the controller expects.

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/autopilot.h"
#include "gameplay/game_play.h"
#include "gameplay/play_ui.h"
#include "mission_fixture.h"
#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/render.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/radar/minimap.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/tuning.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using gameplaytest::Mission;

namespace {

// World z becomes the y of the Vec2 and height is dropped, so every distance built on this is
// measured on the ground plane.
Vec2 flat(const Vec3& v) { return {v.x, v.z}; }

// The route as a polyline on the ground, sampled every metre.
std::vector<Vec2> samples(const std::vector<gameplay::RouteWaypoint>& route) {
    // The route must hold at least one waypoint, because route.back() is read after the loop. The
    // test below asserts that before it calls this.
    std::vector<Vec2> out;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        const Vec2 a = flat(route[i].position), b = flat(route[i + 1].position);
        const float l = std::hypot(b.x - a.x, b.y - a.y);
        // Rounding up keeps neighbouring samples at most a metre apart. A leg of 2.5 m gives n =
        // 3, with points at 0, 0.83 and 1.67 m; its end is left to the next leg, or to the push
        // after the loop, so no corner is added twice.
        const int n = std::max(1, static_cast<int>(std::ceil(l)));
        for (int k = 0; k < n; ++k) out.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
    }
    out.push_back(flat(route.back().position));
    return out;
}

// Measures to the nearest sample, not to the segment between two samples; with samples a metre
// apart or less the difference stays under half a metre. The strict comparison keeps the earliest
// of equally near samples in index. An empty line returns 1e9 and leaves index unset.
float distanceTo(const std::vector<Vec2>& line, Vec2 p, std::size_t* index = nullptr) {
    float best = 1e9f;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const float d = std::hypot(line[i].x - p.x, line[i].y - p.y);
        if (d < best) {
            best = d;
            if (index) *index = i;
        }
    }
    return best;
}

// Horizontal distance from p to a box collider's footprint (0 inside).
float distanceToBox(const physics::BoxCollider& box, Vec2 p) {
    const engine::Transform& t = box.transform();
    // Working in the box's own frame lets a turned wall be treated as an axis-aligned rectangle.
    // The box's own height is passed in because only x and z are used afterwards.
    const Vec3 local = t.inverseTransformPoint({p.x, t.position().y, p.y}); // in the box object's units
    const Vec3 s = t.lossyScale();
    // Multiplying by the scale turns local units back into metres. With size.x 2 and scale 3 the
    // half width is 3 m, so a point at local x 2 from the centre lies 6 m out and dx is 3. The
    // value is negative between the two faces.
    const float dx = std::fabs((local.x - box.center.x) * s.x) - 0.5f * std::fabs(box.size.x * s.x);
    const float dz = std::fabs((local.z - box.center.z) * s.z) - 0.5f * std::fabs(box.size.z * s.z);
    // Clamping at zero means a point beside one face is measured along one axis only, while a
    // point off a corner counts both. Inside the footprint both are zero.
    const float ox = std::max(dx, 0.0f), oz = std::max(dz, 0.0f);
    return std::sqrt(ox * ox + oz * oz);
}

// The gate a correct code opens on each level (level 8: none).
const char* keypadGate(int level) {
    // Indexed by level from 0 to 9 without a range check. Gates are shared: level 4 uses
    // level2gate again, levels 6 and 7 use level4gate, and level 9 uses level6gate.
    static const char* gates[] = {"level1gate", "level2gate", "level3gate", "level4gate", "level2gate",
                                  "level6gate", "level4gate", "level4gate", nullptr,      "level6gate"};
    return gates[level];
}

// One mission is started for the whole suite and shared by its tests, so they must only read from
// it. A test that plays animations or otherwise changes the scene needs a Mission of its own, as
// the Gates test has.
class SceneContent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mission_ = new Mission();
        ASSERT_TRUE(mission_->start(0, 0));
        mission_->frames(2);
    }
    static void TearDownTestSuite() {
        delete mission_;
        mission_ = nullptr;
    }
    static Mission* mission_;
    PlayUI& ui() { return mission_->ui(); }
};
Mission* SceneContent::mission_ = nullptr;

} // namespace

TEST_F(SceneContent, ControllerListsCoverEveryLevelAndVehicle) {
    PlayUI& p = ui();
    EXPECT_EQ(p.Levels.size(), 10u);
    EXPECT_EQ(p.Vehicles.size(), 5u);
    EXPECT_EQ(p.CheckPointTime.size(), 10u);
    EXPECT_EQ(p.levelDescriptions.size(), 10u);
    // Several codes, so that the one shown changes from one try to the next.
    EXPECT_GE(std::set<std::string>(p.passwords.begin(), p.passwords.end()).size(), 4u);
    for (const auto& code : p.passwords) {
        EXPECT_EQ(code.size(), 4u) << code;
        // find_first_not_of returns npos when no character falls outside the digits, so this
        // passes only for all-digit codes.
        EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
    }
    for (int t : p.CheckPointTime) EXPECT_GT(t, 20);
    for (const auto& text : p.levelDescriptions) EXPECT_GT(text.size(), 40u);
    auto* jail = p.level1gate->getComponent<engine::Animator>();
    ASSERT_NE(jail, nullptr);
    EXPECT_NE(jail->state("GateCloseAnimation"), nullptr);
}

TEST_F(SceneContent, EveryLevelHasAPlayableRoute) {
    PlayUI& p = ui();
    auto* map = radar::MinimapController::instance(mission_->engine());
    ASSERT_NE(map, nullptr);
    // The keys are the same strings keypadGate returns, so its result can be looked up here
    // directly.
    std::map<std::string, GameObject*> gates = {{"level1gate", p.level1gate.get()}, {"level2gate", p.level2gate.get()},
                                                {"level3gate", p.level3gate.get()}, {"level4gate", p.level4gate.get()},
                                                {"level6gate", p.level6gate.get()}};
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameObject& root = *p.Levels[static_cast<std::size_t>(level)];
        std::string error;
        const auto route = gameplay::readRoute(root, error);
        // The fatal form is needed: samples, front and back all read the route. A failure here
        // ends the test, so later levels are not checked in that run.
        ASSERT_FALSE(route.empty()) << error;
        const std::vector<Vec2> line = samples(route);

        // From the start marker to the middle of the bay.
        const Vec3 start = root.findChild("LevelStartPos")->transform().position();
        EXPECT_LT(std::hypot(route.front().position.x - start.x, route.front().position.z - start.z), 0.5f);
        GameObject* bay = root.findChild("ParkingBay");
        ASSERT_NE(bay, nullptr);
        EXPECT_EQ(bay->tag(), "Parking");
        auto* bayBox = bay->getComponent<physics::BoxCollider>();
        ASSERT_NE(bayBox, nullptr);
        EXPECT_TRUE(bayBox->isTrigger);
        EXPECT_NE(bay->findChild("Paint"), nullptr);
        // Taken in the bay's own frame, so the limits below turn with the bay: 1.0 to either side
        // along its x axis and 1.5 along its z axis.
        const Vec3 end = bay->transform().inverseTransformPoint(route.back().position);
        EXPECT_LT(std::fabs(end.x), 1.0f);
        EXPECT_LT(std::fabs(end.z), 1.5f);

        // One gate check, on the route, shortly before the gate the keypad opens; no other closed gate on the way.
        GameObject* check = root.findChild("GateCheck");
        const char* gateName = keypadGate(level);
        if (!gateName) {
            EXPECT_EQ(check, nullptr) << "nothing would release the vehicle here";
        } else {
            ASSERT_NE(check, nullptr);
            EXPECT_EQ(check->tag(), "BusCheck");
            auto* trig = check->getComponent<physics::BoxCollider>();
            ASSERT_NE(trig, nullptr);
            EXPECT_TRUE(trig->isTrigger);
            // These receive sample indices along the route, which stand in for the distance
            // driven.
            std::size_t atCheck = 0, atGate = 0;
            EXPECT_LT(distanceTo(line, flat(check->transform().position()), &atCheck), 1.0f);
            EXPECT_LT(distanceTo(line, flat(gates[gateName]->transform().position()), &atGate), 1.0f);
            // Comparing indices also checks the order, as a gate passed before its check would
            // have the smaller index. The gap must be 11 to 29 samples, which is at most that many
            // metres.
            EXPECT_GT(atGate, atCheck + 10) << "the check stands well before its gate";
            EXPECT_LT(atGate, atCheck + 30);
        }
        for (const auto& [name, gate] : gates) {
            // Gates more than 3 m from the line are not on this level's way and may stay closed.
            if (distanceTo(line, flat(gate->transform().position())) > 3) continue;
            // Besides the keypad's gate, level1gate is accepted on levels 1 and 8. On level 1, for
            // example, the keypad's own gate is level2gate, yet the route may also pass
            // level1gate.
            const bool opensHere = (gateName && name == gateName) || (name == "level1gate" && (level == 1 || level == 8));
            EXPECT_TRUE(opensHere) << "the route runs through " << name << ", which stays closed on this level";
        }

        // Police near the road, never on the driving line.
        GameObject* police = root.findChild("Police");
        ASSERT_NE(police, nullptr);
        EXPECT_GE(police->childCount(), 3u);
        for (const auto& o : police->children()) {
            EXPECT_EQ(o->tag(), "Police") << o->path();
            EXPECT_NE(o->getComponent<physics::Collider>(), nullptr) << o->path();
            // Measured from the object's origin, not from the edge of its body.
            const float d = distanceTo(line, flat(o->transform().position()));
            EXPECT_GE(d, 4.5f) << o->path();
            EXPECT_LE(d, 13.0f) << o->path();
        }

        // Traffic keeps to roads the route does not take.
        if (GameObject* traffic = root.findChild("Vehicles")) {
            // Together with the else branch this demands traffic on levels 2 and 3 and none on any
            // other.
            EXPECT_TRUE(level == 2 || level == 3);
            EXPECT_GE(traffic->childCount(), 2u);
            for (const auto& car : traffic->children()) {
                auto* follow = car->getComponent<paths::WaypointFollower>();
                ASSERT_NE(follow, nullptr) << car->path();
                EXPECT_TRUE(follow->loop);
                EXPECT_NE(car->tag(), "Police");
                for (const Vec3& pt : follow->positions) EXPECT_GT(distanceTo(line, flat(pt)), 12.0f) << car->path();
            }
        } else {
            EXPECT_FALSE(level == 2 || level == 3);
        }

        // The checkpoint markers are on the radar.
        GameObject* cps = root.findChild("CheckPoint");
        ASSERT_NE(cps, nullptr);
        ASSERT_GE(cps->childCount(), 2u);
        for (const auto& mk : cps->children()) {
            bool listed = false;
            // Compares addresses, so the radar must list this very object and not another of the
            // same name.
            for (const auto& r : map->markers) listed |= r.get() == mk.get();
            EXPECT_TRUE(listed) << mk->path();
        }

        // Solid scenery (kerbs, walls, buildings, trees) stays clear of the driving line.
        const float clear = 2.5f;
        int solids = 0;
        mission_->engine().forEachObject([&](GameObject& o) {
            const std::string path = o.path();
            // rfind with position 0 is a prefix test. The trailing slash limits it to objects
            // below the two roots, and the return only skips the current object.
            if (path.rfind("/World/", 0) != 0 && path.rfind("/SolidScenery/", 0) != 0) return;
            for (const auto& c : o.components()) {
                if (auto* box = dynamic_cast<physics::BoxCollider*>(c.get())) {
                    if (box->isTrigger || o.getComponent<physics::Rigidbody>()) continue; // gate leaves swing away
                    ++solids;
                    float best = 1e9f;
                    // The box is measured against every sample because a long wall can come close
                    // to the road while its centre is far away.
                    for (std::size_t i = 0; i < line.size(); i += 1) best = std::min(best, distanceToBox(*box, line[i]));
                    EXPECT_GE(best, clear) << o.path();
                } else if (auto* cyl = dynamic_cast<physics::CylinderCollider*>(c.get())) {
                    ++solids;
                    // The radius is scaled to metres and taken off the distance to the axis:
                    // radius 0.5 at scale 2 needs the axis at least 3.5 m from the line.
                    const float r = cyl->radius * o.transform().lossyScale().x;
                    EXPECT_GE(distanceTo(line, flat(o.transform().position())) - r, clear) << o.path();
                }
            }
        });
        // Without a minimum count, the clearance checks would pass unnoticed if the path prefixes
        // matched nothing.
        EXPECT_GT(solids, 150) << "the town's kerbs, walls, buildings and trees";
    }
}

TEST_F(SceneContent, PlayerVehiclesAreBuiltForTheController) {
    PlayUI& p = ui();
    for (std::size_t i = 0; i < p.Vehicles.size(); ++i) {
        GameObject& v = *p.Vehicles[i];
        SCOPED_TRACE(v.path());
        EXPECT_FALSE(v.activeSelf());
        EXPECT_EQ(v.tag(), "PoliceBus");
        auto* car = v.getComponent<vehicle::CarController>();
        ASSERT_NE(car, nullptr);
        // The order of the Vehicles list matters: the vehicle at position i must carry the preset
        // with index i.
        EXPECT_EQ(vehicle::presetIndex(car->preset), static_cast<int>(i));
        EXPECT_NE(v.getComponent<physics::Rigidbody>(), nullptr);
        auto* engineSound = v.getComponent<engine::AudioSource>();
        ASSERT_NE(engineSound, nullptr);
        EXPECT_FALSE(engineSound->enabled());
        EXPECT_TRUE(engineSound->loop);
        ASSERT_NE(engineSound->clip, nullptr);
        EXPECT_EQ(engineSound->clip->name, "engine");
        auto* gp = v.getComponent<GamePlay>();
        ASSERT_NE(gp, nullptr);
        ASSERT_NE(gp->rain.get(), nullptr);
        EXPECT_FALSE(gp->rain->activeSelf());
        ASSERT_NE(gp->HeadLights.get(), nullptr);
        EXPECT_FALSE(gp->HeadLights->activeSelf());
        const auto lights = gp->HeadLights->getComponentsInChildren<engine::Light>(true);
        // An empty list would let the loop below pass without checking a light.
        ASSERT_FALSE(lights.empty());
        for (auto* l : lights) EXPECT_EQ(l->type, engine::LightType::Spot);
        EXPECT_EQ(gp->ParkingImage->fillMethod, engine::FillMethod::Radial360);
    }
}

// Each gate is probed closed, told to open, and probed again once the animations have had time to
// run. The test starts its own mission because it leaves the gates moved.
TEST(Gates, BlockTheRoadUntilTheyOpen) {
    Mission m;
    ASSERT_TRUE(m.start(0, 0));
    m.frames(2);
    PlayUI& p = m.ui();
    const std::pair<GameObject*, const char*> gates[] = {
        {p.level1gate.get(), "GateOpenAnimation"}, {p.level2gate.get(), "Prison2GateOpen"},
        {p.level3gate.get(), "Level3GateOpen"},    {p.level4gate.get(), "Level4GateOpen"},
        {p.level6gate.get(), "Level6GateOpen"}};
    auto blocked = [](GameObject& gate, float across) {
        const engine::Transform& t = gate.transform();
        // The ray starts 6 m behind the gate and 1.2 m up, shifted sideways by across. At 12 m
        // long it ends 6 m beyond the gate.
        const Vec3 origin = t.position() - t.forward() * 6.0f + t.right() * across + Vec3{0, 1.2f, 0};
        physics::RaycastHit hit;
        if (!physics::raycast(origin, t.forward(), 12.0f, &hit)) return false;
        // Only a first hit on an object whose name begins with Leaf counts as blocked; hitting
        // anything else, or nothing, does not.
        return hit.object && hit.object->name().rfind("Leaf", 0) == 0;
    };
    for (auto [gate, state] : gates) {
        SCOPED_TRACE(gate->path());
        for (float x : {-6.0f, -2.0f, 0.5f, 3.0f, 6.0f}) EXPECT_TRUE(blocked(*gate, x)) << "closed, at " << x;
        auto* anim = gate->getComponent<engine::Animator>();
        ASSERT_TRUE(anim->play(state));
    }
    // All five animations were started above without stepping the mission, so this one wait serves
    // them all.
    m.seconds(3);
    for (auto [gate, state] : gates)
        for (float x : {-6.0f, -2.0f, 0.5f, 3.0f, 6.0f}) EXPECT_FALSE(blocked(*gate, x)) << gate->path() << " open";
    // The City Jail's gate also closes again.
    ASSERT_TRUE(p.level1gate->getComponent<engine::Animator>()->play("GateCloseAnimation"));
    m.seconds(3);
    EXPECT_TRUE(blocked(*p.level1gate, 0.5f));
}
