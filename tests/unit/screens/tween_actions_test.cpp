// The shared tween helpers: what each one reaches and when, the pop-up
// notice timeline, and the completion calls of the delayed forms.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/reflection.h"
#include "screens/tween_actions.h"
#include "tween_clock.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using tween::Ease;
using tween::LoopMode;
using tweentest::expectRotation;
using tweentest::expectVec;

// Completion target: notes the game time of every Done().
class Owner : public engine::Component {
    // Makes the class known to the component system; the reflection block below depends on the
    // same class name.
    CONVOY_COMPONENT(Owner)
public:
    std::vector<double> heard;
    // Takes the time from the current engine, so an entry is the game time of the frame that made
    // the call, not the exact moment a tween ended between frames.
    void Done() { heard.push_back(engine::Engine::current()->time().time); }
};
// The helpers receive the completion as a string, so Done must be registered under that name to be
// reachable.
CONVOY_REFLECT(Owner) { r.method("Done", &Owner::Done); }

// A screen with a notice list, as the menu screens keep one.
class NoticeScreen : public engine::Component {
    CONVOY_COMPONENT(NoticeScreen)
public:
    // Only objects in this list are collapsed by HideNotifications; anything else on the screen
    // has to be left alone.
    std::vector<engine::Ref<GameObject>> notices;
    // Counts calls, including those that find every notice already hidden, so overlapping timers
    // stay visible to the test.
    int hides = 0;
    void HideNotifications() {
        ++hides;
        actions::HideNotifications(notices);
    }
};
// The timed notice helper is handed only the screen object, not the list or a callback, so this
// registered name is its way to the method.
CONVOY_REFLECT(NoticeScreen) { r.method("HideNotifications", &NoticeScreen::HideNotifications); }

using TweenActions = tweentest::TweenClock;

