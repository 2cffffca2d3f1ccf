// Decorative motions chosen per scene object: the pulse, rock and spins, the
// two blink chains, unknown choices, and pausing or stopping a subtree.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "screens/action_manager.h"
#include "screens/tween_actions.h"
#include "tween_clock.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using tween::Ease;
using tweentest::expectRotation;
using tweentest::expectVec;
using tweentest::kDt;

// Adds helpers for decorated objects to the shared tween clock. Blinking is judged by scale alone:
// zero is hidden and one is shown.
class ActionManagers : public tweentest::TweenClock {
protected:
    // The action starts on the object's first frame, so a test can still set the pose after this
    // call and have the motion begin from it.
    GameObject* withAction(const std::string& name, GlideActionType type, GameObject* parent = nullptr) {
        GameObject* o = make(name, parent);
        o->addComponent<ActionManager>()->actionType = type;
        return o;
    }

    struct Toggle {
        double at; // seconds after the first frame
        bool shown;
    };
    // Runs `seconds` and notes every change between shown and hidden, which
    // must always be a clean (1, 1, 1) or (0, 0, 0).
    std::vector<Toggle> watch(const GameObject& o, double t0, double seconds) {
        // The state at the start is not an entry; the first entry is the first change away from
        // it. Times count from t0, not from the start of the watch.
        std::vector<Toggle> out;
        bool shown = !actions::isHidden(o);
        const double end = now() + seconds;
        // The small margin keeps rounding in the summed time from adding a frame.
        while (now() < end - 1e-9) {
            frames(1);
            const Vec3& s = o.transform().localScale();
            EXPECT_TRUE(s == (Vec3{0, 0, 0}) || s == (Vec3{1, 1, 1})) << "at " << now();
            const bool nowShown = !actions::isHidden(o);
            if (nowShown != shown) out.push_back({now() - t0, nowShown});
            shown = nowShown;
        }
        return out;
    }
    // A step of `seconds` ends on the first frame at or after it.
    static void expectStep(double from, double to, double seconds) {
        EXPECT_GE(to - from, seconds - 1e-9) << "step from " << from;
        EXPECT_LE(to - from, seconds + kDt + 1e-9) << "step from " << from;
    }
};

TEST_F(ActionManagers, AChoiceOutsideTheListNeverMovesTheObject) {
    for (int raw : {9, -1, 100}) {
        SCOPED_TRACE(raw);
        GameObject* o = withAction("Sign", static_cast<GlideActionType>(raw));
        // A pose away from the defaults makes a reset as visible as a movement.
        o->transform().setLocalPosition({1, 2, 3});
        o->transform().setLocalEulerAngles({0, 0, 30});
        frames(1);
        runFor(3.0);
        EXPECT_EQ(tw->count(*o), 0u);
        EXPECT_EQ(o->transform().localPosition(), (Vec3{1, 2, 3}));
        EXPECT_EQ(o->transform().localScale(), (Vec3{1, 1, 1}));
        expectRotation(o->transform().localRotation(), {0, 0, 30});
        eng.destroy(o);
        frames(1);
    }
}

TEST_F(ActionManagers, ScalePulsesToOnePointOneFlatAndBack) {
    GameObject* o = withAction("PlayButton", GlideActionType::SCALE);
    frames(1); // its first frame starts the pulse
    runFor(0.25);
    // A leg lasts 0.5 s, so this is its midpoint. The target is (1.1, 1.1, 0), so x and y gain 0.1
    // times the eased fraction while z loses all of it.
    const float f = tween::evaluate(Ease::EaseInBounce, 0.5f);
    expectVec(o->transform().localScale(), {1 + 0.1f * f, 1 + 0.1f * f, 1 - f});
    runFor(0.25);
    expectVec(o->transform().localScale(), {1.1f, 1.1f, 0});
    runFor(0.5);
    expectVec(o->transform().localScale(), {1, 1, 1});
    // At 1.5 s the pulse is out again, which shows that it repeats after coming back.
    runFor(0.5);
    expectVec(o->transform().localScale(), {1.1f, 1.1f, 0});
}

