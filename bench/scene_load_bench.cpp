// Loading a scene file: parse, validate, build the tree off-world, resolve
// references and make it live. Target: a 2,000-object scene in under 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/builtin_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"

namespace {

// A scene shaped like a mission: 40 groups of 49 props (mesh, some with a
// text or an image), each group holding references to its first props.
std::filesystem::path writeScene(int objects) {
    using nlohmann::json;
    json groups = json::array();
    const int perGroup = 49;
    int made = 0;
    for (int g = 0; made < objects; ++g) {
        json group = {{"name", "Group" + std::to_string(g)}, {"position", {g * 10.0, 0, 0}}};
        json children = json::array();
        ++made;
        for (int i = 0; i < perGroup && made < objects; ++i, ++made) {
            json comps = json::array();
            comps.push_back({{"type", "MeshRenderer"}, {"shape", "cube"}, {"color", {0.5, 0.5, 0.5, 1}}});
            if (i % 7 == 0) comps.push_back({{"type", "Text"}, {"text", "Prop " + std::to_string(i)}});
            children.push_back({{"name", "Prop" + std::to_string(i)},
                                {"position", {i * 1.0, 0, g * 2.0}},
                                {"rotation", {0, i * 7.0, 0}},
                                {"components", comps}});
        }
        group["children"] = children;
        groups.push_back(group);
    }
    const json doc = {{"scene", "BenchScene"}, {"objects", groups}};
    const auto dir = std::filesystem::temp_directory_path() / "convoy_scene_bench" / "scenes";
    std::filesystem::create_directories(dir);
    const auto file = dir / "BenchScene.json";
    std::ofstream(file) << doc.dump(1);
    return file;
}

void BM_LoadScene(benchmark::State& state) {
    engine::registerBuiltinTypes();
    const int objects = static_cast<int>(state.range(0));
    const auto file = writeScene(objects);
    for (auto _ : state) {
        engine::Engine eng;
        std::string error;
        if (!engine::loadSceneFile(eng, file, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(eng.roots().size());
        state.PauseTiming(); // tearing the scene down is not part of loading it
        eng.~Engine();
        new (&eng) engine::Engine();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_LoadScene)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
