// Tween stepping cost: the whole game runs at most a few hundred tweens, but
// one frame's step of 10,000 running tweens should stay under 1 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/tween/tween.h"

namespace {

using tween::Ease;
using tween::LoopMode;
using tween::TweenParams;

struct World {
    engine::Engine eng;
    std::shared_ptr<tween::TweenEngine> tweens = tween::install(eng);
    std::vector<engine::GameObject*> objects;

    explicit World(int n, bool nested = false) {
        engine::GameObject* parent = nested ? eng.createObject("Canvas") : nullptr;
        objects.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) objects.push_back(eng.createObject("O" + std::to_string(i), parent));
    }
    // Looping tweens, so the count stays the same however long the benchmark runs.
    void startMix(int kinds) {
        TweenParams p;
        p.duration = 1.5f;
        p.loop = LoopMode::PingPong;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            engine::GameObject& o = *objects[i];
            p.ease = static_cast<Ease>(i % tween::kEaseCount);
            switch (static_cast<int>(i) % kinds) {
            case 0: tweens->moveTo(o, 10, 5, p); break;
            case 1: tweens->scaleTo(o, {1.1f, 1.1f, 0}, p); break;
            case 2: tweens->rotateBy(o, {0, 0, 1}, p); break;
            case 3: tweens->shakePosition(o, {2, 2, 2}, p); break;
            default: tweens->punchPosition(o, {0.25f, 0, 0}, p); break;
            }
        }
    }
};

// Moves only, on root objects, with the default curve.
void BM_StepMoves(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)));
    TweenParams p;
    p.duration = 2.0f;
    p.loop = LoopMode::Loop;
    for (auto* o : w.objects) w.tweens->moveTo(*o, 10, 5, p);
    for (auto _ : state) w.tweens->advance(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepMoves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Move, scale, rotate, shake and punch mixed over every curve.
void BM_StepMixedKinds(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)));
    w.startMix(5);
    for (auto _ : state) w.tweens->advance(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepMixedKinds)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Interface elements under one parent: world moves go through the parent.
void BM_StepMixedUnderAParent(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)), true);
    w.startMix(3);
    for (auto _ : state) w.tweens->advance(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepMixedUnderAParent)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Whole engine frames with 10,000 tweens running (the tween phase plus an
// otherwise empty frame).
void BM_FrameWithTweens(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)));
    w.startMix(3);
    for (auto _ : state) w.eng.frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Starting 10,000 tweens, half of them replacing a running one of the same kind.
void BM_Start(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)));
    TweenParams p;
    p.duration = 0.5f;
    for (auto _ : state) {
        for (auto* o : w.objects) w.tweens->scaleTo(*o, {1, 1, 1}, p);
        state.PauseTiming();
        w.tweens->stopAll();
        w.tweens->advance(0); // drop the stopped ones
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Start)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
