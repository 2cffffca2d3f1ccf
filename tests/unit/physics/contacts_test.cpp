// Trigger enter/stay/exit and collision begin, as components receive them.

#include <gmock/gmock.h>

#include "unit/physics/physics_fixture.h"

namespace physicstest {
namespace {

class Contacts : public PhysicsFixture {};

// A body resting inside a bay-like trigger, as a parked vehicle would.
struct Bay {
    // The ground and the bay have no Rigidbody; the crate is the body whose contacts are reported.
    GameObject* ground;
    GameObject* bay;
    GameObject* crate;
    ContactLog* bayLog;
    ContactLog* crateLog;
};

class Triggers : public PhysicsFixture {
protected:
    // Builds the scene with the crate already in place, so contact begins in the very first step.
    // The logs are added before any step runs and miss nothing.
    Bay parkedCrate() {
        Bay b{};
        b.ground = ground();
        // Mass 0 means box() adds no Rigidbody, so this is a fixed trigger. It spans y from 0 to
        // 2, and the crate, 1 unit high and centred at 0.5, stands inside it with its base on the
        // ground.
        b.bay = box("Bay", {0, 1, 0}, {6, 2, 6}, 0, true);
        b.crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 50);
        b.bayLog = logOn(b.bay);
        b.crateLog = logOn(b.crate);
        return b;
    }
};

TEST_F(Triggers, ABodyRestingInATriggerGetsOneEnterAndExactlyOneStayPerPhysicsStep) {
    Bay b = parkedCrate();
    // Frames of varying length: the stays follow the physics steps, not the frames.
    const double frames[] = {1.0 / 60, 1.0 / 30, 0.05, 1.0 / 144, 0.013};
    int f = 0;
    while (stepCount() < 202) eng.frame(frames[f++ % 5]);
    // Read after the loop because one frame can run several physics steps, so the count may pass
    // 202.
    const std::uint64_t ran = stepCount();

    for (ContactLog* log : {b.bayLog, b.crateLog}) {
        // Counting without a name covers every partner, so this also fails if the bay reports the
        // ground beneath it.
        EXPECT_EQ(log->count('E'), 1);
        EXPECT_EQ(log->count('X'), 0);
        EXPECT_EQ(log->count('C', log == b.bayLog ? "Crate" : "Bay"), 0) << "a trigger is no collision";
        EXPECT_EQ(static_cast<std::uint64_t>(log->count('S')), ran);
        // Enter, then its stay, in the first step; then one stay in each later step.
        std::vector<ContactLog::Event> t;
        // The crate's landing on the ground is logged among the trigger events, so collisions are
        // dropped before the order is checked.
        for (const auto& e : log->events)
            if (e.kind != 'C') t.push_back(e);
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t[0].kind, 'E');
        EXPECT_EQ(t[0].step, 1u);
        // Starts at 1 and not 2, because the first stay comes in the same step as the enter. The
        // expected steps are thus 1 for the enter, then 1, 2, 3 and so on for the stays.
        std::uint64_t expect = 1;
        for (std::size_t i = 1; i < t.size(); ++i) ASSERT_EQ(t[i].step, expect++);
    }
    EXPECT_EQ(b.bayLog->events[0].other, "Crate");
    EXPECT_EQ(b.crateLog->count('E', "Bay"), 1);
    EXPECT_EQ(b.crateLog->count('C', "Ground"), 1) << "the crate still lands on the ground under the bay";
}

TEST_F(Triggers, ABodyDrivingThroughGetsEnterWhileInsideAndExitOnceOut) {
    ground();
    GameObject* gate = box("Gate", {10, 1, 0}, {2, 2, 2}, 0, true);
    ContactLog* gateLog = logOn(gate);
    // Moved by code along a path: a kinematic body.
    GameObject* car = box("Car", {0, 1, 0}, {1, 1, 2}, 1000);
    // Set before the first step, so gravity does not pull the car off the height at which the loop
    // places it.
    car->getComponent<physics::Rigidbody>()->setKinematic(true);
    ContactLog* carLog = logOn(car);

    std::vector<float> enterX, exitX;
    // Notes the position inside the callback, while the car is still where the reporting step
    // found it.
    carLog->hook = [&](char k, GameObject&) {
        if (k == 'E') enterX.push_back(car->transform().position().x);
        if (k == 'X') exitX.push_back(car->transform().position().x);
    };
    for (int i = 0; i < 100; ++i) {
        // Moves first and then steps, so each step tests the new position. The run ends at x =
        // 19.8, well past the gate.
        car->transform().setPosition({0.2f * static_cast<float>(i), 1, 0});
        steps(1);
    }
    ASSERT_EQ(enterX.size(), 1u);
    ASSERT_EQ(exitX.size(), 1u);
    // The boxes meet once the car's front face (x + 0.5) passes the gate's back face (9).
    EXPECT_NEAR(enterX[0], 8.5f, 0.25f);
    // The car leaves once its rear face (x - 0.5) passes the gate's far face at 11. Positions
    // advance by 0.2 per step, so each event may come up to one step late, which the tolerance of
    // 0.25 covers.
    EXPECT_NEAR(exitX[0], 11.5f, 0.25f);
    EXPECT_EQ(gateLog->count('E', "Car"), 1);
    EXPECT_EQ(gateLog->count('X', "Car"), 1);
    // Both sides of a pair are told of the same steps.
    EXPECT_EQ(gateLog->count('S'), carLog->count('S'));
}

