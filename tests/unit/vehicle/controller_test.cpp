// The car controller as the game uses it: inputs, freezing, triggers under
// the wheels, repeatable runs, scene configuration, wheels, sound, camera.

#include <cmath>
#include <cstring>

#include <gmock/gmock.h>

#include "unit/vehicle/vehicle_fixture.h"

namespace vehicletest {
namespace {

// Drives a simulated vehicle through scripted inputs and checks its speed, pose, wheels, sound and
// camera after a counted number of physics steps. Tests that need a settled bus start from the one
// this fixture spawns, while the configuration and camera tests spawn their own vehicles. Inputs
// reach a car by two routes, setBotInput() and the engine's shared drive input, and the bot route
// wins until it is cleared. The replay test builds a fresh engine for each run and compares
// recorded poses bit for bit. Most limits are tolerances around the car's own tuning fields, so
// retuning a preset moves many of them along.
class Controller : public VehicleFixture {
protected:
    // Two seconds without input let the bus settle on its suspension, so later position and force
    // checks do not measure the drop from its spawn pose.
    void SetUp() override {
        road();
        car = spawn("bus");
        steps(secondsToSteps(2));
    }
    float speed() const { return car->speedKmh(); }
    Vec3 pos() const { return car->transform().position(); }
    // Set by SetUp() and not owned here; the vehicle belongs to the fixture's engine.
    CarController* car = nullptr;
};

// Negative throttle has two meanings, chosen by the direction of travel: brake while rolling
// forward, drive backwards once stopped. The test steps one at a time through the first phase, to
// catch even a brief surge, and then holds the input through the second.
TEST_F(Controller, NegativeThrottleBrakesWhileRollingForwardThenReverses) {
    holdUntil(car, input(1), secondsToSteps(20), [&] { return speed() >= 30; });
    // holdUntil() also takes a step limit, so reaching 30 is not a given. Without this stop, a bus
    // that never moved would skip the loop below and pass the braking time check with zero steps.
    ASSERT_GE(speed(), 30);
    // Stays in force for the following steps(1) calls until another input replaces it.
    car->setBotInput(input(-1));
    float last = speed();
    int braking = 0;
    while (speed() > 1 && braking < secondsToSteps(10)) {
        steps(1);
        ++braking;
        ASSERT_LE(speed(), last + 0.01f) << "slows down, never speeds up, until stopped";
        last = speed();
    }
    // A step counts as 0.02 s, so 1.5 s is 75 steps. Going from 30 km/h (8.33 m/s) to 1 km/h (0.28
    // m/s) within that time needs a mean deceleration of about 5.4 m/s².
    EXPECT_LT(braking * 0.02, 1.5) << "reverse brakes as hard as the brake";
    hold(car, input(-1), secondsToSteps(6));
    EXPECT_LT(speed(), -5.0f) << "then drives backwards";
    EXPECT_GT(speed(), -car->maxReverseSpeedKmh - 0.5f) << "no faster than the reverse limit";
    // Forward throttle while rolling back brakes first, then drives on.
    holdUntil(car, input(1), secondsToSteps(10), [&] { return speed() > 5; });
    EXPECT_GT(speed(), 5.0f);
}

TEST_F(Controller, HandbrakeStopsAndNoInputCoastsThenHolds) {
    holdUntil(car, input(1), secondsToSteps(20), [&] { return speed() >= 40; });
    const Vec3 from = pos();
    // The arguments are throttle, steer, brake and handbrake, so only the handbrake acts here.
    holdUntil(car, input(0, 0, 0, true), secondsToSteps(10), [&] { return speed() < 0.5f; });
    const float handbrakeStop = engine::distance(pos(), from);
    // From 40 km/h (11.1 m/s), stopping within 25 m takes a mean deceleration of about 2.5 m/s².
    // The distance is the straight line between start and end, not the path driven.
    EXPECT_LT(handbrakeStop, 25.0f);

    holdUntil(car, input(1), secondsToSteps(20), [&] { return speed() >= 40; });
    hold(car, input(0), secondsToSteps(2));
    EXPECT_LT(speed(), 40.0f) << "coasting loses speed";
    EXPECT_GT(speed(), 25.0f) << "but it is no brake";
    // Coasting gets a full minute because nothing but the car's own losses slows it. The rest
    // position is taken only afterwards, so the 1 cm limit measures creep and not the end of the
    // roll.
    holdUntil(car, input(0), secondsToSteps(60), [&] { return speed() < 0.1f; });
    const Vec3 rest = pos();
    hold(car, input(0), secondsToSteps(3));
    EXPECT_LT(engine::distance(pos(), rest), 0.01f) << "holds still once stopped";
}

// The engine input set on the first line keeps full throttle through the bot and control-off
// phases. A standing car therefore proves that the throttle is being ignored, not that it is
// missing.
TEST_F(Controller, DrivesFromTheEngineInputUnlessABotDrivesOrControlIsOff) {
    eng.input().setDrive(input(1));
    steps(secondsToSteps(2));
    EXPECT_GT(speed(), 10.0f);
    EXPECT_EQ(car->appliedInput(), input(1));

    car->setBotInput(input(0, 0, 1));
    steps(secondsToSteps(3));
    EXPECT_LT(std::fabs(speed()), 0.5f) << "the bot's brake wins over the player's throttle";

    // The bot input has to go first; otherwise its brake, and not canControl, could be what keeps
    // the car still.
    car->clearBotInput();
    car->canControl = false;
    steps(secondsToSteps(2));
    EXPECT_LT(std::fabs(speed()), 0.5f);
    EXPECT_EQ(car->appliedInput(), input(0));

    car->canControl = true;
    // Bad values from a backend are clamped or dropped.
    eng.input().setDrive(input(std::nanf(""), 7, -3));
    steps(1);
    // NaN throttle becomes 0, steer 7 is clamped to 1, and brake -3 is clamped to 0, as the brake
    // has no negative range.
    EXPECT_EQ(car->appliedInput(), input(0, 1, 0));
}

// Freezing means making the body kinematic in mid-drive. Pose comparisons are exact, without
// tolerance, because even a tiny drift per frame would show as trembling on a vehicle that should
// be still.
TEST_F(Controller, AFrozenVehicleStandsExactlyWhereItWasAndDrivesOnWhenThawed) {
    GameObject* camObj = object("Camera", {0, 10, -30});
    auto* cam = camObj->addComponent<vehicle::FollowCamera>();
    cam->setPlayerCar(car);
    // Parented to the car, so the visual would move with any change of the car's pose as well as
    // with its own steering and rolling.
    GameObject* wheel = object("WheelFL", car->wheelCenter(0), &car->gameObject());
    car->wheelFL = engine::Ref<GameObject>(wheel);

    holdUntil(car, input(1, 0.3f), secondsToSteps(20), [&] { return speed() >= 40; });
    car->body()->setKinematic(true);
    const Vec3 at = pos();
    const engine::Quat rot = car->transform().rotation();
    const Vec3 wheelAt = wheel->transform().position();

    // The player keeps pressing; frames of uneven length; the camera settles.
    std::vector<Vec3> camera;
    // None of these is a whole number of 0.02 s steps, so frames differ in how many physics steps
    // they run; the first is shorter than a step and sometimes runs none. The 240 frames cover
    // about 5.8 s.
    const double frames[] = {1.0 / 60, 1.0 / 30, 1.0 / 45};
    for (int i = 0; i < 240; ++i) {
        car->setBotInput(input(1, 1));
        eng.frame(frames[i % 3]);
        camera.push_back(camObj->transform().position());
    }
    EXPECT_EQ(pos(), at);
    EXPECT_EQ(car->transform().rotation(), rot);
    EXPECT_EQ(wheel->transform().position(), wheelAt);
    EXPECT_EQ(speed(), 0);
    // The camera closes in on its resting place without going back and forth: no jitter.
    float lastGap = 1e9f;
    // The last sample stands in for the resting place. The gap to it may shrink or stay level, but
    // growth beyond 1e-5 means the camera moved away again.
    for (std::size_t i = 1; i < camera.size(); ++i) {
        const float gap = engine::distance(camera[i], camera.back());
        EXPECT_LE(gap, lastGap + 1e-5f) << "frame " << i;
        lastGap = gap;
    }
    // Shows that the camera had really settled by the last frame; if it were still travelling, the
    // last sample would be no resting place and the loop above would prove little.
    EXPECT_LT(engine::distance(camera[camera.size() - 2], camera.back()), 1e-3f);

    car->body()->setKinematic(false);
    hold(car, input(0), secondsToSteps(1));
    // The bus was doing at least 40 km/h when frozen. Had it kept that velocity, it would roll
    // about 11 m in this second, far beyond the 5 cm allowed.
    EXPECT_LT(engine::distance(pos(), at), 0.05f) << "thawed at rest where it stood";
    hold(car, input(1), secondsToSteps(2));
    EXPECT_GT(speed(), 10.0f);
}

TEST_F(Controller, AParkingBayTriggerUnderTheWheelsDoesNotLiftThem) {
    // A second bus stands on open road for comparison. The first stands on a
    // flat marking trigger under its wheels, inside a bay volume that reports it.
    CarController* other = spawn("bus", {30, 0, 0});
    // The marking is 0.3 high and centred 0.15 above the bus origin, so it spans 0 to 0.3 above
    // it, where a wheel ray could mistake its top for ground. The bay spans 0.5 to 3.5 and meets
    // the body instead.
    box("Marking", pos() + Vec3{0, 0.15f, 0}, {6, 0.3f, 14}, 0, true);
    GameObject* bay = box("Bay", pos() + Vec3{0, 2, 0}, {6, 3, 14}, 0, true);
    // Attached before the first step with the triggers in place, so the single enter event is not
    // missed.
    ContactLog* busLog = logOn(&car->gameObject());
    steps(secondsToSteps(3));
    for (int w = 0; w < CarController::kWheels; ++w) {
        EXPECT_TRUE(car->wheelGrounded(w)) << "wheel " << w;
        EXPECT_NEAR(car->wheelSuspensionForce(w), other->wheelSuspensionForce(w), 1.0f) << "wheel " << w;
    }
    EXPECT_NEAR(pos().y, other->transform().position().y, 1e-4f);
    EXPECT_EQ(busLog->count('E', "Bay"), 1);
    // One stay event for each step run, which means contact with the bay neither flickers nor
    // starts late.
    EXPECT_EQ(busLog->count('S', "Bay"), secondsToSteps(3));
    (void)bay;
}

TEST_F(Controller, SteeringReachShrinksWithSpeedAndTurnsAtItsRate) {
    hold(car, input(0, 1), secondsToSteps(0.1));
    EXPECT_NEAR(car->steerAngle(), car->steerSpeed * 0.1f, 0.5f) << "the wheels take time to turn";
    hold(car, input(0, 1), secondsToSteps(2));
    EXPECT_NEAR(car->steerAngle(), car->maxSteerAngle, 0.5f);
    hold(car, input(0, -1), secondsToSteps(2));
    EXPECT_NEAR(car->steerAngle(), -car->maxSteerAngle, 0.5f);
    // Full steer is held all the while, so the angle measured at speed is the limit for that speed
    // and not a half-finished turn.
    holdUntil(car, input(1, 1), secondsToSteps(60), [&] { return speed() > 0.9f * car->maxSpeedKmh; });
    // A reach that fell evenly with speed would have a tenth of the range left at 0.9 of top
    // speed. Allowing a fifth leaves margin without fixing the exact curve.
    EXPECT_LT(car->steerAngle(), car->highSpeedSteerAngle + 0.2f * (car->maxSteerAngle - car->highSpeedSteerAngle));
}

// The same inputs, step by step, whatever the frame times.
// Sets the driving input from the physics step count and records the
// vehicle's and a crate's pose after each step.
class ReplayScript : public engine::Component {
    CONVOY_COMPONENT(ReplayScript)
public:
    // Both pointers are set by run() before the first frame, and crate is read whenever car is
    // set, so they must be set together.
    CarController* car = nullptr;
    GameObject* crate = nullptr;
    std::vector<float> trace;
    void FixedUpdate() override {
        // Everything below depends on this count and not on elapsed frame time, which is what lets
        // runs with different frame lengths receive identical inputs.
        const auto step = engine::time().fixedStepCount;
        if (car) {
            // Each sample is ten floats: car position at 0 to 2, crate position at 3 to 5, car
            // rotation at 6 to 9. The trimming in run() and the crate check in the test rely on
            // this layout.
            for (const Vec3& v : {car->transform().position(), crate->transform().position()})
                trace.insert(trace.end(), {v.x, v.y, v.z});
            const engine::Quat q = car->transform().rotation();
            trace.insert(trace.end(), {q.x, q.y, q.z, q.w});
        }
        DriveInput d;
        // Full throttle up to step 149, reverse from 150 to 249, then 0.6. The handbrake overlaps
        // the last phase for steps 321 to 339, so the run also covers locked wheels under power.
        d.throttle = step < 150 ? 1.0f : (step < 250 ? -1.0f : 0.6f);
        d.steer = std::sin(static_cast<float>(step) * 0.05f);
        d.handbrake = step > 320 && step < 340;
        engine::input().setDrive(d);
    }
};


// Lists no fields, as run() assigns the pointers directly.
CONVOY_REFLECT(ReplayScript) {}

class Replay : public VehicleFixture {
protected:
    // Builds the same scene in the same order in a new engine, then cycles through the given frame
    // times until enough steps have run. Creation order is part of the repeatability, so keep it
    // fixed. The frame list must not be empty.
    std::vector<float> run(const std::vector<double>& frames, std::uint64_t stepsWanted) {
        engine::Engine e;
        auto w = physics::install(e);
        GameObject* g = e.createObject("Road");
        g->addComponent<physics::GroundCollider>();
        GameObject* s = e.createObject("Script");
        auto* script = s->addComponent<ReplayScript>();
        auto tree = std::make_shared<GameObject>("Bus");
        // The preset is set while the tree is still detached, so it is in place when adopt()
        // brings the vehicle into the engine.
        tree->addComponent<CarController>()->preset = "bus";
        auto* c = e.adopt(tree)->getComponent<CarController>();
        GameObject* crate = e.createObject("Crate");
        crate->transform().setPosition({0, 0.5f, 9});
        crate->addComponent<physics::Rigidbody>()->mass = 200;
        crate->addComponent<physics::BoxCollider>()->size = {4, 1, 1};
        crate->getComponent<physics::BoxCollider>()->refresh();
        script->car = c;
        script->crate = crate;
        std::size_t i = 0;
        while (e.time().fixedStepCount < stepsWanted) e.frame(frames[i++ % frames.size()]);
        std::vector<float> t = script->trace;
        // One frame can run several steps, so runs overshoot the target by different amounts.
        // Cutting all of them to the same sample count makes them comparable; for 400 steps that
        // is 398 samples, or 3980 floats. The minimum keeps resize() from padding a short trace
        // with zeros, which the size checks would then miss.
        t.resize(std::min<std::size_t>(t.size(), (stepsWanted - 2) * 10));
        return t;
    }
};

TEST_F(Replay, SameInputsGiveBitIdenticalRunsUnderAnyFrameTimes) {
    engine::registerClasses<ReplayScript>();
    const std::uint64_t n = 400;
    const std::vector<float> a = run({1.0 / 60}, n);
    const std::vector<float> b = run({1.0 / 30}, n);
    const std::vector<float> c = run({0.013, 0.05, 1.0 / 144, 0.021, 0.0333}, n);
    ASSERT_EQ(a.size(), (n - 2) * 10);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    // Compares bytes, not values, so even a difference in the last bit or between 0 and -0 fails.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(a.data(), c.data(), a.size() * sizeof(float)), 0);
    // The run did something worth comparing: drove, reversed, and hit the crate.
    EXPECT_GT(std::fabs(a[a.size() - 10 + 3 + 2] - 9), 0.1f) << "the crate was pushed";
}

TEST_F(Controller, WheelVisualsFollowTheWheelsAndTheEngineSoundFollowsRevsAndLoad) {
    std::vector<GameObject*> wheels;
    for (int w = 0; w < CarController::kWheels; ++w) {
        GameObject* v = object("Wheel" + std::to_string(w), car->wheelCenter(w), &car->gameObject());
        // Turns the cylinder's local up axis sideways, which is why up() serves as the axle
        // direction further down. The controller has to keep this offset when it adds steering and
        // roll.
        v->transform().setLocalEulerAngles({0, 0, 90}); // a cylinder laid on its side
        wheels.push_back(v);
    }
    car->wheelFL = engine::Ref<GameObject>(wheels[0]);
    car->wheelFR = engine::Ref<GameObject>(wheels[1]);
    car->wheelRL = engine::Ref<GameObject>(wheels[2]);
    car->wheelRR = engine::Ref<GameObject>(wheels[3]);
    GameObject* sound = object("Engine", {}, &car->gameObject());
    auto* source = sound->addComponent<engine::AudioSource>();
    car->engineSound = engine::Ref<engine::AudioSource>(source);
    // A value no pitch would have, so a callback that never fires fails the comparison below.
    float hooked = -1;
    car->onEnginePitch = [&](float p) { hooked = p; };

    steps(1);
    EXPECT_NEAR(source->pitch, car->minEnginePitch, 0.01f);
    const engine::Quat rest = wheels[2]->transform().rotation();
    holdUntil(car, input(1, 0.5f), secondsToSteps(20), [&] { return speed() > 40; });
    steps(1);
    for (int w = 0; w < CarController::kWheels; ++w)
        EXPECT_LT(engine::distance(wheels[w]->transform().position(), car->wheelCenter(w)), 1e-3f);
    EXPECT_NE(wheels[2]->transform().rotation(), rest) << "the wheels roll";
    // The laid-down cylinder keeps its axle across the vehicle.
    const Vec3 axle = wheels[2]->transform().up();
    // The absolute value accepts an axle pointing to either side; 1 means parallel to the car's
    // right axis.
    EXPECT_NEAR(std::fabs(engine::dot(axle, car->transform().right())), 1, 1e-3f);
    const Vec3 frontAxle = wheels[0]->transform().up();
    // A cosine below 0.999 means the front axle is turned by more than about 2.6 degrees.
    EXPECT_LT(std::fabs(engine::dot(frontAxle, car->transform().right())), 0.999f) << "the front wheels steer";

    // Under full load at town speed the note is at least an octave above
    // idle and louder; off the throttle it falls back and quietens.
    hold(car, input(1), secondsToSteps(1));
    const float loadedPitch = source->pitch, loadedVolume = source->volume;
    // Doubling the pitch raises the note by one octave.
    EXPECT_GE(loadedPitch, 2 * car->minEnginePitch);
    EXPECT_LE(loadedPitch, car->maxEnginePitch + 1e-4f);
    EXPECT_NEAR(hooked, loadedPitch, 1e-6f);
    hold(car, input(0), secondsToSteps(1));
    EXPECT_LT(source->pitch, loadedPitch * 0.85f);
    EXPECT_LT(source->volume, loadedVolume * 0.85f);
    EXPECT_GT(source->pitch, car->minEnginePitch) << "still rolling: above idle";
}

class Configuration : public VehicleFixture {};

TEST_F(Configuration, APresetFillsWhatTheSceneLeftAtItsDefault) {
    road();
    // The callback changes the field before the preset is applied. As 50 differs from the default,
    // it counts as the scene's choice and survives, while mass and wheelbase are filled in.
    CarController* heavy = spawn("heavyTruck", {}, 0, [](CarController& c) { c.maxSpeedKmh = 50; });
    const vehicle::VehicleTuning h = vehicle::presetFor(4);
    EXPECT_EQ(heavy->mass, h.mass);
    EXPECT_EQ(heavy->wheelbase, h.wheelbase);
    EXPECT_EQ(heavy->maxSpeedKmh, 50);
    EXPECT_EQ(heavy->body()->mass, h.mass);
    EXPECT_EQ(heavy->body()->centerOfMassOffset.y, h.centerOfMassHeight);

    // A number in the preset field selects by index.
    CarController* byIndex = spawn("3", {20, 0, 0});
    EXPECT_EQ(byIndex->mass, vehicle::presetFor(3).mass);

    CarController* odd = spawn("hovercraft", {40, 0, 0});
    // An unknown name leaves the plain default tuning in place and logs a warning that quotes the
    // name, instead of failing the spawn.
    EXPECT_EQ(odd->mass, vehicle::VehicleTuning{}.mass);
    bool warned = false;
    for (const auto& l : eng.log().lines())
        if (l.level == engine::LogLevel::Warning && l.text.find("hovercraft") != std::string::npos) warned = true;
    EXPECT_TRUE(warned);
    steps(1);
    EXPECT_TRUE(odd->ready()) << "still drives, on its own tuning";
}

TEST_F(Configuration, FivePresetsThatDriveDifferently) {
    ASSERT_EQ(vehicle::presetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(vehicle::presetIndex(vehicle::presetName(i)), i);
        // Comparing only with lower indices covers each of the ten pairs once.
        for (int j = 0; j < i; ++j) {
            const auto a = vehicle::presetFor(i), b = vehicle::presetFor(j);
            EXPECT_NE(a.maxSpeedKmh, b.maxSpeedKmh) << i << " vs " << j;
            // Force per mass is compared because it sets the acceleration; a heavier vehicle with
            // proportionally more force would drive the same.
            EXPECT_NE(a.maxMotorForce / a.mass, b.maxMotorForce / b.mass) << i << " vs " << j;
            EXPECT_NE(a.maxSteerAngle, b.maxSteerAngle) << i << " vs " << j;
        }
    }
    EXPECT_EQ(vehicle::presetIndex("HEAVYTRUCK"), 4);
    // Valid indices are 0 to 4, so 7 gives -1. In the other direction, presetName() answers an
    // index out of range with "bus".
    EXPECT_EQ(vehicle::presetIndex("7"), -1);
    EXPECT_EQ(std::string(vehicle::presetName(99)), "bus");
}

TEST_F(Configuration, SceneFieldsLoadThroughTheReflectionTable) {
    road();
    // Turns scene paths into objects of the test's engine. It takes the engine by reference
    // because a local class cannot capture the fixture's member, and it resolves no templates.
    struct Paths : engine::RefResolver {
        engine::Engine& e;
        explicit Paths(engine::Engine& en) : e(en) {}
        GameObject* resolveObject(std::string_view p) const override { return e.findPath(p); }
        engine::TemplateRef resolveTemplate(std::string_view) const override { return nullptr; }
    } paths(eng);
    object("WheelA", {});
    const engine::ClassInfo* info = engine::ClassRegistry::global().find("CarController");
    ASSERT_NE(info, nullptr);
    auto tree = std::make_shared<GameObject>("Truck");
    auto comp = info->create();
    const engine::Json config = {{"preset", "boxTruck"},       {"maxSpeedKmh", 60},        {"canControl", false},
                                 {"chassisSize", {2, 2, 5}},   {"wheelFL", "/WheelA"},     {"allWheelDrive", true},
                                 {"wheelPositions", engine::Json::array()}, {"suspensionStiffness", 33.5}};
    for (auto& [name, value] : config.items()) {
        const engine::FieldInfo* f = info->field(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_TRUE(f->configured) << name;
        // Values are set on a component that is not yet in the engine, so by the time adopt()
        // runs, the preset can tell which fields the scene has filled.
        f->set(*comp, value, paths);
    }
    tree->addComponent(comp);
    auto* car = eng.adopt(tree)->getComponent<CarController>();
    EXPECT_EQ(car->maxSpeedKmh, 60);
    EXPECT_FALSE(car->canControl);
    EXPECT_EQ(car->chassisSize, Vec3(2, 2, 5));
    // The config names no mass, so it comes from boxTruck, index 1, while the explicit speed of 60
    // is kept.
    EXPECT_EQ(car->mass, vehicle::presetFor(1).mass);
    EXPECT_EQ(car->suspensionStiffness, 33.5f);
    EXPECT_EQ(car->wheelFL.get(), eng.findPath("/WheelA"));
    EXPECT_EQ(info->field("speedKmh")->get(*car), engine::Json(0.0f));
    // Every tuning value can be set from a scene by its name.
    for (const char* name : {"mass", "maxMotorForce", "maxBrakeForce", "maxSteerAngle", "highSpeedSteerAngle",
                             "steerSpeed", "maxSpeedKmh", "maxReverseSpeedKmh", "wheelRadius", "suspensionStiffness",
                             "suspensionDamping", "suspensionRestLength", "suspensionTravel", "friction",
                             "rollInfluence", "centerOfMassHeight", "chassisCenter", "wheelbase", "track",
                             "axleOffset", "wheelFR", "wheelRL", "wheelRR", "engineSound", "minEnginePitch",
                             "maxEnginePitch"})
        EXPECT_NE(info->field(name), nullptr) << name;
    // A string for a numeric field throws instead of being turned into a number.
    EXPECT_THROW(info->field("mass")->set(*car, "heavy", paths), engine::FieldError);
}

// Setting a mode replaces the one before it. Parsing ignores case, so "touchbuttons" matches, and
// an unknown word is reported through the return value.
TEST(ControlMode, OneModeForTheWholeRun) {
    engine::Engine eng;
    vehicle::setControlMode(eng, vehicle::ControlMode::SteeringWheel);
    EXPECT_EQ(vehicle::controlMode(eng), vehicle::ControlMode::SteeringWheel);
    vehicle::setControlMode(eng, vehicle::ControlMode::Joystick);
    EXPECT_EQ(vehicle::controlMode(eng), vehicle::ControlMode::Joystick);
    vehicle::ControlMode m{};
    EXPECT_TRUE(vehicle::parseControlMode("touchbuttons", m));
    EXPECT_EQ(m, vehicle::ControlMode::TouchButtons);
    EXPECT_FALSE(vehicle::parseControlMode("tilt", m));
    EXPECT_STREQ(vehicle::controlModeName(vehicle::ControlMode::Joystick), "Joystick");
    vehicle::setControlMode(eng, vehicle::ControlMode::TouchButtons);
}

class Camera : public VehicleFixture {};

TEST_F(Camera, TheSingleCameraFollowsThePlayerCarFromBehind) {
    road();
    GameObject* rig = object("Rig", {0, 20, 0});
    GameObject* camObj = object("DrivingCamera", {0, 20, 0}, rig);
    auto* cam = camObj->addComponent<vehicle::FollowCamera>();
    GameObject* spare = object("Spare", {});
    spare->addComponent<vehicle::FollowCamera>();
    // Creation order decides, and the check after the rig is hidden shows that an inactive camera
    // keeps its place ahead of the active spare.
    EXPECT_EQ(vehicle::FollowCamera::instance(eng), cam) << "the first one created";

    rig->setActive(false); // hidden during a cut-scene
    EXPECT_EQ(vehicle::FollowCamera::instance(eng), cam);
    CarController* car = spawn("boxTruck", {5, 0, 5}, 90);
    rig->setActive(true);
    vehicle::FollowCamera::instance(eng)->setPlayerCar(car);
    // A single step is enough because a newly assigned car makes the camera jump into place
    // instead of gliding there.
    steps(1);
    // At once right behind the car (facing +x), looking at it.
    const Vec3 carPos = car->transform().position();
    const Vec3 c = camObj->transform().position();
    EXPECT_NEAR(c.x, carPos.x - cam->distance, 1e-3f);
    EXPECT_NEAR(c.z, carPos.z, 1e-3f);
    EXPECT_NEAR(c.y, carPos.y + cam->height, 1e-3f);
    const Vec3 look = (carPos + Vec3{0, cam->lookAtHeight, 0} - c).normalized();
    EXPECT_GT(engine::dot(camObj->transform().forward(), look), 0.9999f);

    // Driving round a bend, it swings round after the car and stays at its distance.
    car->setBotInput(input(1, 0.6f));
    steps(secondsToSteps(4));
    car->setBotInput(input(0, 0, 1));
    // Six seconds of braking bring the truck to rest, giving the camera time to finish its swing
    // before its position is judged.
    steps(secondsToSteps(6));
    const Vec3 p = car->transform().position();
    const Vec3 d = camObj->transform().position() - p;
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), cam->distance, 0.01f);
    // The height is dropped first, so only the compass direction counts. A cosine below -0.99 puts
    // the camera within about 8 degrees of straight behind.
    EXPECT_LT(engine::dot(Vec3{d.x, 0, d.z}.normalized(), car->transform().forward()), -0.99f) << "behind the car";
}

// After a crash another vehicle's body can hold the camera's pivot: the rays
// out of the pivot then see nothing of it. A camera pulled in close (by a wall
// just gone) is put out beyond that body at once instead of relaxing inside it;
// and a jolt shakes the camera for a moment, then it rests where it was.
TEST_F(Camera, TheCameraStaysOutOfAVehicleRoundItsPivotAndShakesAfterAJolt) {
    road();
    GameObject* camObj = object("DrivingCamera", {0, 20, 0});
    auto* cam = camObj->addComponent<vehicle::FollowCamera>();
    CarController* car = spawn("boxTruck", {5, 0, 5}, 90); // facing +x: the camera rests towards -x
    cam->setPlayerCar(car);
    // Spans x from 0.75 to 1.25, so its near face is 3.75 m behind the truck's origin, across the
    // camera's line.
    GameObject* wall = box("Wall", {1, 2, 5}, {0.5f, 4, 6});
    steps(2);
    const float pulledIn = cam->armLength();
    EXPECT_LT(pulledIn, 4.5f) << "the wall pulls the arm in";

    eng.destroy(wall);
    // A parked van pushed over the truck's tail: it holds the pivot (1.5 m up over the truck's origin).
    GameObject* van = box("Van", {3, 2, 5}, {6, 4, 2.2f});
    // Kinematic, so the overlap with the truck does not push the van away from the pivot.
    van->addComponent<physics::Rigidbody>()->isKinematic = true;
    steps(1);
    const Vec3 c = camObj->transform().position();
    // These are the van's own extents: x from 0 to 6, top at 4, and half its 2.2 width on either
    // side of z = 5. Moving or resizing the van means changing them too.
    const bool insideVan = c.x > 0 && c.x < 6 && c.y < 4 && std::fabs(c.z - 5) < 1.1f;
    EXPECT_FALSE(insideVan) << "camera at " << c.x << ", " << c.y << ", " << c.z;
    EXPECT_GT(cam->armLength(), pulledIn);

    eng.destroy(van);
    // The arm needs time to relax to full length; a rest position taken earlier would mix that
    // motion into the shake measurements.
    steps(secondsToSteps(10));
    const Vec3 rest = camObj->transform().position();
    cam->shake(0.5f);
    steps(3);
    EXPECT_GT(cam->shakeNow(), 0);
    EXPECT_GT((camObj->transform().position() - rest).length(), 0.01f);
    steps(secondsToSteps(1));
    // Exactly zero, so the shake ends instead of fading forever.
    EXPECT_EQ(cam->shakeNow(), 0);
    EXPECT_LT((camObj->transform().position() - rest).length(), 0.01f);
}

} // namespace
} // namespace vehicletest
