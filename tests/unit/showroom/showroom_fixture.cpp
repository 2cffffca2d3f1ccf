/*
 * Builds and tears down a complete headless run of the game for each test, with saved values kept
 * in memory. The constructor registers the types, makes a scratch folder, opens the store, creates
 * the engine and installs a scene builder and the game's systems, in that order. Scene requests
 * then go through the builder, which looks for a test's own file before the assets. Tests load a
 * scene, advance it in fixed frames, and look at objects, saved values and log lines.
 */
#include "unit/showroom/showroom_fixture.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "game/game.h"
#include "platform/engine/reflection.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui.h"

namespace showroom {

namespace {
std::filesystem::path sourceAssets() {
    const char* src = std::getenv("CONVOY_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "assets";
}
} // namespace

Game::Game() {
    static std::atomic<int> serial{0};
    game::registerTypes();
    assets = sourceAssets();
    // The process id separates test programs that run side by side, and the serial separates
    // fixtures within one program, so no two share a folder.
    scratch = std::filesystem::temp_directory_path() /
              ("convoy-showroom-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(scratch / "scenes");
    store = engine::PrefStore::openInMemory();
    eng = std::make_unique<engine::Engine>();
    eng->setPrefs(store.get());
    engine::installSceneLoader(*eng, assets);
    auto fromAssets = [this](engine::Engine& e, const std::string& name, std::string& error) {
        auto it = standIns_.find(name);
        const auto file = it != standIns_.end() ? it->second : engine::sceneFilePath(assets, name);
        if (!std::filesystem::is_regular_file(file)) {
            error = "scene \"" + name + "\" does not exist";
            return false;
        }
        return engine::loadSceneFile(e, file, error);
    };
    eng->setSceneBuilder(fromAssets);
    systems = game::installSystems(*eng);
}

Game::~Game() {
    // A run ends as the game ends: quit first, then the objects go.
    eng->quit();
    // The engine holds a raw pointer to the store, so it goes while the store member is still
    // alive.
    eng.reset();
    systems.reset();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

void Game::start(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(eng->loadSceneNow(scene, error)) << error;
}

void Game::standIn(const std::string& name, const std::string& json) {
    const auto file = scratch / "scenes" / (name + ".json");
    std::ofstream(file, std::ios::binary) << json;
    standIns_[name] = file;
}

void Game::run(double seconds) {
    // Rounds to the nearest frame but runs at least one: 0.5 s gives 30 frames, 0.001 s gives 1.
    const int n = std::max(1, static_cast<int>(seconds / kFrame + 0.5));
    frames(n);
}

void Game::frames(int n) {
    for (int i = 0; i < n; ++i) {
        eng->frame(kFrame);
        ASSERT_TRUE(eng->sceneLoadError().empty()) << eng->sceneLoadError();
    }
}

engine::GameObject& Game::at(const std::string& path) {
    engine::GameObject* o = eng->findPath(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

void Game::click(const std::string& method, std::optional<int> arg) {
    engine::Button* found = nullptr;
    int count = 0;
    const engine::Json want = arg ? engine::Json(*arg) : engine::Json(nullptr);
    eng->forEachObject([&](engine::GameObject& o) {
        auto* b = o.getComponent<engine::Button>();
        if (b && b->boundTo(method, want) && b->canBePressed()) {
            found = b;
            ++count;
        }
    });
    ASSERT_EQ(count, 1) << "buttons a player could press that call " << method;
    // Pressed only after the walk, so a handler that creates or destroys objects cannot disturb
    // it.
    found->press();
}

std::size_t Game::lines(const std::string& text) const {
    const auto& all = eng->log().lines();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const engine::LogLine& l) { return l.text == text; }));
}

std::size_t Game::linesWith(const std::string& fragment) const {
    const auto& all = eng->log().lines();
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const engine::LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

} // namespace showroom
