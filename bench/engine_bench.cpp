// Engine frame costs. The frame loop visits every live component three times
// (fixed step, per frame, late) and pops due delayed calls off a heap, so the
// cost must grow linearly with the number of objects and not at all with the
// number of calls that are not yet due. Target: 10,000 objects whose
// components do nothing per frame cost well under 1 ms a frame.
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A component with an empty per-frame callback and one method for delayed calls.
class Idle : public engine::Component {
    CONVOY_COMPONENT(Idle)

public:
    void Update() override {}
    void Poke() { ++pokes; }
    int pokes = 0;
};

} // namespace

CONVOY_REFLECT(Idle) { r.method("Poke", &Idle::Poke); }

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::vector<Idle*> populate(engine::Engine& eng, int objects) {
    std::vector<Idle*> out;
    out.reserve(static_cast<std::size_t>(objects));
    for (int i = 0; i < objects; ++i) out.push_back(eng.createObject("Idle")->addComponent<Idle>());
    eng.frame(kFrame); // Start runs here, so the measured frames are steady ones
    return out;
}

// One frame of a world of N active objects, each with an Idle component.
void BM_FrameWithIdleObjects(benchmark::State& state) {
    engine::Engine eng;
    const int n = static_cast<int>(state.range(0));
    populate(eng, n);
    for (auto _ : state) eng.frame(kFrame);
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithIdleObjects)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// The same world with a tenth of it inactive (hidden screens and parked vehicles).
void BM_FrameWithSomeInactiveObjects(benchmark::State& state) {
    engine::Engine eng;
    const int n = static_cast<int>(state.range(0));
    auto idle = populate(eng, n);
    for (int i = 0; i < n; i += 10) idle[static_cast<std::size_t>(i)]->gameObject().setActive(false);
    for (auto _ : state) eng.frame(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithSomeInactiveObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A frame with N delayed calls pending, none of them due.
void BM_FrameWithDelayedCallsNotDue(benchmark::State& state) {
    engine::Engine eng;
    const int n = static_cast<int>(state.range(0));
    auto idle = populate(eng, 100);
    for (int i = 0; i < n; ++i) idle[static_cast<std::size_t>(i % 100)]->invoke("Poke", 1e9 + i);
    for (auto _ : state) eng.frame(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithDelayedCallsNotDue)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scheduling N delayed calls, then the frame in which all of them are due.
void BM_ScheduleAndRunDelayedCalls(benchmark::State& state) {
    engine::Engine eng;
    const int n = static_cast<int>(state.range(0));
    auto idle = populate(eng, 100);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) idle[static_cast<std::size_t>(i % 100)]->invoke("Poke", 0);
        eng.frame(kFrame);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScheduleAndRunDelayedCalls)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// Scheduling alone (the calls are cancelled and drained outside the measurement).
void BM_ScheduleDelayedCalls(benchmark::State& state) {
    engine::Engine eng;
    const int n = static_cast<int>(state.range(0));
    auto idle = populate(eng, 100);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) idle[static_cast<std::size_t>(i % 100)]->invoke("Poke", 0.5);
        state.PauseTiming();
        eng.frame(1.0); // all due: drained
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScheduleDelayedCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);

engine::Routine everyFrame() {
    for (;;) co_await engine::nextFrame();
}

// A frame with N routines that wait a frame each time.
void BM_FrameWithRoutines(benchmark::State& state) {
    engine::Engine eng;
    const int n = static_cast<int>(state.range(0));
    auto idle = populate(eng, n);
    for (Idle* c : idle) c->startRoutine(everyFrame());
    for (auto _ : state) eng.frame(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithRoutines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Switching between two scenes of N root objects each, and the new scene's
// first frame: every object of the old scene is disabled and destroyed, every
// object of the new one woken and started.
void BM_SceneSwitch(benchmark::State& state) {
    engine::Engine eng;
    const int n = static_cast<int>(state.range(0));
    eng.setSceneBuilder([n](engine::Engine& e, const std::string&, std::string&) {
        for (int i = 0; i < n; ++i) e.createObject("Prop")->addComponent<Idle>();
        return true;
    });
    std::string error;
    eng.loadSceneNow("A", error);
    for (auto _ : state) {
        eng.loadSceneNow("B", error);
        eng.frame(kFrame);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SceneSwitch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
