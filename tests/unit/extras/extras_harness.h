#pragma once

// A small game for the tests of this folder: an engine with the game's
// types registered, an in-memory save store, tweens, a download client and
// a settings file of the test's own in a scratch assets folder.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/store/pref_store.h"

namespace extrastest {

class Harness {
public:
    explicit Harness(const std::map<std::string, std::string>& settings = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Whole frames of 1/60 s (real time) until `seconds` more have passed.
    void run(double seconds);
    void frame();
    // Frames (with a short real pause between them, for downloads on the
    // worker) until `done` holds; false when it does not within 20 s.
    bool runUntil(const std::function<bool()>& done);

    // Adds a tree built off-world (Awake and OnEnable run now).
    engine::GameObject& adopt(std::shared_ptr<engine::GameObject> tree);

    std::size_t count(const std::string& fragment) const;          // log lines containing it
    std::vector<std::string> linesWith(const std::string& fragment) const;
    std::vector<std::string> warnings() const;

    engine::Engine& eng() const { return *engine_; }
    engine::PrefStore& store() const { return *store_; }
    const std::vector<std::string>& opened() const { return engine_->app().openedUrls(); }

    static constexpr double kFrame = 1.0 / 60.0;

private:
    std::filesystem::path assets_;
    std::unique_ptr<engine::PrefStore> store_;
    std::vector<std::shared_ptr<void>> systems_;
    std::unique_ptr<engine::Engine> engine_; // goes before the systems it uses
};

} // namespace extrastest
