// Routines: coroutines on a component that wait for time, a frame or an operation.

#include <gmock/gmock.h>

#include <memory>
#include <stdexcept>

#include "unit/engine/probe.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Routine bodies take what they use by value or pointer: the coroutine frame
// keeps them, and the test outlives every routine it starts.
engine::Routine waitThenRecord(bool realTime, double seconds, std::uint64_t* firedAtFrame) {
    // Both branches resume at the line that stores the frame count, so the output holds the frame
    // in which the wait ended. It stays at the caller's 0 if the wait never ends.
    if (realTime) co_await engine::waitRealSeconds(seconds);
    else co_await engine::waitSeconds(seconds);
    *firedAtFrame = engine::time().frameCount;
}

// Records before it waits, so the first entry is the frame of the start itself. After the last
// entry it still waits once more: with 3 steps it records three frames and ends in the fourth.
engine::Routine recordFrames(std::vector<std::uint64_t>* frames, int steps) {
    for (int i = 0; i < steps; ++i) {
        frames->push_back(engine::time().frameCount);
        co_await engine::nextFrame();
    }
}

// Has no end of its own, so a missing note shows that something stopped it. The note comes before
// the wait: starting the routine leaves one note at once, and each resumption adds one.
engine::Routine forever(Probe* p, std::string tag) {
    for (;;) {
        p->note(tag);
        co_await engine::nextFrame();
    }
}

// The routine holds a share of the operation and hands it to the wait. A null operation is allowed
// and counts as nothing to wait for.
engine::Routine awaitOperation(Probe* p, std::shared_ptr<const engine::PendingOperation> op) {
    co_await engine::waitFor(std::move(op));
    p->note("loaded");
}

using Routines = EngineFixture;

TEST_F(Routines, GameTimeWaitFollowsTheTimeScaleAndRealTimeWaitDoesNot) {
    Probe* p = spawn("R");
    eng.time().timeScale = 0.2;
    std::uint64_t gameAt = 0, realAt = 0;
    p->startRoutine(waitThenRecord(false, 1.0, &gameAt), "game");
    p->startRoutine(waitThenRecord(true, 1.0, &realAt), "real");
    // 400 frames leave room for both waits. A real second is 60 frames; at a scale of 0.2 each
    // frame adds a fifth as much game time, so a game second takes 60 / 0.2 = 300.
    frames(400);
    EXPECT_EQ(realAt, 60u);  // 1 s of frames
    EXPECT_EQ(gameAt, 300u); // 1 s of game time at a fifth of the speed
    // A routine that ran to its end must leave the count as well, not just go quiet.
    EXPECT_EQ(eng.stats().runningRoutines, 0u);
}

TEST_F(Routines, NextFrameResumesOncePerFrameStartingWithTheFrameAfterTheCall) {
    Probe* p = spawn("R");
    std::vector<std::uint64_t> outside, inside;
    // Started before the first frame, so its first entry is frame 0.
    p->startRoutine(recordFrames(&outside, 3));
    p->onUpdate = [&](Probe& self) {
        // The second update falls in frame 2. The entries 2, 3, 4 show that a routine started
        // inside a frame is not resumed again in that same frame, which would give 2, 2, 3.
        if (self.updates == 2) self.startRoutine(recordFrames(&inside, 3));
    };
    frames(6);
    EXPECT_THAT(outside, ElementsAre(0u, 1u, 2u));
    EXPECT_THAT(inside, ElementsAre(2u, 3u, 4u));
}

TEST_F(Routines, WaitForOperationResumesWhenItIsDone) {
    Probe* p = spawn("R");
    auto op = std::make_shared<ManualOperation>();
    p->startRoutine(awaitOperation(p, op));
    p->startRoutine(awaitOperation(p, nullptr)); // nothing to wait for: resumes at the next processing
    frames(5);
    // The one note is from the routine with the null operation; the other is still held back by
    // the unfinished one.
    EXPECT_EQ(journalOf(".loaded").size(), 1u);
    // The flag is polled by the engine, so one more frame is enough for the second note.
    op->done = true;
    frames(1);
    EXPECT_EQ(journalOf(".loaded").size(), 2u);
}

TEST_F(Routines, StopByNameStopsEveryRoutineOfThatNameOnly) {
    Probe* p = spawn("R");
    p->startRoutine(forever(p, "a"), "a");
    p->startRoutine(forever(p, "a"), "a");
    p->startRoutine(forever(p, "b"), "b");
    frames(1);
    p->stopRoutine("a");
    // Drops the notes from the start and the first frame, so what follows can only come from
    // routines that outlived the stop.
    journal().clear();
    frames(2);
    EXPECT_THAT(journalOf(".a"), IsEmpty());
    EXPECT_EQ(journalOf(".b").size(), 2u);
}

TEST_F(Routines, StopByHandleStopsThatOneRoutine) {
    Probe* p = spawn("R");
    // Both routines carry the same name on purpose: if the handle were resolved through the name,
    // the second would stop too.
    engine::RoutineHandle first = p->startRoutine(forever(p, "x"), "same");
    engine::RoutineHandle second = p->startRoutine(forever(p, "y"), "same");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    p->stopRoutine(first);
    journal().clear();
    frames(2);
    EXPECT_THAT(journalOf(".x"), IsEmpty());
    EXPECT_EQ(journalOf(".y").size(), 2u);
}

