/*
 * Loads the GamePlay scene into an engine and lets tests play it by running frames, pressing
 * buttons and looking up objects. The constructor only registers types and opens the save store;
 * start writes the chosen level and vehicle there, then creates the engine, installs the loader
 * and systems and loads the scene. The other methods, apart from prefs, use that engine, so start
 * has to come first. The timed helpers all advance through frame.
 */
#include "mission_fixture.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "cutscenes/register.h"
#include "game/game.h"
#include "gameplay/play_ui.h"
#include "gameplay/register.h"
#include "platform/engine/reflection.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui.h"
#include "platform/vehicle/vehicle.h"

#ifndef CONVOY_SOURCE_DIR
#define CONVOY_SOURCE_DIR "."
#endif

namespace gameplaytest {

void registerAll() {
    // The static's initialiser runs once per process, however many missions are built.
    static const bool done = [] {
        game::registerTypes();
        vehicle::registerTypes();
        gameplay::registerTypes();
        cutscenes::registerTypes();
        return true;
    }();
    (void)done;
}

std::string assetsRoot() {
    const char* src = std::getenv("CONVOY_SOURCE_DIR");
    // A non-empty environment variable wins over the built-in path: /src gives /src/assets. With
    // neither set, the path is ./assets, relative to the working directory.
    return std::string(src && *src ? src : CONVOY_SOURCE_DIR) + "/assets";
}

Mission::Mission() : store_(engine::PrefStore::openInMemory()) { registerAll(); }

Mission::~Mission() {
    // The engine is null if start was never called. The explicit resets free it before the
    // systems, where the members' own order would release the systems first.
    if (engine_) engine_->quit();
    engine_.reset();
    systems_.reset();
}

bool Mission::start(int level, int vehicle, std::string* error) {
    store_->setInt("LevelSelected", level);
    store_->setInt("SelectedTruck", vehicle);
    engine_ = std::make_unique<engine::Engine>();
    // A fixed seed makes the engine's random draws repeat from run to run.
    engine_->random().seed(20261223);
    engine_->setPrefs(store_.get());
    engine::installSceneLoader(*engine_, assetsRoot());
    systems_ = game::installSystems(*engine_);
    std::string why;
    const bool ok = engine_->loadSceneNow("GamePlay", why);
    if (!ok) {
        if (error) *error = why;
        // The failure is recorded here as well, so the test fails even if the caller ignores the
        // result.
        ADD_FAILURE() << why;
    }
    return ok;
}

void Mission::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

void Mission::seconds(double s) { frames(static_cast<int>(std::ceil(s / kFrame - 1e-9))); }

bool Mission::until(const std::function<bool()>& done, double maxSeconds) {
    const int limit = static_cast<int>(std::ceil(maxSeconds / kFrame));
    // The condition is checked before each frame and once after the last, so one that already
    // holds runs no frame. A limit of 480 allows 481 frames.
    for (int i = 0; i <= limit; ++i) {
        if (done()) return true;
        frame();
    }
    return done();
}

bool Mission::untilObjective(double maxSeconds) {
    // The level's story plays first; press its skip button as soon as it shows,
    // as a player in a hurry does.
    return until(
        [this] {
            PlayUI* p = PlayUI::instance(*engine_);
            if (p && p->objectivePanel && p->objectivePanel->activeInHierarchy()) return true;
            engine::Button* skip = nullptr;
            engine_->forEachObject([&](engine::GameObject& o) {
                if (auto* b = o.getComponent<engine::Button>())
                    if (!skip && b->boundTo("OnClickSkipButton") && b->canBePressed()) skip = b;
            }, false);
            // Pressed only after the walk, so the button's handler cannot change the objects while
            // they are being visited.
            if (skip) skip->press();
            return false;
        },
        maxSeconds);
}

PlayUI& Mission::ui() {
    PlayUI* p = PlayUI::instance(*engine_);
    if (!p) p = engine_->findObjectOfType<PlayUI>(true);
    EXPECT_NE(p, nullptr);
    return *p;
}

engine::GameObject* Mission::object(const std::string& path) const { return engine_->findPath(path); }

engine::GameObject& Mission::must(const std::string& path) const {
    engine::GameObject* o = engine_->findPath(path);
    // Throwing ends the test with the path in its message, where object() would hand back null.
    if (!o) throw std::runtime_error("no object " + path + " in the mission scene");
    return *o;
}

bool Mission::press(const std::string& method, int arg) {
    engine::Button* found = nullptr;
    int count = 0;
    // A negative arg stands for a binding without an argument, so a button bound to a negative
    // number cannot be asked for.
    const engine::Json a = arg >= 0 ? engine::Json(arg) : engine::Json(nullptr);
    engine_->forEachObject([&](engine::GameObject& o) {
        for (auto& c : o.components())
            if (auto* b = dynamic_cast<engine::Button*>(c.get()))
                if (b->boundTo(method, a) && b->canBePressed()) {
                    found = b;
                    ++count;
                }
    });
    // Both none and several count as failures, since pressing just one of two matches would hide
    // an ambiguous scene.
    if (count != 1) {
        ADD_FAILURE() << count << " pressable buttons call " << method;
        return false;
    }
    found->press();
    return true;
}

float Mission::exposure() { return engine_->resources().skybox()->getFloat("_Exposure"); }

} // namespace gameplaytest
