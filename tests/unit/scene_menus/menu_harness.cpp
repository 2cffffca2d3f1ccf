/*
 * Builds an engine on an in-memory store, loads scenes into it and steps it by fixed frames, so
 * that a test alone decides how much time passes. Loading happens at once and failures are thrown,
 * which ends the test at the point of the mistake. The log queries read everything logged since
 * the engine was made, across scene changes.
 */
#include "unit/scene_menus/menu_harness.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "game/game.h"
#include "platform/engine/builtin_types.h"
#include "platform/engine/scene_loader.h"

namespace menutest {

// Types are registered before the engine exists, and the store is attached before any scene can
// load and read it.
MenuHarness::MenuHarness() : store_(engine::PrefStore::openInMemory()) {
    engine::registerBuiltinTypes();
    game::registerTypes();
    engine_ = std::make_unique<engine::Engine>();
    engine_->setPrefs(store_.get());
    engine::installSceneLoader(*engine_, CONVOY_TEST_ASSETS);
    systems_ = game::installSystems(*engine_);
}

// The store is the first member, so it is destroyed last and outlives the engine that holds a
// plain pointer to it.
MenuHarness::~MenuHarness() {
    engine_->quit();
    engine_.reset();
    systems_.reset();
}

void MenuHarness::load(const std::string& scene) {
    std::string error;
    if (!engine_->loadSceneNow(scene, error)) throw std::runtime_error(error);
}

void MenuHarness::loadFixture(const std::string& name) {
    const std::filesystem::path fixtures = CONVOY_TEST_MENU_FIXTURES;
    const std::filesystem::path assets = CONVOY_TEST_ASSETS;
    // The builder stays with the engine after this function returns, so it captures by value. Only
    // the named scene comes from the fixtures; others still load from the real assets.
    engine_->setSceneBuilder([=](engine::Engine& e, const std::string& wanted, std::string& error) {
        const auto file = wanted == name ? fixtures / (name + ".json") : engine::sceneFilePath(assets, wanted);
        return engine::loadSceneFile(e, file, error);
    });
    load(name);
}

void MenuHarness::frame() { engine_->frame(kFrame); }

void MenuHarness::run(double seconds) {
    // Rounds up to whole frames; the small subtraction stops a rounding error in the division from
    // adding one.
    const auto frames = static_cast<long>(std::ceil(seconds / kFrame - 1e-9));
    for (long i = 0; i < frames; ++i) frame();
}

engine::GameObject& MenuHarness::at(const std::string& path) const {
    engine::GameObject* o = engine_->findPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

std::vector<std::string> MenuHarness::lines(engine::LogLevel atLeast) const {
    std::vector<std::string> out;
    for (const auto& l : engine_->log().lines())
        if (static_cast<int>(l.level) >= static_cast<int>(atLeast)) out.push_back(l.text);
    return out;
}

std::size_t MenuHarness::count(const std::string& fragment) const {
    const auto& all = engine_->log().lines();
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const engine::LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

} // namespace menutest