// Runs each helper on a freshly built pair of objects and samples it at 0.25 s, 0.5 s and 1.0 s.
// With a linear curve over 0.5 s these are the midpoint, the end, and one full length past the
// end, where a loop would show.
TEST_F(TweenActions, FiveArgumentHelpersPassTheirCurveAndLoopAndReachTheirTargetInTime) {
    // obj starts at world (10, 5, 3) under an offset parent; the end-point
    // sits at world (4, -2, 9) under a parent of its own.
    struct Case {
        const char* name;
        std::function<void(GameObject& obj, const GameObject& endPoint)> start;
        // The last check tells the loop modes apart: without a loop it repeats the end check, with
        // ping-pong it expects the starting value.
        std::function<void(GameObject&)> atHalf, atEnd, atTwice;
    };
    // Compared exactly, since a finished tween must land on its target and not merely near it.
    // This form drives depth to 0: from 0.2 the midpoint is 0.6 in x and y but 0.1 in z.
    const auto endScale = [](GameObject& o) { EXPECT_EQ(o.transform().localScale(), (Vec3{1, 1, 0})); };
    // The end-point is at 1 + 3 = 4, 1 - 3 = -2 and 1 + 8 = 9 in world space; z must remain the
    // object's own 3 and not become 9.
    const auto endMove = [](GameObject& o) { expectVec(o.transform().position(), {4, -2, 3}); };
    // The angle is a target and not an amount to add: from 10 to 100 the midpoint is 55, whereas
    // adding 100 would finish at 110.
    const auto endTurn = [](GameObject& o) { expectRotation(o.transform().localRotation(), {0, 0, 100}); };
    const std::vector<Case> cases = {
        {"scale 1 keeps depth at 0",
         [](GameObject& o, const GameObject&) { actions::ScaleAction(o, 1, 0.5f, Ease::Linear, LoopMode::None); },
         [](GameObject& o) { expectVec(o.transform().localScale(), {0.6f, 0.6f, 0.1f}); }, endScale, endScale},
        {"scale ping-pong comes back",
         [](GameObject& o, const GameObject&) {
             // One leg takes 0.5 s, so at 1.0 s the way back has just been completed and the scale
             // is 0.2 again on all axes, depth included.
             actions::ScaleAction(o, 1, 0.5f, Ease::Linear, LoopMode::PingPong);
         },
         [](GameObject& o) { expectVec(o.transform().localScale(), {0.6f, 0.6f, 0.1f}); }, endScale,
         [](GameObject& o) { expectVec(o.transform().localScale(), {0.2f, 0.2f, 0.2f}); }},
        {"move to the end-point's world x and y, z stays",
         [](GameObject& o, const GameObject& e) { actions::MoveAction(o, e, 0.5f, Ease::Linear, LoopMode::None); },
         [](GameObject& o) { expectVec(o.transform().position(), {7, 1.5f, 3}); }, endMove, endMove},
        {"rotate to an absolute z",
         [](GameObject& o, const GameObject&) { actions::RotateAction(o, 100, 0.5f, Ease::Linear, LoopMode::None); },
         [](GameObject& o) { expectRotation(o.transform().localRotation(), {0, 0, 55}); }, endTurn, endTurn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = make("Parent");
        // The offset separates world from local coordinates. The object starts at world (10, 5,
        // 3), so halfway to (4, -2) it is at (7, 1.5); a helper mixing up the two spaces would
        // miss these numbers.
        parent->transform().setPosition({10, 5, 0});
        GameObject* obj = make("Obj", parent);
        obj->transform().setLocalPosition({0, 0, 3});
        obj->transform().setLocalScale({0.2f, 0.2f, 0.2f});
        obj->transform().setLocalEulerAngles({0, 0, 10});
        GameObject* endParent = make("EndParent");
        endParent->transform().setPosition({1, 1, 1});
        GameObject* endPoint = make("End", endParent);
        endPoint->transform().setLocalPosition({3, -3, 8});

        c.start(*obj, *endPoint);
        // A quarter second is exactly 16 frames of 1/64 s, so the samples fall on the midpoint and
        // end without rounding.
        runFor(0.25);
        c.atHalf(*obj);
        runFor(0.25);
        c.atEnd(*obj);
        runFor(0.5);
        c.atTwice(*obj);
        eng.destroy(parent);
        eng.destroy(endParent);
        frames(1);
    }
}

// Moves the end-point halfway through the tween. The object must still arrive at (8, 4, 0), which
// shows the target is captured at the call and not followed each frame.
TEST_F(TweenActions, MoveReadsTheEndPointOnceWhenCalled) {
    GameObject* obj = make("Button");
    GameObject* endPoint = make("Slot");
    endPoint->transform().setPosition({8, 4, 0});
    actions::MoveAction(*obj, *endPoint, 0.5f, Ease::Linear, LoopMode::None);
    runFor(0.25);
    endPoint->transform().setPosition({-20, 30, 0}); // the slot moves mid-way
    runFor(0.5);
    expectVec(obj->transform().position(), {8, 4, 0});
}

// Tries every delayed helper with and without a completion name. The delay is 0.25 s and the tween
// 0.5 s, so the checks at 0.25, 0.5 and 0.75 s see the untouched start, the midpoint and the end.
TEST_F(TweenActions, DelayedFormsWaitThenReachAllAxesAndCallOnlyARealMethodOnTheOwner) {
    struct Helper {
        const char* name;
        std::function<void(GameObject& obj, const GameObject& endPoint, const std::string& method, GameObject& owner)>
            start;
        std::function<void(GameObject&)> atStart, atHalf, atEnd;
    };
    const std::vector<Helper> helpers = {
        {"scale opens on every axis",
         [](GameObject& o, const GameObject&, const std::string& m, GameObject& owner) {
             // Unlike the five-argument form, this one opens depth as well, ending at (1, 1, 1)
             // instead of (1, 1, 0).
             actions::ScaleAction(o, 1, 0.5f, Ease::Linear, LoopMode::None, 0.25f, m, owner);
         },
         [](GameObject& o) { EXPECT_TRUE(actions::isHidden(o)); },
         [](GameObject& o) { expectVec(o.transform().localScale(), {0.5f, 0.5f, 0.5f}); },
         [](GameObject& o) { EXPECT_EQ(o.transform().localScale(), (Vec3{1, 1, 1})); }},
        {"move",
         [](GameObject& o, const GameObject& e, const std::string& m, GameObject& owner) {
             // Halfway from (0, 0) to (6, -2) is (3, -1). Depth stays at the panel's 2 although
             // the end-point lies at 7.
             actions::MoveAction(o, e, 0.5f, Ease::Linear, LoopMode::None, 0.25f, m, owner);
         },
         [](GameObject& o) { expectVec(o.transform().position(), {0, 0, 2}); },
         [](GameObject& o) { expectVec(o.transform().position(), {3, -1, 2}); },
         [](GameObject& o) { expectVec(o.transform().position(), {6, -2, 2}); }},
        {"rotate",
         [](GameObject& o, const GameObject&, const std::string& m, GameObject& owner) {
             actions::RotateAction(o, 90, 0.5f, Ease::Linear, LoopMode::None, 0.25f, m, owner);
         },
         [](GameObject& o) { expectRotation(o.transform().localRotation(), {0, 0, 0}); },
         [](GameObject& o) { expectRotation(o.transform().localRotation(), {0, 0, 45}); },
         [](GameObject& o) { expectRotation(o.transform().localRotation(), {0, 0, 90}); }},
    };
    for (const auto& h : helpers)
        for (const std::string method : {" ", "Done"}) {
            SCOPED_TRACE(std::string(h.name) + " with completion \"" + method + "\"");
            // The engine is shared by all passes and logged() searches the whole log, so older
            // lines would otherwise count against this pass.
            eng.log().clear();
            GameObject* controller = make("PlayUI");
            Owner* owner = controller->addComponent<Owner>();
            GameObject* panel = make("Panel", controller);
            panel->transform().setLocalScale({0, 0, 0});
            panel->transform().setLocalPosition({0, 0, 2});
            // It has a Done of its own, so a call sent to the tweened object instead of the owner
            // would be noticed.
            Owner* bystander = panel->addComponent<Owner>(); // the tweened object is not the target
            GameObject* endPoint = make("End");
            endPoint->transform().setPosition({6, -2, 7});
            // Earlier passes have already advanced the clock, so completion times are measured
            // from here.
            const double t0 = now();

            h.start(*panel, *endPoint, method, *controller);
            runFor(0.25); // the delay
            h.atStart(*panel);
            runFor(0.25);
            h.atHalf(*panel);
            EXPECT_TRUE(owner->heard.empty());
            runFor(0.25);
            h.atEnd(*panel);
            if (method == "Done") {
                ASSERT_EQ(owner->heard.size(), 1u);
                // The call comes when the tween ends, counted from the request: 0.25 s of delay
                // plus 0.5 s of motion.
                EXPECT_NEAR(owner->heard[0] - t0, 0.75, 1e-9);
            } else {
                EXPECT_TRUE(owner->heard.empty());
            }
            EXPECT_TRUE(bystander->heard.empty());
            EXPECT_FALSE(logged(engine::LogLevel::Warning));
            EXPECT_FALSE(logged(engine::LogLevel::Error));
            runFor(1.0);
            EXPECT_EQ(owner->heard.size(), method == "Done" ? 1u : 0u); // once only
            eng.destroy(controller);
            eng.destroy(endPoint);
            frames(1);
        }
}

// Plays overlapping notices against one list. Each show brings its own hide about a second later,
// but a hide collapses the entire list, so the first one also takes down b, which was shown later.
TEST_F(TweenActions, NoticesShownApartVanishTogetherAndAPanelOffTheListStays) {
    enum class Look { Hidden, Growing, Full };
    // Full needs an exact scale of one; any other scale that isHidden does not accept counts as
    // Growing.
    const auto look = [](const GameObject& o) {
        if (actions::isHidden(o)) return Look::Hidden;
        return o.transform().localScale() == Vec3{1, 1, 1} ? Look::Full : Look::Growing;
    };
    GameObject* screenObj = make("SelectionView");
    auto* screen = screenObj->addComponent<NoticeScreen>();
    GameObject* a = make("lessCurrencyMsg", screenObj);
    GameObject* b = make("vehicleUnlockedMsg", screenObj);
    GameObject* panel = make("controlSelectionPanel", screenObj);
    for (GameObject* o : {a, b, panel}) o->transform().setLocalScale({0, 0, 0});
    // The panel is left out on purpose: it is shown by the same helper, yet no hide may touch it.
    screen->notices = {engine::Ref<GameObject>(a), engine::Ref<GameObject>(b)};

    // a at 0, the panel at 0.2, b at 0.4 (to the frame): hides run at 1.0, 1.2 and 1.4.
    struct Row {
        // Absolute game time in seconds, which works because the fixture starts with a new engine
        // for this test.
        double at;
        Look a, b, panel;
        // Running total of hide calls, not the number since the previous row.
        int hides;
    };
    // The 1.05 row is the key one: b has been up for only about 0.65 s when the hide belonging to
    // a removes it. The later hides find nothing left to collapse but are still counted.
    const std::vector<Row> timeline = {
        {0.10, Look::Growing, Look::Hidden, Look::Hidden, 0},
        {0.30, Look::Full, Look::Hidden, Look::Growing, 0},
        {0.50, Look::Full, Look::Growing, Look::Full, 0},
        {0.95, Look::Full, Look::Full, Look::Full, 0},
        {1.05, Look::Hidden, Look::Hidden, Look::Full, 1},
        {1.30, Look::Hidden, Look::Hidden, Look::Full, 2},
        {1.50, Look::Hidden, Look::Hidden, Look::Full, 3},
        {3.00, Look::Hidden, Look::Hidden, Look::Full, 3},
    };
    actions::ShowNotificationWithScaleAction(*a, *screenObj);
    // The loop below passes the start times many times over, so these flags keep each object from
    // being shown again.
    bool panelShown = false, bShown = false;
    for (const Row& r : timeline) {
        // Checks happen on the first frame at or after the row's time: 0.10 s is sampled at 7/64 =
        // 0.109375 s. The panel likewise starts at 13/64 and b at 26/64, which is why the rows
        // keep clear of the exact switching times.
        while (now() < r.at - 1e-9) {
            if (!panelShown && now() >= 0.2) {
                actions::ShowNotificationWithScaleAction(*panel, *screenObj);
                panelShown = true;
            }
            if (!bShown && now() >= 0.4) {
                actions::ShowNotificationWithScaleAction(*b, *screenObj);
                bShown = true;
            }
            frames(1);
        }
        SCOPED_TRACE("at " + std::to_string(r.at) + " s");
        EXPECT_EQ(look(*a), r.a);
        EXPECT_EQ(look(*b), r.b);
        EXPECT_EQ(look(*panel), r.panel);
        EXPECT_EQ(screen->hides, r.hides);
    }
}

// Growth takes 0.25 s, so 0.125 s is the midpoint. The expected scale comes from the curve itself,
// and a linear tween would give 0.5 instead.
TEST_F(TweenActions, PlainNoticeGrowsOnTheDefaultCurveAndStaysUp) {
    GameObject* notice = make("upgradeMsg");
    notice->transform().setLocalScale({0, 0, 0});
    actions::ShowNotificationWithScale(*notice);
    runFor(0.125);
    const float f = tween::evaluate(Ease::EaseOutExpo, 0.5f);
    expectVec(notice->transform().localScale(), {f, f, f});
    runFor(0.125);
    EXPECT_EQ(notice->transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(tw->count(*notice), 0u); // no timed hide behind it
    // Well beyond the one second after which the timed form would have hidden it.
    runFor(3.0);
    EXPECT_EQ(notice->transform().localScale(), (Vec3{1, 1, 1}));
}

// The object only carries the timer: its position and scale must come out bit for bit as set,
// while the call goes to a different object.
TEST_F(TweenActions, TimedStepChangesNothingAndCallsTheTargetWhenItsTimeIsUp) {
    GameObject* obj = make("Loading");
    obj->transform().setLocalPosition({1, 2, 3});
    obj->transform().setLocalScale({0.5f, 0.5f, 0.5f});
    GameObject* target = make("Controller");
    Owner* owner = target->addComponent<Owner>();
    const double t0 = now();
    actions::TimedStep(*obj, 0.75f, "Done", *target);
    // Runs far past 0.75 s so that a repeated call would show up as a second entry.
    runFor(2.0);
    ASSERT_EQ(owner->heard.size(), 1u);
    EXPECT_NEAR(owner->heard[0] - t0, 0.75, 1e-9);
    EXPECT_EQ(obj->transform().localPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(obj->transform().localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
}

} // namespace
