// Save store costs. What the frame loop pays: tick() with nothing pending must
// be free, and the commit that tick() makes on its own must stay far below a
// frame (well under 1 ms) because it never waits for the disk. flush() waits
// for the disk and is called only on purchases and similar events.
//
// BM_FlushAfterDiskFull: 1,000 writes made while the disk was full (a
// 16 MiB tmpfs, room for the write-ahead log between its checkpoints; it
// needs root to mount it) reach the file with one flush once space returns.
#include "platform/engine/store/pref_store.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>

#include "unit/store/small_disk.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A store file in a scratch folder, holding about as many keys as the game uses.
struct ScratchStore {
    fs::path dir;
    fs::path file;
    std::unique_ptr<engine::PrefStore> store;

    ScratchStore() {
        std::string tmpl = (fs::temp_directory_path() / "convoy-store-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        file = dir / "prefs.sqlite3";
        std::vector<std::string> messages;
        store = engine::PrefStore::open(file, messages);
        for (int i = 1; i <= 15; ++i) {
            store->setInt("Stage" + std::to_string(i) + "_isLocked", 1);
            store->setInt("Stage" + std::to_string(i) + "_earnedStars", 0);
        }
        for (int i = 1; i <= 5; ++i) store->setInt("Truck" + std::to_string(i) + "_isLocked", 1);
        store->setInt("RIRA_Curreny", 2000);
        store->flush();
    }
    ~ScratchStore() {
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_GetInt(benchmark::State& state) {
    ScratchStore s;
    const std::string key = "Stage12_earnedStars";
    for (auto _ : state) benchmark::DoNotOptimize(s.store->getInt(key));
}
BENCHMARK(BM_GetInt);

void BM_TickIdle(benchmark::State& state) {
    ScratchStore s;
    for (auto _ : state) s.store->tick(1.0 / 60.0);
}
BENCHMARK(BM_TickIdle);

void BM_TickCommit(benchmark::State& state) {
    ScratchStore s;
    int v = 0;
    for (auto _ : state) {
        s.store->setInt("Cash", ++v);
        s.store->tick(engine::PrefStore::kAutoCommitDelay);
    }
}
BENCHMARK(BM_TickCommit)->Unit(benchmark::kMicrosecond);

void BM_Flush(benchmark::State& state) {
    ScratchStore s;
    int v = 0;
    for (auto _ : state) {
        s.store->setInt("RIRA_Curreny", ++v);
        s.store->flush();
    }
}
BENCHMARK(BM_Flush)->Unit(benchmark::kMicrosecond);

void BM_Open(benchmark::State& state) {
    ScratchStore s;
    s.store.reset();
    for (auto _ : state) {
        std::vector<std::string> messages;
        auto store = engine::PrefStore::open(s.file, messages);
        benchmark::DoNotOptimize(store->getInt("RIRA_Curreny"));
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

void BM_FlushAfterDiskFull(benchmark::State& state) {
    std::string why;
    if (!store_test::SmallDisk::available(why)) {
        state.SkipWithError(("needs a tmpfs: " + why).c_str());
        return;
    }
    store_test::SmallDisk disk(16 * 1024 * 1024);
    std::vector<std::string> messages;
    auto store = engine::PrefStore::open(disk.path() / "prefs.sqlite3", messages);
    int round = 0;
    for (auto _ : state) {
        disk.fill();
        ++round;
        for (int i = 0; i < 1000; ++i) store->setInt("key" + std::to_string(i), round * 1000 + i);
        store->flush();
        if (!store->hasUnsaved()) {
            state.SkipWithError("the writes landed on a full disk");
            break;
        }
        disk.free();
        const auto start = std::chrono::steady_clock::now();
        store->flush();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (store->hasUnsaved()) {
            state.SkipWithError(store->lastError().c_str());
            break;
        }
    }
}
BENCHMARK(BM_FlushAfterDiskFull)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
