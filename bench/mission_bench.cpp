// A whole mission played headless by the autopilot, and the cost of one
// frame at the mission's heaviest moment.
//
//   BM_WholeMission/L   level L from load to the win (the stand-in cut-scene
//                       hands over at once): counters x_realtime (game
//                       seconds per wall second) and frame_us (wall time per
//                       frame, loading excluded)
//   BM_HeaviestFrame    level 3 (traffic) with the rain and lightning started
//                       too, while the autopilot drives: one frame per
//                       iteration, game logic, physics and engine together
//   BM_LoadMissionScene the shipped mission scene read, checked, built and
//                       made live in a fresh engine ($CONVOY_BENCH_SCENE
//                       names another file of that scene to compare with)

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "game/game.h"
#include "gameplay/autopilot.h"
#include "gameplay/play_ui.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/store/pref_store.h"
#include "platform/engine/ui.h"

#ifndef CONVOY_SOURCE_DIR
#define CONVOY_SOURCE_DIR "."
#endif

namespace {

constexpr double kFrame = 1.0 / 60.0;

// One mission scene in a fresh headless engine.
class Mission {
public:
    Mission(int level, int vehicle) : store_(engine::PrefStore::openInMemory()) {
        static const bool registered = (game::registerTypes(), true);
        (void)registered;
        store_->setInt("LevelSelected", level);
        store_->setInt("SelectedTruck", vehicle);
        engine_ = std::make_unique<engine::Engine>();
        engine_->log().setCapacity(256);
        engine_->setPrefs(store_.get());
        engine::installSceneLoader(*engine_, std::string(CONVOY_SOURCE_DIR) + "/assets");
        systems_ = game::installSystems(*engine_);
        std::string error;
        if (!engine_->loadSceneNow("GamePlay", error)) throw std::runtime_error(error);
        std::string why;
        bot_ = gameplay::makeMissionAutopilot(*engine_, why);
        if (!bot_) throw std::runtime_error(why);
    }
    ~Mission() {
        engine_->quit();
        engine_.reset();
        systems_.reset();
    }

    // One bot step and one frame; false once the mission has ended.
    bool step() {
        std::string message;
        const auto status = bot_->step(*engine_, message);
        if (status == runner::Autopilot::Status::Failed) throw std::runtime_error("autopilot: " + message);
        if (status == runner::Autopilot::Status::Finished) return false;
        engine_->frame(kFrame);
        ++frames_;
        return true;
    }
    engine::Engine& engine() { return *engine_; }
    std::uint64_t frames() const { return frames_; }

private:
    std::unique_ptr<engine::PrefStore> store_;
    std::unique_ptr<engine::Engine> engine_;
    std::shared_ptr<void> systems_;
    std::unique_ptr<runner::Autopilot> bot_;
    std::uint64_t frames_ = 0;
};

void BM_WholeMission(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double gameSeconds = 0, wallSeconds = 0;
    std::uint64_t frames = 0;
    int vehicle = 0;
    for (auto _ : state) {
        state.PauseTiming(); // loading and teardown are not part of the mission
        auto m = std::make_unique<Mission>(level, vehicle);
        vehicle = (vehicle + 1) % 5;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        while (m->step()) {
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        gameSeconds += m->engine().time().time;
        frames += m->frames();
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["x_realtime"] = gameSeconds / wallSeconds;
    state.counters["frame_us"] = wallSeconds / static_cast<double>(frames) * 1e6;
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeMission)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(5);

// Level 3 has traffic; the rain and lightning of the rain levels are started
// on it as well, so that every per-frame system of the mission runs at once.
std::unique_ptr<Mission> heaviestMoment() {
    auto m = std::make_unique<Mission>(3, 0);
    for (int i = 0; i < 600; ++i) {
        m->step();
        PlayUI* ui = PlayUI::instance(m->engine());
        if (ui && ui->playPanel && ui->playPanel->activeInHierarchy()) break;
    }
    for (int i = 0; i < 5; ++i) m->step();
    PlayUI::instance(m->engine())->setRain(1);
    for (int i = 0; i < 120; ++i) m->step(); // up to speed, lightning under way
    return m;
}

void BM_HeaviestFrame(benchmark::State& state) {
    std::unique_ptr<Mission> m = heaviestMoment();
    for (auto _ : state) {
        if (!m->step()) {
            state.PauseTiming();
            m = heaviestMoment();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_LoadMissionScene(benchmark::State& state) {
    static const bool registered = (game::registerTypes(), true);
    (void)registered;
    const char* other = std::getenv("CONVOY_BENCH_SCENE");
    const std::string file = other ? other : std::string(CONVOY_SOURCE_DIR) + "/assets/scenes/GamePlay.json";
    for (auto _ : state) {
        auto store = engine::PrefStore::openInMemory();
        auto eng = std::make_unique<engine::Engine>();
        eng->log().setCapacity(256);
        eng->setPrefs(store.get());
        engine::installSceneLoader(*eng, std::string(CONVOY_SOURCE_DIR) + "/assets");
        auto systems = game::installSystems(*eng);
        std::string error;
        if (!engine::loadSceneFile(*eng, file, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(eng->roots().size());
        state.PauseTiming(); // tearing the scene down is not part of loading it
        eng->quit();
        eng.reset();
        systems.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadMissionScene)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_HeaviestFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