TEST_F(ActionManagers, RockAndSpinsTurnByTheirAmountEachRun) {
    struct Sample {
        double runs; // in runs of the action's period
        Vec3 euler;
    };
    struct Case {
        GlideActionType type;
        double period;
        Vec3 start;
        std::vector<Sample> samples;
    };
    // The spins add a full turn per run, so from 30 degrees a quarter run gives 120. ROTATE
    // instead turns by -90 and then back: 30, -15, -60, -15, 30. The quarter-run samples also tell
    // the direction of the two y spins, since half a turn looks the same both ways.
    const std::vector<Case> cases = {
        {GlideActionType::ROTATE3602D, 1.0, {0, 0, 30},
         {{0.25, {0, 0, 120}}, {0.5, {0, 0, 210}}, {1.0, {0, 0, 30}}, {1.25, {0, 0, 120}}}},
        {GlideActionType::ROTATE, 0.6, {0, 0, 30},
         {{0.5, {0, 0, -15}}, {1.0, {0, 0, -60}}, {1.5, {0, 0, -15}}, {2.0, {0, 0, 30}}}},
        {GlideActionType::ROTATE360, 15.0, {0, 0, 0},
         {{0.25, {0, 90, 0}}, {0.5, {0, 180, 0}}, {1.0, {0, 0, 0}}, {1.25, {0, 90, 0}}}},
        {GlideActionType::ROTATE360FLIPY, 0.8, {0, 0, 0},
         {{0.25, {0, -90, 0}}, {0.5, {0, 180, 0}}, {1.0, {0, 0, 0}}, {1.25, {0, -90, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        GameObject* o = withAction("Badge", c.type);
        o->transform().setLocalEulerAngles(c.start);
        // Steps of 1/64 of a run land exactly on the sampled quarters and halves, whatever the
        // period: a quarter is 16 frames.
        const double dt = c.period / 64;
        eng.frame(dt); // first frame: the action starts
        double done = 0;
        for (const Sample& s : c.samples) {
            // The progress carries over from sample to sample, so the samples must be in rising
            // order.
            for (; done < s.runs - 1e-9; done += 1.0 / 64) eng.frame(dt);
            SCOPED_TRACE(s.runs);
            expectRotation(o->transform().localRotation(), s.euler);
        }
        eng.destroy(o);
        eng.frame(dt);
    }
}

TEST_F(ActionManagers, BlinkEyeShowsForATenthEveryTwoOrThreeSeconds) {
    // A fixed seed makes the random waits the same on each test run.
    eng.random().seed(7);
    GameObject* eye = withAction("Eye", GlideActionType::BLINKEYE);
    frames(1);
    // A cycle is at most about 3.1 s plus frame rounding, so 40 s holds a dozen or more, enough
    // for both waits to turn up.
    const std::vector<Toggle> toggles = watch(*eye, now(), 40.0);
    ASSERT_GE(toggles.size(), 10u);
    EXPECT_FALSE(toggles[0].shown); // visible at first, so the first step hides it
    expectStep(0, toggles[0].at, 0.1);
    std::set<double> hiddenFor;
    for (std::size_t i = 1; i < toggles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(toggles[i].shown, toggles[i - 1].shown);
        const double gap = toggles[i].at - toggles[i - 1].at;
        // A change to shown ends a hidden spell, so the gap is the random wait; a change to hidden
        // ends the short showing.
        if (toggles[i].shown) {
            EXPECT_TRUE(std::abs(gap - 2.0) < 1e-9 || std::abs(gap - 3.0) < 1e-9) << gap;
            hiddenFor.insert(gap);
        } else {
            expectStep(toggles[i - 1].at, toggles[i].at, 0.1);
        }
    }
    EXPECT_EQ(hiddenFor.size(), 2u) << "both 2 and 3 seconds come up";
}

TEST_F(ActionManagers, BlinkEyeOnAHiddenObjectShowsItFirst) {
    GameObject* eye = withAction("Eye", GlideActionType::BLINKEYE);
    eye->transform().setLocalScale({0, 0, 0});
    frames(1);
    const std::vector<Toggle> toggles = watch(*eye, now(), 1.0);
    // It shows at about 0.1 s and hides at about 0.2 s; the next wait is at least 2 s, so nothing
    // more fits into the watched second.
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_TRUE(toggles[0].shown);
    expectStep(0, toggles[0].at, 0.1);
    EXPECT_FALSE(toggles[1].shown);
    expectStep(toggles[0].at, toggles[1].at, 0.1);
}

TEST_F(ActionManagers, BlinkTogglesEveryFifthOfASecondBothWays) {
    GameObject* light = withAction("Light", GlideActionType::BLINK);
    frames(1);
    const std::vector<Toggle> toggles = watch(*light, now(), 2.5);
    // Twelve steps of 0.2 s would fit into 2.5 s; asking for ten leaves room for steps that end a
    // frame late.
    ASSERT_GE(toggles.size(), 10u);
    double last = 0;
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        SCOPED_TRACE(i);
        // The light starts shown, so even entries hide it and odd ones show it.
        EXPECT_EQ(toggles[i].shown, i % 2 == 1);
        expectStep(last, toggles[i].at, 0.2);
        // Measuring from the previous change keeps the lateness of earlier steps from adding up.
        last = toggles[i].at;
    }
}

TEST_F(ActionManagers, PauseResumeAndStopReachTheWholeSubtreeAndNothingElse) {
    GameObject* root = withAction("Sign", GlideActionType::ROTATE3602D);
    GameObject* child = withAction("Badge", GlideActionType::ROTATE3602D, root);
    GameObject* eye = withAction("Eye", GlideActionType::BLINK, child);
    GameObject* other = withAction("OtherSign", GlideActionType::ROTATE3602D);
    // Rotations are read in local space, so the turning parent does not add to the child's angle.
    const auto zOf = [](const GameObject* o) { return o->transform().localRotation(); };
    frames(1);
    runFor(0.25); // the eye hid at 0.2
    expectRotation(zOf(root), {0, 0, 90});
    expectRotation(zOf(child), {0, 0, 90});
    ASSERT_TRUE(actions::isHidden(*eye));

    ActionManager::PauseAllInScene(*root);
    runFor(0.5);
    expectRotation(zOf(root), {0, 0, 90});
    expectRotation(zOf(child), {0, 0, 90});
    EXPECT_TRUE(actions::isHidden(*eye)); // its next step waits too
    // The sign outside the subtree kept turning: 0.75 s at one turn per second is 270 degrees.
    expectRotation(zOf(other), {0, 0, 270});

    ActionManager::ResumeAllInScene(*root);
    // The paused time does not count, so the subtree is now 0.5 s into its motion: half a turn,
    // and past the blink step due at 0.4 s.
    runFor(0.25);
    expectRotation(zOf(root), {0, 0, 180});
    expectRotation(zOf(child), {0, 0, 180});
    EXPECT_FALSE(actions::isHidden(*eye));

    ActionManager::StopAllInScene(*root);
    // The tweens are gone as soon as the call returns, with no frame needed in between.
    for (GameObject* o : {root, child, eye}) EXPECT_EQ(tw->count(*o), 0u) << o->name();
    // Long enough for several blink steps, so an eye that is still shown means its chain has ended
    // and not just paused between steps.
    runFor(1.25);
    expectRotation(zOf(root), {0, 0, 180});
    EXPECT_FALSE(actions::isHidden(*eye));
    EXPECT_EQ(tw->count(*other), 1u);
    // The other sign has run for 2.25 s in all, two full turns and a quarter.
    expectRotation(zOf(other), {0, 0, 90});
}

} // namespace
