// The frame: time keeping, fixed physics steps and the order of the phases.

#include <gmock/gmock.h>

#include "unit/engine/probe.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;

// Stands in for a physics engine: the totals serve the step-count test, and the journal entry lets
// the phase test see where a step falls among the callbacks.
struct CountingPhysics : engine::PhysicsHook {
    int steps = 0;
    double lastStep = 0;
    void step(double dt) override {
        ++steps;
        lastStep = dt;
        journal().push_back("physics.step");
    }
};

struct StepCase {
    double timeScale;
    double seconds;
    int framesPerSecond;
    int expectedSteps;
};

class PhysicsSteps : public EngineFixture, public ::testing::WithParamInterface<StepCase> {};

// The expected count is timeScale * seconds / 0.02. For example, scale 0.2 over 1 s gives 0.2 s of
// game time and 10 steps, whatever the frame rate.
TEST_P(PhysicsSteps, FixedStepsFollowGameTime) {
    const StepCase c = GetParam();
    Probe* p = spawn("Body");
    CountingPhysics physics;
    eng.setPhysics(&physics);
    eng.time().timeScale = c.timeScale;
    // The cast truncates, so seconds * framesPerSecond should be a whole number; it is in each
    // case listed below.
    frames(static_cast<int>(c.seconds * c.framesPerSecond), 1.0 / c.framesPerSecond);
    EXPECT_EQ(physics.steps, c.expectedSteps);
    EXPECT_EQ(p->fixedUpdates, c.expectedSteps);
    EXPECT_EQ(eng.time().fixedStepCount, static_cast<std::uint64_t>(c.expectedSteps));
    // Without a step lastStep keeps its initial 0, so its length can be checked only when steps
    // were expected.
    if (c.expectedSteps > 0) {
        EXPECT_DOUBLE_EQ(physics.lastStep, 0.02);
    }
    // The engine belongs to the fixture and outlives this local hook, so the pointer is taken back
    // before `physics` goes out of scope.
    eng.setPhysics(nullptr);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, PhysicsSteps,
                         ::testing::Values(StepCase{1.0, 1.0, 60, 50}, StepCase{0.2, 1.0, 60, 10},
                                           StepCase{0.0, 1.0, 60, 0}, StepCase{2.0, 1.0, 60, 100},
                                           StepCase{1.0, 1.0, 30, 50}, StepCase{0.2, 10.0, 60, 100},
                                           StepCase{1.0, 3.0, 50, 150}));

TEST(FrameCallbacks, OnlyOverriddenCallbacksAreVisitedAndTheRestStillRun) {
    EXPECT_FALSE(FixedOnly::staticClassInfo().overridesUpdate);
    EXPECT_TRUE(FixedOnly::staticClassInfo().overridesFixedUpdate);
    EXPECT_FALSE(FixedOnly::staticClassInfo().overridesLateUpdate);
    EXPECT_TRUE(FixedOnlyChild::staticClassInfo().overridesFixedUpdate); // inherited override
    // The override is private, and the flag is still set.
    EXPECT_TRUE(QuietLate::staticClassInfo().overridesLateUpdate);
    EXPECT_TRUE(Probe::staticClassInfo().overridesUpdate);

    engine::Engine eng;
    engine::GameObject* o = eng.createObject("Mixed");
    auto* fixed = o->addComponent<FixedOnly>();
    auto* child = o->addComponent<FixedOnlyChild>();
    auto* late = o->addComponent<QuietLate>();
    // Each 0.02 s frame holds exactly one fixed step, so fixed and late updates both end at 50.
    for (int i = 0; i < 50; ++i) eng.frame(0.02);
    EXPECT_EQ(fixed->fixedUpdates, 50);
    EXPECT_EQ(child->fixedUpdates, 50);
    EXPECT_EQ(late->lateUpdates, 50);
}

using FrameClock = EngineFixture;

