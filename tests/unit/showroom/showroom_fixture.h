#pragma once

// An engine with the whole game registered, an in-memory save store, and
// frames in fixed steps. Scenes come from the source tree's assets; a test
// may stand in its own files for some scenes (a mission scene that is only
// what the test needs).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/store/pref_store.h"

namespace showroom {

inline constexpr double kFrame = 1.0 / 60.0;

class Game : public ::testing::Test {
protected:
    Game();
    ~Game() override;

    // Loads a scene at once; fails the test on an error.
    void start(const std::string& scene);
    // Loads scene `name` from `json` instead of the assets whenever it is asked for.
    void standIn(const std::string& name, const std::string& json);
    void run(double seconds);
    void frames(int n);

    engine::GameObject& at(const std::string& path);
    // Presses the one pressable button under `root` bound to `method` (with `arg`).
    void click(const std::string& method, std::optional<int> arg = std::nullopt);
    // Lines of the log that equal `text` / contain `fragment`.
    std::size_t lines(const std::string& text) const;
    std::size_t linesWith(const std::string& fragment) const;
    int pref(const std::string& key, int fallback = -12345) const { return store->getInt(key, fallback); }
    void setPref(const std::string& key, int value) { store->setInt(key, value); }

    std::filesystem::path assets;
    std::filesystem::path scratch;
    std::unique_ptr<engine::PrefStore> store;
    std::unique_ptr<engine::Engine> eng;
    std::shared_ptr<void> systems;

private:
    std::map<std::string, std::filesystem::path> standIns_;
};

} // namespace showroom
