// One physics step of a mission-sized world: one raycast vehicle driving
// round a loop past 200 static colliders (kerbs, walls, props) and through
// 20 trigger volumes, with a component receiving the trigger callbacks.
// Target: under 0.2 ms per step.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/vehicle/vehicle.h"

namespace {

using engine::GameObject;
using engine::Vec3;

class TriggerCounter : public engine::Component {
    CONVOY_COMPONENT(TriggerCounter)
public:
    long events = 0;
    void OnTriggerEnter(GameObject&) override { ++events; }
    void OnTriggerStay(GameObject&) override { ++events; }
    void OnTriggerExit(GameObject&) override { ++events; }
    void OnCollisionEnter(GameObject&) override { ++events; }
};

CONVOY_REFLECT(TriggerCounter) {}

struct Mission {
    engine::Engine eng;
    std::shared_ptr<physics::PhysicsWorld> world;
    vehicle::CarController* car = nullptr;
    TriggerCounter* counter = nullptr;

    Mission() {
        physics::registerTypes();
        vehicle::registerTypes();
        world = physics::install(eng);
        eng.createObject("Ground")->addComponent<physics::GroundCollider>();
        // The vehicle circles a loop of radius ~45 m (throttle and steer held).
        constexpr float kPi = 3.14159265f;
        for (int i = 0; i < 200; ++i) {
            const float a = static_cast<float>(i) * 2 * kPi / 100;
            const float r = i < 100 ? 30.0f : 62.0f; // inner and outer rings of props
            GameObject* o = eng.createObject("Prop" + std::to_string(i));
            o->transform().setPosition({r * std::cos(a), 1, r * std::sin(a)});
            o->transform().setEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
            auto* b = o->addComponent<physics::BoxCollider>();
            b->size = {1.5f + static_cast<float>(i % 3), 2, 1.5f};
            b->refresh();
        }
        for (int i = 0; i < 20; ++i) {
            const float a = static_cast<float>(i) * 2 * kPi / 20;
            GameObject* o = eng.createObject("Zone" + std::to_string(i));
            o->transform().setPosition({46 * std::cos(a), 2, 46 * std::sin(a)});
            auto* b = o->addComponent<physics::BoxCollider>();
            b->isTrigger = true;
            b->size = {8, 4, 8};
            b->refresh();
        }
        auto tree = std::make_shared<GameObject>("Bus");
        tree->transform().setPosition({46, 0, 0});
        car = tree->addComponent<vehicle::CarController>();
        car->preset = "bus";
        counter = tree->addComponent<TriggerCounter>();
        eng.adopt(tree);
        for (int i = 0; i < 200; ++i) { // under way
            drive();
            eng.frame(0.02);
        }
    }

    // A bot holding about 40 km/h round the loop, between the prop rings.
    void drive() {
        const Vec3 p = car->transform().position();
        const float r = std::max(std::sqrt(p.x * p.x + p.z * p.z), 1.0f);
        const float off = std::clamp((r - kLoop) * 0.1f, -0.5f, 0.5f);
        const Vec3 want = (Vec3{-p.z / r, 0, p.x / r} - Vec3{p.x / r, 0, p.z / r} * off).normalized();
        const Vec3 f = car->transform().forward();
        const float err = std::atan2(f.z * want.x - f.x * want.z, f.x * want.x + f.z * want.z);
        engine::DriveInput d;
        d.steer = std::clamp(err * 2, -1.0f, 1.0f);
        d.throttle = std::clamp((40 - car->speedKmh()) / 10, -1.0f, 1.0f);
        car->setBotInput(d);
    }
    static constexpr float kLoop = 46;
};

// What the engine does per tick for this world: the vehicle's fixed update
// (inputs into the raycast vehicle), then the world's step with its contacts.
void BM_MissionPhysicsStep(benchmark::State& state) {
    engine::registerClasses<TriggerCounter>();
    Mission m;
    const double tick = m.eng.time().fixedDeltaTime;
    for (auto _ : state) {
        m.drive();
        m.car->FixedUpdate();
        m.world->step(tick);
    }
    state.counters["speed_kmh"] = m.car->speedKmh();
    state.counters["contact_events"] = static_cast<double>(m.counter->events);
    state.counters["touching_pairs"] = static_cast<double>(m.world->stats().touchingPairs);
}
BENCHMARK(BM_MissionPhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// A ray query such as a bot's or a camera's look-ahead.
void BM_MissionRaycast(benchmark::State& state) {
    engine::registerClasses<TriggerCounter>();
    Mission m;
    int i = 0;
    for (auto _ : state) {
        const float a = static_cast<float>(i++ % 360) * 0.01745f;
        physics::RaycastHit hit;
        benchmark::DoNotOptimize(
            m.world->raycast({0, 1, 0}, {std::cos(a), 0, std::sin(a)}, 100, &hit));
    }
}
BENCHMARK(BM_MissionRaycast)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