TEST_F(FrameClock, GameTimeIsScaledAndRealTimeIsNot) {
    eng.time().timeScale = 0.25;
    frames(120); // two real seconds
    // 120 frames of 1/60 s are 2 s of real time; at scale 0.25 that is 0.5 s of game time.
    EXPECT_NEAR(eng.time().realTime, 2.0, 1e-9);
    EXPECT_NEAR(eng.time().time, 0.5, 1e-9);
    EXPECT_NEAR(eng.time().deltaTime, 0.25 / 60, 1e-12);
    EXPECT_NEAR(eng.time().unscaledDeltaTime, 1.0 / 60, 1e-12);
    EXPECT_EQ(eng.time().frameCount, 120u);
    eng.frame(-1); // a bad duration counts as none
    EXPECT_NEAR(eng.time().realTime, 2.0, 1e-9);
}

engine::Routine noteNextFrame(Probe* p) {
    co_await engine::nextFrame();
    p->note("Routine");
}

TEST_F(FrameClock, PhasesRunInFrameOrder) {
    Probe* p = spawn("P");
    CountingPhysics physics;
    eng.setPhysics(&physics);
    const std::pair<engine::FramePhase, const char*> phases[] = {
        {engine::FramePhase::Input, "hook.Input"},         {engine::FramePhase::AfterStart, "hook.AfterStart"},
        {engine::FramePhase::Tweens, "hook.Tweens"},       {engine::FramePhase::Animation, "hook.Animation"},
        {engine::FramePhase::Present, "hook.Present"},     {engine::FramePhase::EndOfFrame, "hook.EndOfFrame"},
    };
    std::vector<int> ids;
    for (auto& [phase, name] : phases)
        ids.push_back(eng.addPhaseHook(phase, [n = std::string(name)] { journal().push_back(n); }));
    // Probe does not journal FixedUpdate or LateUpdate by itself, so the hooks add those entries.
    p->onFixedUpdate = [](Probe& self) { self.note("FixedUpdate"); };
    p->onLateUpdate = [this](Probe& self) {
        self.note("LateUpdate");
        // Asking for destruction here shows that it is deferred: OnDisable and OnDestroy come only
        // after the Present hook.
        eng.destroy(&self.gameObject());
    };
    p->invoke("Ping", 0);
    p->startRoutine(noteNextFrame(p));
    // Drops the Awake and OnEnable entries that spawn() produced, leaving just the frame under
    // test.
    journal().clear();

    eng.frame(0.02); // exactly one physics step
    EXPECT_THAT(journal(), ElementsAre("hook.Input", "P.Start", "hook.AfterStart", "P.FixedUpdate", "physics.step",
                                       "P.Update", "P.Ping", "P.Routine", "hook.Tweens", "hook.Animation",
                                       "P.LateUpdate", "hook.Present", "P.OnDisable", "P.OnDestroy",
                                       "hook.EndOfFrame"));
    for (int id : ids) eng.removePhaseHook(id);
    journal().clear();
    eng.frame(0.02);
    // The probe is destroyed and the phase hooks are removed, yet physics still steps: it does not
    // depend on there being components.
    EXPECT_THAT(journal(), ElementsAre("physics.step"));
    eng.setPhysics(nullptr);
}

TEST_F(FrameClock, HookMayRemoveItselfWhileRunning) {
    int runs = 0;
    int id = 0;
    // `id` is captured by reference because its value is known only once addPhaseHook has
    // returned. Captured by value it would still be 0 inside the hook.
    id = eng.addPhaseHook(engine::FramePhase::Tweens, [&] {
        ++runs;
        eng.removePhaseHook(id);
    });
    frames(3);
    EXPECT_EQ(runs, 1);
}

TEST_F(FrameClock, BackKeyIsDownForOneFrame) {
    // The press is made between frames and seen throughout the next one; the frame after that
    // clears it.
    eng.input().pressBack();
    eng.frame(1.0 / 60);
    EXPECT_TRUE(eng.input().backKeyDown());
    eng.frame(1.0 / 60);
    EXPECT_FALSE(eng.input().backKeyDown());
}

} // namespace
} // namespace enginetest
