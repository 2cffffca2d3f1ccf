// Delayed calls: a method of a component by name, after a delay in game time.

#include <gmock/gmock.h>

#include "unit/engine/probe.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DelayedCalls : public EngineFixture {
protected:
    // The journal's method calls only (no lifecycle callbacks).
    static std::vector<std::string> calls() {
        // Filtering keeps the journal's order across objects, so the tests can check how calls of
        // different probes interleave.
        std::vector<std::string> out;
        for (const auto& e : journal())
            if (e.ends_with(".Ping") || e.ends_with(".Pong") || e.ends_with(".Tick")) out.push_back(e);
        return out;
    }
};

TEST_F(DelayedCalls, DelayZeroRunsAtTheNextProcessingAndNeverInsideTheCallThatScheduledIt) {
    Probe* a = spawn("A");
    std::vector<std::string> seenAfterScheduling;
    // Only the first Update schedules from here, so everything after the first Ping comes from
    // onPing.
    a->onUpdate = [&](Probe& p) {
        if (p.updates != 1) return;
        p.invoke("Ping", 0);
        // The last entry is still A.Update, which shows that invoke() ran nothing on the spot.
        seenAfterScheduling.push_back(journal().back());
    };
    a->onPing = [&](Probe& p) {
        p.invoke("Pong", 0);
        p.invoke("Ping", 0); // a call that re-schedules itself runs once per processing, not in a loop
        seenAfterScheduling.push_back(journal().back());
    };
    frames(1);
    EXPECT_THAT(seenAfterScheduling, ElementsAre("A.Update", "A.Ping"));
    EXPECT_THAT(calls(), ElementsAre("A.Ping")); // same frame, in the delayed-call phase after Update
    frames(1);
    // Pong was scheduled before Ping inside onPing, so it runs first in the second frame.
    EXPECT_THAT(calls(), ElementsAre("A.Ping", "A.Pong", "A.Ping"));
}

TEST_F(DelayedCalls, DelayZeroStillRunsWhenTimeIsFrozen) {
    Probe* a = spawn("A");
    eng.time().timeScale = 0;
    // Zero delay is due at once, even though the frames add no game time.
    a->invoke("Ping", 0);
    a->invoke("Pong", 0.5); // game time does not move: never due
    frames(10);
    EXPECT_THAT(calls(), ElementsAre("A.Ping"));
}

TEST_F(DelayedCalls, CallsDueInOneFrameRunInDueOrderWithTiesInSchedulingOrder) {
    Probe* a = spawn("A");
    Probe* b = spawn("B");
    Probe* c = spawn("C");
    a->invoke("Ping", 0.5);
    b->invoke("Ping", 0.2);
    c->invoke("Ping", 0.5);
    a->invoke("Pong", 0.2);
    b->invoke("Tick", 0.9);
    // One long frame makes all five due together: 0.2 (B.Ping, then A.Pong), 0.5 (A.Ping, then
    // C.Ping) and 0.9 (B.Tick).
    frames(1, 1.0);
    EXPECT_THAT(calls(), ElementsAre("B.Ping", "A.Pong", "A.Ping", "C.Ping", "B.Tick"));
}

TEST_F(DelayedCalls, DelayIsCountedInGameTime) {
    Probe* a = spawn("A");
    eng.time().timeScale = 0.5;
    a->invoke("Ping", 1.0);
    frames(19, 0.1); // 0.95 s of game time
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_TRUE(a->isInvoking("Ping"));
    // The twentieth frame brings game time to 20 * 0.1 * 0.5 = 1.0 s, exactly the delay.
    frames(1, 0.1);
    EXPECT_THAT(calls(), ElementsAre("A.Ping"));
    EXPECT_FALSE(a->isInvoking("Ping"));
}

TEST_F(DelayedCalls, RepeatingCallRunsOnItsPeriodUntilCancelled) {
    Probe* a = spawn("A");
    a->invokeRepeating("Tick", 0.1, 0.25);
    frames(20, 0.05); // due at 0.1, 0.35, 0.6, 0.85
    EXPECT_EQ(calls().size(), 4u);
    EXPECT_TRUE(a->isInvoking("Tick"));
    a->cancelInvoke("Tick");
    EXPECT_FALSE(a->isInvoking("Tick"));
    // Left alone, the call would have come due again at 1.1, 1.35, 1.6 and 1.85, so a count that
    // stays at 4 proves the cancel.
    frames(20, 0.05);
    EXPECT_EQ(calls().size(), 4u);
}