// Ways a pair stops existing without the bodies parting.
struct Removal {
    // Also becomes the test's name, so it has to be unique and made of characters that googletest
    // accepts in names.
    const char* name;
    std::function<void(Bay&)> remove;
    std::function<void(Bay&)> restore;
    bool crateSurvives; // else the bay does
};

// Found by googletest through argument-dependent lookup. Without it a failing case would print the
// parameter as raw bytes.
void PrintTo(const Removal& r, std::ostream* os) { *os << r.name; }

class TriggerRemoval : public Triggers, public ::testing::WithParamInterface<Removal> {};

TEST_P(TriggerRemoval, DeliversTheExitAtOnceAndNoMoreStaysAndAnEnterWhenBack) {
    const Removal& r = GetParam();
    Bay b = parkedCrate();
    steps(20);
    // Events are read from the object that stays in the scene; the other side is the one being
    // switched off.
    ContactLog* survivor = r.crateSurvives ? b.crateLog : b.bayLog;
    const std::string gone = r.crateSurvives ? "Bay" : "Crate";
    ASSERT_EQ(survivor->count('E', gone), 1);
    const int staysBefore = survivor->count('S', gone);

    r.remove(b);
    // Checked before another step runs, so an exit put off until the next step would fail here.
    EXPECT_EQ(survivor->count('X', gone), 1) << "exit at once, inside the call that removed it";
    steps(10);
    EXPECT_EQ(survivor->count('X', gone), 1);
    EXPECT_EQ(survivor->count('S', gone), staysBefore);

    r.restore(b);
    steps(2);
    EXPECT_EQ(survivor->count('E', gone), 2);
    // Two steps give two stays, as the step that delivers the new enter also delivers a stay.
    EXPECT_EQ(survivor->count('S', gone), staysBefore + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerRemoval,
    ::testing::Values(
        Removal{"DeactivateTrigger", [](Bay& b) { b.bay->setActive(false); }, [](Bay& b) { b.bay->setActive(true); },
                true},
        Removal{"DisableTriggerCollider",
                [](Bay& b) { b.bay->getComponent<physics::BoxCollider>()->setEnabled(false); },
                [](Bay& b) { b.bay->getComponent<physics::BoxCollider>()->setEnabled(true); }, true},
        Removal{"DeactivateBody", [](Bay& b) { b.crate->setActive(false); },
                [](Bay& b) { b.crate->setActive(true); }, false},
        Removal{"DisableBodyCollider",
                [](Bay& b) { b.crate->getComponent<physics::BoxCollider>()->setEnabled(false); },
                [](Bay& b) {
                    // Without a shape it fell through the ground meanwhile: put it back.
                    b.crate->getComponent<physics::Rigidbody>()->setVelocity({0, 0, 0});
                    // Placed before the collider comes back, so that the shape reappears inside
                    // the bay with its base at y = 0 and not below the ground.
                    b.crate->transform().setPosition({0, 0.5f, 0});
                    b.crate->getComponent<physics::BoxCollider>()->setEnabled(true);
                },
                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Triggers, AGateCheckThatSwitchesItselfOffInItsEnterFiresOnce) {
    ground();
    GameObject* check = box("Check", {0, 1, 0}, {4, 2, 4}, 0, true);
    GameObject* bus = box("Bus", {0, 0.5f, 0}, {1, 1, 1}, 500);
    ContactLog* busLog = logOn(bus);
    ContactLog* checkLog = logOn(check);
    // The vehicle's handler freezes itself and deactivates the check.
    busLog->hook = [&](char k, GameObject& other) {
        // Switching the check off below delivers the exit inside that call, so this hook runs
        // again, nested, with 'X'. Returning here keeps that inner run from doing anything.
        if (k != 'E') return;
        bus->getComponent<physics::Rigidbody>()->setKinematic(true);
        other.setActive(false);
    };
    steps(30);
    EXPECT_EQ(busLog->count('E'), 1);
    // The exit comes from the deactivation, as the frozen bus itself never leaves the check.
    EXPECT_EQ(busLog->count('X'), 1);
    EXPECT_EQ(busLog->count('S'), 0) << "the stay of that step was for a check that is gone";
    EXPECT_FALSE(check->activeSelf());
    (void)checkLog;
}

TEST_F(Triggers, ParkingStyleCountFinishesOnThe202ndStepAndDisablingTheBayEndsIt) {
    Bay b = parkedCrate();
    float parkingTime = 0;
    int completions = 0;
    std::uint64_t completedAt = 0;
    b.crateLog->hook = [&](char k, GameObject& other) {
        // Disabling the collider below brings an exit at once, so this line runs nested inside the
        // stay that completes the count and sets it back to 0.
        if (k == 'X') parkingTime = 0;
        if (k != 'S') return;
        if (parkingTime < 1) {
            // One addition per stay. In float, 200 additions of 0.005 end just under 1, so step
            // 201 adds once more, to about 1.005, and step 202 is the first to find the value
            // above 1.
            parkingTime += 0.005f;
        } else if (parkingTime > 1) {
            other.getComponent<physics::BoxCollider>()->setEnabled(false);
            ++completions;
            completedAt = stepCount();
        }
    };
    steps(300);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedAt, 202u);
    EXPECT_EQ(b.crateLog->count('X'), 1);
}

TEST_F(Triggers, ATriggerMovingWithItsOwnBodyIgnoresThatBody) {
    ground();
    GameObject* truck = box("Truck", {0, 0.5f, 0}, {2, 1, 4}, 800);
    // The sensor has no Rigidbody of its own, so its collider belongs to the truck's body. It is
    // assembled by hand because box() takes no parent.
    GameObject* sensor = object("Sensor", {0, 0.5f, 0}, truck);
    auto* s = sensor->addComponent<physics::BoxCollider>();
    s->size = {3, 3, 6};
    s->isTrigger = true;
    // Comes after the size and trigger flag are set, in the same order as in box().
    s->refresh();
    ContactLog* sensorLog = logOn(sensor);
    // Spans z from 2.1 to 3.1: inside the sensor, which reaches 3, but clear of the truck, which
    // ends at 2. The crate thus meets the sensor alone.
    GameObject* crate = box("Crate", {0, 0.5f, 2.6f}, {1, 1, 1}, 20);
    steps(10);
    EXPECT_EQ(sensorLog->count('E', "Truck"), 0);
    EXPECT_EQ(sensorLog->count('E', "Crate"), 1);
    EXPECT_EQ(s->attachedRigidbody(), truck->getComponent<physics::Rigidbody>());
    (void)crate;
}

TEST_F(Triggers, StaticGeometryNeverReportsInsideATrigger) {
    ground();
    box("Wall", {0, 1, 0}, {1, 2, 1});
    // Overlaps both the wall and the ground, as it spans y from -1 to 3. None of the three has a
    // Rigidbody, so no pair may report.
    GameObject* zone = box("Zone", {0, 1, 0}, {4, 4, 4}, 0, true);
    ContactLog* zoneLog = logOn(zone);
    steps(5);
    EXPECT_TRUE(zoneLog->events.empty());
}

class Collisions : public PhysicsFixture {};

TEST_F(Collisions, BeginOncePerContactStartHoweverManyContactPoints) {
    GameObject* g = ground();
    ContactLog* groundLog = logOn(g);
    // Two boxes side by side on one body: several manifolds, four points each.
    GameObject* sled = box("Sled", {0, 2, 0}, {1, 0.5f, 1}, 30);
    // A child without a Rigidbody, so its box becomes a second shape of the sled's body. Contacts
    // are counted per pair of objects, and both boxes landing must still give one begin, under the
    // name "Sled".
    GameObject* runner = object("Runner", {1.5f, 2, 0}, sled);
    runner->addComponent<physics::BoxCollider>()->size = {1, 0.5f, 1};
    runner->getComponent<physics::BoxCollider>()->refresh();
    ContactLog* sledLog = logOn(sled);

    steps(150); // falls, lands, settles
    EXPECT_EQ(sledLog->count('C', "Ground"), 1);
    EXPECT_EQ(groundLog->count('C', "Sled"), 1);
    // At rest the centre is half the box's height of 0.5 above the ground.
    EXPECT_NEAR(sled->transform().position().y, 0.25f, 0.02f);

    // Lifted and dropped again: a new contact.
    sled->transform().setPosition({0, 2, 0});
    steps(150);
    // Lifting the sled ends the first contact, so the second landing counts as a new one. Had the
    // pair been remembered across the jump, this would stay at 1.
    EXPECT_EQ(sledLog->count('C', "Ground"), 2);
    EXPECT_EQ(groundLog->count('C', "Sled"), 2);
    EXPECT_EQ(sledLog->count('E') + sledLog->count('S') + sledLog->count('X'), 0);
}

TEST_F(Collisions, BodiesMeetingEachOtherBothHearOfIt) {
    ground();
    GameObject* a = box("A", {0, 0.5f, 0}, {1, 1, 1}, 10);
    // Its base starts at 2.5, above A's top at 1, so the two meet only after a fall of 1.5.
    GameObject* b = box("B", {0, 3, 0}, {1, 1, 1}, 10);
    ContactLog* aLog = logOn(a);
    ContactLog* bLog = logOn(b);
    steps(120);
    EXPECT_EQ(aLog->count('C', "B"), 1);
    EXPECT_EQ(bLog->count('C', "A"), 1);
    EXPECT_EQ(bLog->count('C', "Ground"), 0) << "B rests on A";
}

} // namespace
} // namespace physicstest
