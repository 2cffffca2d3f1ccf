#pragma once

// Small components for the engine tests. Probe writes every callback it gets
// to a shared journal as "<object>.<callback>" and runs an optional hook per
// callback, so a test can script behaviour (deactivate itself in Update,
// schedule a call from Awake, ...) without a new class each time.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

namespace enginetest {

std::vector<std::string>& journal();
// The journal entries that end in `suffix` (".Update", ".Ping"), in order.
std::vector<std::string> journalOf(const std::string& suffix);

class Probe : public engine::Component {
    CONVOY_COMPONENT(Probe)

public:
    using Hook = std::function<void(Probe&)>;

    Probe();
    ~Probe() override;

    Hook onAwake, onEnable, onStart, onUpdate, onFixedUpdate, onLateUpdate, onDisable, onDestroy, onPing;
    void clearHooks();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // Reached by name (delayed calls, scripts).
    void Ping();
    void Pong();
    void Tick();
    void SetCount(int v) { count = v; note("SetCount(" + std::to_string(v) + ")"); }
    void SetSpeed(float v) { speed = v; note("SetSpeed"); }
    void SetLabel(const std::string& v) { label = v; note("SetLabel(" + v + ")"); }
    engine::Routine Blink(); // by name: notes "Blink<n>" every frame, three times

    // Configured fields
    int count = 0;
    float speed = 1.5f;
    double precise = 0;
    bool flag = false;
    std::string label = "none";
    engine::Vec3 offset{};
    engine::Color tint{};
    std::vector<int> steps;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Probe> partner;
    // State field
    int hits = 0;

    int updates = 0;
    int fixedUpdates = 0;
    void note(const std::string& what);

    // Every Probe alive, so a fixture can drop hooks before the engine goes.
    static std::vector<Probe*>& alive();
};

// A Probe subclass, for lookups by base class.
class SubProbe : public Probe {
    CONVOY_COMPONENT(SubProbe)
};

// Components that override only some per-frame callbacks; the frame loop
// visits a class only for the callbacks it has.
class FixedOnly : public engine::Component {
    CONVOY_COMPONENT(FixedOnly)

public:
    void FixedUpdate() override { ++fixedUpdates; }
    int fixedUpdates = 0;
};

class QuietLate : public engine::Component {
    CONVOY_COMPONENT(QuietLate)

public:
    int lateUpdates = 0;

private:
    void LateUpdate() override { ++lateUpdates; } // private: cannot be checked, so always called
};

class FixedOnlyChild : public FixedOnly {
    CONVOY_COMPONENT(FixedOnlyChild)
};

// A component that keeps one live instance through engine::SingleLive.
class Keeper : public engine::Component {
    CONVOY_COMPONENT(Keeper)

public:
    void Awake() override;
    bool claimed = false;
    int serial = 0;
};

// An operation that a test finishes by hand.
struct ManualOperation : engine::PendingOperation {
    bool done = false;
    bool isDone() const override { return done; }
};

// Fixture: one engine per test, a clean journal, and frame helpers.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() { journal().clear(); }
    void TearDown() override;

    // A new object with a Probe (created inactive when `active` is false).
    Probe* spawn(const std::string& name, bool active = true, engine::GameObject* parent = nullptr);
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) eng.frame(dt);
    }
    bool logged(engine::LogLevel level, const std::string& fragment) const;

    engine::Engine eng;
};

} // namespace enginetest