TEST_F(DelayedCalls, CancelByNameLeavesOtherMethodsAndCancelAllStopsEverything) {
    Probe* a = spawn("A");
    a->invoke("Ping", 0.1);
    a->invoke("Pong", 0.1);
    a->invokeRepeating("Tick", 0.1, 0.1);
    a->cancelInvoke("Ping");
    // All three were due at 0.1 s; only the cancelled Ping is missing.
    frames(1, 0.1);
    EXPECT_THAT(calls(), ElementsAre("A.Pong", "A.Tick"));
    a->cancelInvoke();
    frames(5, 0.1);
    EXPECT_THAT(calls(), ElementsAre("A.Pong", "A.Tick"));
}

TEST_F(DelayedCalls, RepeatingCallCanCancelItselfFromInside) {
    Probe* a = spawn("A");
    a->onPing = [](Probe& p) { p.cancelInvoke("Ping"); };
    // The first run is due in the first frame. The nine frames after it would each bring another
    // if the cancel inside the call did not hold.
    a->invokeRepeating("Ping", 0, 0.1);
    frames(10, 0.1);
    EXPECT_THAT(calls(), ElementsAre("A.Ping"));
}

TEST_F(DelayedCalls, DeactivationDropsPendingCallsForGood) {
    Probe* a = spawn("A");
    Probe* kid = spawn("Kid", true, &a->gameObject());
    a->invoke("Ping", 0.2);
    a->invokeRepeating("Tick", 0.1, 0.1);
    kid->invoke("Pong", 0.2);
    // 0.05 s is short of the earliest due time, so all three calls are still pending when the
    // object goes inactive.
    frames(1, 0.05);
    a->gameObject().setActive(false);
    EXPECT_FALSE(a->isInvoking("Ping"));
    // The kid itself was not switched off; becoming inactive through its parent is enough to lose
    // the call.
    EXPECT_FALSE(kid->isInvoking("Pong"));
    a->gameObject().setActive(true);
    // A full second passes after reactivation, so calls that had merely been paused would show up
    // here.
    frames(10, 0.1);
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(DelayedCalls, CallThatDeactivatesItsObjectDropsTheRestOfThatObjectsBatch) {
    Probe* a = spawn("A");
    Probe* b = spawn("B");
    a->onPing = [](Probe& p) { p.gameObject().setActive(false); };
    a->invoke("Ping", 0.1);
    a->invoke("Pong", 0.1);
    b->invoke("Pong", 0.1);
    // All three calls are due in this frame. A.Ping removes A.Pong, which is next in line, while
    // B's call is untouched.
    frames(1, 0.1);
    EXPECT_THAT(calls(), ElementsAre("A.Ping", "B.Pong"));
}

TEST_F(DelayedCalls, DestroyDropsPendingCalls) {
    Probe* a = spawn("A");
    Probe* b = spawn("B");
    a->invoke("Ping", 0.1);
    a->invokeRepeating("Tick", 0, 0.1);
    b->invoke("Ping", 0.1);
    // Destroying the object and destroying only the component are separate paths, and both have to
    // clear the queue, including a repeating call.
    eng.destroy(&a->gameObject()); // pending destroy: its calls due this frame no longer run
    eng.destroy(b);                // the component alone
    frames(5, 0.1);
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_EQ(eng.stats().pendingDelayedCalls, 0u);
}

TEST_F(DelayedCalls, UnknownMethodOrOneThatNeedsAnArgumentIsALoggedErrorNotACrash) {
    Probe* a = spawn("A");
    a->invoke("Vanish", 0);
    a->invokeRepeating("SetCount", 0, 1);
    // The errors are logged while scheduling, before a frame has run, and nothing enters the
    // queue.
    EXPECT_TRUE(logged(engine::LogLevel::Error, "Probe.Vanish"));
    EXPECT_TRUE(logged(engine::LogLevel::Error, "Probe.SetCount"));
    EXPECT_FALSE(a->isInvoking("Vanish"));
    frames(3);
    // SetCount exists but takes an int, so it is refused by name just like a missing method; count
    // keeps its default.
    EXPECT_EQ(a->count, 0);
    EXPECT_EQ(eng.stats().pendingDelayedCalls, 0u);
}

} // namespace
} // namespace enginetest
