#pragma once

// One game on the real assets: the engine with every game type registered,
// the scene loader, the game's systems (tweens, simulated ads) and an
// in-memory save store.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/store/pref_store.h"

namespace menutest {

class MenuHarness {
public:
    MenuHarness();
    ~MenuHarness();

    // Loads a scene of assets/scenes now (Awake runs; Start on the next frame).
    void load(const std::string& scene);
    // Loads a test copy of a menu without an ad manager (…NoAds).
    void loadFixture(const std::string& name);
    // Runs whole frames of 1/60 s until `seconds` more have passed.
    void run(double seconds);
    void frame();

    engine::GameObject& at(const std::string& path) const;
    template <class T> T& first() const {
        T* t = eng().findObjectOfType<T>();
        if (!t) throw std::runtime_error("no live component of the asked class");
        return *t;
    }

    // Log lines at `level` or above, and lines containing `fragment`.
    std::vector<std::string> lines(engine::LogLevel atLeast) const;
    std::size_t count(const std::string& fragment) const;

    engine::Engine& eng() const { return *engine_; }
    engine::PrefStore& store() const { return *store_; }

    static constexpr double kFrame = 1.0 / 60.0;

private:
    std::unique_ptr<engine::PrefStore> store_;
    std::shared_ptr<void> systems_;
    std::unique_ptr<engine::Engine> engine_; // goes before the systems it uses
};

} // namespace menutest
