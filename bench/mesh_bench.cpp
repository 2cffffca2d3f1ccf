// Mesh loading:
//   BM_LoadShippedMeshes  every .glb under assets/resources/meshes read from
//                         memory, parsed, images decoded and built (cold: a
//                         fresh parse of each file every time)
//   BM_ParseOnly          the same files parsed and their layout checked,
//                         nothing built (what a file costs before its images)
//   BM_MeshCacheWarm      the names a scene uses looked up again in one
//                         engine's resources (what every renderer after the
//                         first pays)

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/engine/resources.h"
#include "platform/mesh/gltf_loader.h"

#ifndef CONVOY_SOURCE_DIR
#define CONVOY_SOURCE_DIR "."
#endif

namespace {

struct MeshFile {
    std::string name; // group/name
    std::string bytes;
};

const std::vector<MeshFile>& shipped() {
    static const std::vector<MeshFile> files = [] {
        std::vector<MeshFile> out;
        const std::filesystem::path dir = std::filesystem::path(CONVOY_SOURCE_DIR) / "assets/resources/meshes";
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
            if (e.path().extension() != ".glb") continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            out.push_back({e.path().parent_path().filename().string() + "/" + e.path().stem().string(), s.str()});
        }
        return out;
    }();
    return files;
}

void BM_LoadShippedMeshes(benchmark::State& state) {
    const auto& files = shipped();
    if (files.empty()) {
        state.SkipWithError("no meshes under assets/resources/meshes");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const MeshFile& f : files) {
            std::string error;
            auto m = mesh::loadGlb(reinterpret_cast<const std::uint8_t*>(f.bytes.data()), f.bytes.size(), f.name, f.name,
                                   "", error);
            if (!m) {
                state.SkipWithError(error.c_str());
                return;
            }
            benchmark::DoNotOptimize(m->indices.size());
            bytes += f.bytes.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_LoadShippedMeshes)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
    const auto& files = shipped();
    for (auto _ : state)
        for (const MeshFile& f : files) {
            std::string error;
            auto p = mesh::parseGlb(reinterpret_cast<const std::uint8_t*>(f.bytes.data()), f.bytes.size(), f.name, error);
            benchmark::DoNotOptimize(p.get());
        }
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_MeshCacheWarm(benchmark::State& state) {
    engine::Resources res(std::filesystem::path(CONVOY_SOURCE_DIR) / "assets");
    std::vector<std::string> names;
    for (const MeshFile& f : shipped()) {
        std::string error;
        if (res.mesh(f.name, &error)) names.push_back(f.name);
    }
    for (auto _ : state)
        for (const std::string& n : names) benchmark::DoNotOptimize(res.mesh(n).get());
    state.counters["names"] = static_cast<double>(names.size());
}
BENCHMARK(BM_MeshCacheWarm)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