TEST_F(Routines, RoutineByRegisteredNameRunsAndStopsByThatName) {
    Probe* p = spawn("R");
    ASSERT_TRUE(p->startRoutine("Blink"));
    // The start gives Blink1 and this frame gives Blink2. The three frames after the stop must add
    // nothing.
    frames(1);
    p->stopRoutine("Blink");
    frames(3);
    std::vector<std::string> blinks;
    for (const auto& e : journal())
        if (e.find(".Blink") != std::string::npos) blinks.push_back(e);
    EXPECT_THAT(blinks, ElementsAre("R.Blink1", "R.Blink2"));

    // An unknown name yields a handle that tests false and an error that names the class and the
    // routine; it does not throw.
    EXPECT_FALSE(p->startRoutine("Wink"));
    EXPECT_TRUE(logged(engine::LogLevel::Error, "Probe.Wink"));
}

TEST_F(Routines, RoutinesStopWithTheirObjectsDeactivationAndDestruction) {
    Probe* a = spawn("A");
    // The child has no deactivation of its own. Its routine must stop because the parent's
    // deactivation reaches it through the hierarchy.
    Probe* kid = spawn("Kid", true, &a->gameObject());
    Probe* b = spawn("B");
    a->startRoutine(forever(a, "tick"));
    kid->startRoutine(forever(kid, "tick"));
    b->startRoutine(forever(b, "tick"));
    a->gameObject().setActive(false);
    eng.destroy(&b->gameObject());
    // Cleared before the frame runs: the routine on the object awaiting destruction must not tick
    // even in that last frame.
    journal().clear();
    frames(1);
    a->gameObject().setActive(true); // stopped routines do not come back
    frames(2);
    EXPECT_THAT(journalOf(".tick"), IsEmpty());
    EXPECT_EQ(eng.stats().runningRoutines, 0u);
}

TEST_F(Routines, RoutineOnAnInactiveObjectIsRefused) {
    // The second argument spawns the object inactive. The refusal shows as a false handle plus a
    // warning, and the body never gets as far as its first note.
    Probe* p = spawn("Off", false);
    EXPECT_FALSE(p->startRoutine(forever(p, "tick")));
    EXPECT_TRUE(logged(engine::LogLevel::Warning, "not started"));
    frames(2);
    EXPECT_THAT(journalOf(".tick"), IsEmpty());
}

// Stopping does not cut a running step short: the code after the deactivation runs on to the next
// wait, and that wait is never resumed.
engine::Routine deactivateSelf(Probe* p) {
    co_await engine::nextFrame();
    p->gameObject().setActive(false);
    p->note("rest of the step");
    co_await engine::nextFrame();
    p->note("never");
}

// The note after the destroy call is valid because the object lives until the end of the frame.
// Only the wait that follows is never resumed.
engine::Routine destroySelf(Probe* p, engine::Engine* e) {
    co_await engine::nextFrame();
    e->destroy(&p->gameObject());
    p->note("rest of the step");
    co_await engine::nextFrame();
    p->note("never");
}

// Stops itself during its first step, while the call that started it is still under way. The
// successor is started after the stop and must not be caught by it.
engine::Routine stopSelfAndStartAnother(Probe* p) {
    p->stopAllRoutines();
    p->startRoutine(forever(p, "successor"), "successor");
    co_await engine::nextFrame();
    p->note("never");
}

// Waits one frame first, so the exception is thrown while the engine resumes the routine and not
// inside the call that starts it.
engine::Routine failing(Probe* p) {
    co_await engine::nextFrame();
    p->note("before the error");
    throw std::runtime_error("wheel came off");
}

// Run under the sanitizer build: routines that pull the floor from under themselves.
TEST_F(Routines, RoutineThatDeactivatesOrDestroysItsOwnObjectFinishesItsStepAndStops) {
    Probe* a = spawn("A");
    Probe* b = spawn("B");
    a->startRoutine(deactivateSelf(a));
    b->startRoutine(destroySelf(b, &eng));
    // The first frame resumes both routines for their last step; the others would show a wrong
    // second resumption.
    frames(4);
    EXPECT_THAT(journalOf(".rest of the step"), ElementsAre("A.rest of the step", "B.rest of the step"));
    EXPECT_THAT(journalOf(".never"), IsEmpty());
    EXPECT_EQ(eng.find("B"), nullptr);
    EXPECT_EQ(eng.stats().runningRoutines, 0u);
}

TEST_F(Routines, RoutineThatStopsItselfAndStartsAnother) {
    Probe* p = spawn("S");
    p->startRoutine(stopSelfAndStartAnother(p), "first");
    frames(2);
    EXPECT_THAT(journalOf(".never"), IsEmpty());
    // One note at the start and two from the two frames make three. A successor caught by the stop
    // would leave one.
    EXPECT_EQ(journalOf(".successor").size(), 3u); // at start, then once per frame
}

TEST_F(Routines, RoutineThatThrowsIsLoggedAndStopped) {
    Probe* p = spawn("F");
    p->startRoutine(failing(p));
    // The exception must not escape from the frame loop: the remaining frames run and the routine
    // is no longer counted.
    frames(3);
    EXPECT_THAT(journalOf(".before the error"), ElementsAre("F.before the error"));
    EXPECT_TRUE(logged(engine::LogLevel::Error, "wheel came off"));
    EXPECT_EQ(eng.stats().runningRoutines, 0u);
}

} // namespace
} // namespace enginetest
