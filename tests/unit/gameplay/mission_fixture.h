#pragma once

// The real mission scene (assets/scenes/GamePlay.json) in a headless engine
// with the game's systems and an in-memory save store, for tests that play
// parts of a mission frame by frame.

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/store/pref_store.h"

class PlayUI;

namespace gameplaytest {

inline constexpr double kFrame = 1.0 / 60.0;

// Registers every component class the scene uses (once).
void registerAll();
// The source tree's assets folder.
std::string assetsRoot();

class Mission {
public:
    // Loads GamePlay with "LevelSelected" = level and "SelectedTruck" = vehicle
    // (and any other keys set through prefs() before start()).
    Mission();
    ~Mission();
    Mission(const Mission&) = delete;
    Mission& operator=(const Mission&) = delete;

    engine::PrefStore& prefs() { return *store_; }
    // Starts the scene; returns false (with the loader's message in `error`) when it does not load.
    bool start(int level, int vehicle, std::string* error = nullptr);
    engine::Engine& engine() { return *engine_; }

    void frame() { engine_->frame(kFrame); }
    void frames(int n);
    void seconds(double s); // whole frames covering s seconds of real time
    // Runs frames until `done` holds; false after `maxSeconds` of real time.
    bool until(const std::function<bool()>& done, double maxSeconds);
    // Runs until the objective panel shows after the cut-scene's hand-over.
    bool untilObjective(double maxSeconds = 8);

    PlayUI& ui();
    engine::GameObject* object(const std::string& path) const; // inactive included; null when absent
    engine::GameObject& must(const std::string& path) const;   // fails the test when absent
    // Presses the one pressable button bound to `method` (with an int argument when arg >= 0).
    bool press(const std::string& method, int arg = -1);
    float exposure();

private:
    std::unique_ptr<engine::PrefStore> store_;
    std::unique_ptr<engine::Engine> engine_;
    std::shared_ptr<void> systems_;
};

} // namespace gameplaytest
