// Tweens on scene objects: end values, timing, loops, completions, control
// of whole subtrees, and objects that go away under a running tween.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/tween/tween.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
using tween::Ease;
using tween::LoopMode;
using tween::TweenParams;

// One log shared by every component in the process. It outlives each test, so the fixture clears
// it before the next one starts.
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

// Completion methods write "<object>.<method>@<frame>" to calls().
class Receiver : public engine::Component {
    CONVOY_COMPONENT(Receiver)
public:
    // Hooks that let a test run its own code in the middle of a frame, from a completion or from
    // Update.
    std::function<void(Receiver&)> onDone, onUpdate;
    void Done() {
        note("Done");
        if (onDone) onDone(*this);
    }
    void Other() { note("Other"); }
    void WithArg(int) { note("WithArg"); }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    // The frame number comes from the engine that is current at the time of the call, so an entry
    // such as "N.Done@48" pins down both the receiver and the exact frame.
    void note(const std::string& m) {
        calls().push_back(gameObject().name() + "." + m + "@" +
                          std::to_string(engine::Engine::current()->time().frameCount));
    }
};
// Completions are looked up by name at run time, so only methods registered here can be found.
CONVOY_REFLECT(Receiver) {
    r.method("Done", &Receiver::Done).method("Other", &Receiver::Other).method("WithArg", &Receiver::WithArg);
}

// A class with none of the methods, placed before a Receiver.
class Bystander : public engine::Component {
    CONVOY_COMPONENT(Bystander)
public:
    void WithArg(int) { calls().push_back("Bystander.WithArg"); }
};
CONVOY_REFLECT(Bystander) { r.method("Done", &Bystander::WithArg); } // same name, takes an argument

// A colour holder like an interface image.
class Tint : public engine::Component {
    CONVOY_COMPONENT(Tint)
public:
    // The channels differ from one another, so a fade that mixed them up or overwrote the wrong
    // one would show.
    Color value{1, 0.5f, 0.25f, 1};
    Color color() const { return value; }
    void setColor(const Color& c) { value = c; }
};
CONVOY_REFLECT(Tint) {}

constexpr double kDt = 1.0 / 64.0; // exact in binary: frame times add up exactly

// Each test gets a new engine with tweens installed. The engine is declared before the tween
// engine because members are destroyed in reverse order, so the tweens are released while the
// engine still exists.
class Tweens : public ::testing::Test {
protected:
    Tweens() { calls().clear(); }

    GameObject* make(const std::string& name, GameObject* parent = nullptr) { return eng.createObject(name, parent); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.frame(kDt);
    }
    // Adding 0.5 rounds to the nearest whole frame instead of cutting off: 1.25 s is 80 frames.
    void seconds(double s) { frames(static_cast<int>(s / kDt + 0.5)); }
    // Looks only at warnings in the fixture's own engine; a second engine made inside a test is
    // not searched.
    bool warned(const std::string& fragment) {
        for (const auto& l : eng.log().lines())
            if (l.level == engine::LogLevel::Warning && l.text.find(fragment) != std::string::npos) return true;
        return false;
    }
    // With a linear curve the expected value at any frame is a simple fraction of the way, which
    // the tests below can state as a plain number.
    static TweenParams linear(float duration, LoopMode loop = LoopMode::None) {
        TweenParams p;
        p.duration = duration;
        p.ease = Ease::Linear;
        p.loop = loop;
        return p;
    }

    engine::Engine eng;
    std::shared_ptr<tween::TweenEngine> tw = tween::install(eng);
};

// Compares with a tolerance per axis, for values such as Euler angles that do not come back bit
// for bit from a rotation.
void expectVec(const Vec3& got, const Vec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(Tweens, EveryKindEndsOnItsExactTargetAndMovesOnTheWay) {
    // Each case pairs a start function with a check of the final state, so that every kind can be
    // run under every curve. The start function gets the colour by reference because the colour
    // tweens read and write it through their callbacks.
    struct Case {
        const char* name;
        std::function<void(GameObject&, Color&, const TweenParams&)> start;
        std::function<void(GameObject&, const Color&)> atEnd;
    };
    const Vec3 startPos{1, 2, 3};
    const std::vector<Case> cases = {
        {"moveTo keeps world z",
         [](GameObject& o, Color&, const TweenParams& p) { tween::moveTo(o, -4, 7.5f, p); },
         [](GameObject& o, const Color&) { EXPECT_EQ(o.transform().position(), (Vec3{-4, 7.5f, 3})); }},
        {"scaleTo",
         [](GameObject& o, Color&, const TweenParams& p) { tween::scaleTo(o, {1.1f, 1.1f, 0}, p); },
         [](GameObject& o, const Color&) { EXPECT_EQ(o.transform().localScale(), (Vec3{1.1f, 1.1f, 0})); }},
        {"rotateTo sets z, keeps x and y",
         [](GameObject& o, Color&, const TweenParams& p) {
             o.transform().setLocalEulerAngles({10, 20, 30});
             tween::rotateTo(o, 250, p);
         },
         [](GameObject& o, const Color&) { expectVec(o.transform().localEulerAngles(), {10, 20, 250}, 1e-2f); }},
        {"rotateBy a quarter turn back",
         [](GameObject& o, Color&, const TweenParams& p) {
             o.transform().setLocalEulerAngles({0, 0, 100});
             // Amounts are in full turns, not degrees: -0.25 is -90 degrees, which takes 100 to
             // 10.
             tween::rotateBy(o, {0, 0, -0.25f}, p);
         },
         [](GameObject& o, const Color&) { expectVec(o.transform().localEulerAngles(), {0, 0, 10}, 1e-2f); }},
        {"shake returns to its start",
         [](GameObject& o, Color&, const TweenParams& p) { tween::shakePosition(o, {2, 2, 2}, p); },
         [startPos](GameObject& o, const Color&) { EXPECT_EQ(o.transform().localPosition(), startPos); }},
        {"punch returns to its start",
         [](GameObject& o, Color&, const TweenParams& p) { tween::punchPosition(o, {0.25f, 0, 0}, p); },
         [startPos](GameObject& o, const Color&) { EXPECT_EQ(o.transform().localPosition(), startPos); }},
        {"colorTo",
         [](GameObject& o, Color& c, const TweenParams& p) {
             tween::colorTo(o, [&c] { return c; }, [&c](const Color& v) { c = v; }, Color{0.2f, 0.4f, 0.6f, 0.8f}, p);
         },
         [](GameObject&, const Color& c) { EXPECT_EQ(c, (Color{0.2f, 0.4f, 0.6f, 0.8f})); }},
        {"alphaTo leaves red, green and blue",
         [](GameObject& o, Color& c, const TweenParams& p) {
             c = {0.1f, 0.2f, 0.3f, 1};
             tween::alphaTo(o, [&c] { return c; }, [&c](const Color& v) { c = v; }, 0, p);
         },
         [](GameObject&, const Color& c) { EXPECT_EQ(c, (Color{0.1f, 0.2f, 0.3f, 0})); }},
    };
    // Elastic and spring go past the target on the way, so they show that the last step sets the
    // exact end value instead of leaving the curve's last sample.
    for (Ease ease : {Ease::EaseOutExpo, Ease::Linear, Ease::EaseInOutBounce, Ease::EaseOutElastic, Ease::Spring}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / " + tween::easeName(ease));
            GameObject* o = make("T");
            o->transform().setLocalPosition(startPos);
            // The colour tweens keep references to this local, so they must have ended before the
            // loop body does.
            Color colour{1, 1, 1, 1};
            TweenParams p;
            p.duration = 0.5f;
            p.ease = ease;
            c.start(*o, colour, p);
            // Taken after start(), because some cases set a rotation or colour there first and
            // that must not count as movement.
            const Vec3 pos0 = o->transform().localPosition();
            const Vec3 scale0 = o->transform().localScale();
            const engine::Quat rot0 = o->transform().localRotation();
            const Color colour0 = colour;
            frames(8);
            // Each case changes only one of these four, so one difference is enough.
            EXPECT_TRUE(o->transform().localPosition() != pos0 || o->transform().localScale() != scale0 ||
                        !(o->transform().localRotation() == rot0) || !(colour == colour0))
                << "nothing changed a quarter of the way in";
            // 8 + 24 frames are exactly 0.5 s, so the tween must be gone in this very frame, not
            // one later.
            frames(24);
            EXPECT_EQ(tw->count(*o), 0u);
            c.atEnd(*o, colour);
            eng.destroy(o);
            frames(1);
        }
    }
}

TEST_F(Tweens, StartDelayThenDurationWithTheStartValueReadWhenTheTweenStarts) {
    GameObject* o = make("N");
    TweenParams p = linear(0.5f);
    p.delay = 0.25f;
    p.completionMethod = "Done";
    o->addComponent<Receiver>();
    tween::scaleTo(*o, {3, 3, 3}, p);
    frames(8); // 0.125 s: still waiting
    o->transform().setLocalScale({2, 2, 2}); // changed during the delay: this is where it starts from
    frames(8); // 0.25 s: starts now
    // The run starts from 2, not from the scale of 1 at the time of the call, and no progress
    // shows yet in the frame where the delay ends.
    expectVec(o->transform().localScale(), {2, 2, 2});
    frames(16); // halfway through the run
    expectVec(o->transform().localScale(), {2.5f, 2.5f, 2.5f});
    frames(15); // one frame short of 0.75 s
    EXPECT_TRUE(calls().empty());
    // At frame 47 the run is 31/32 done, so the scale is about 2.97.
    EXPECT_LT(o->transform().localScale().x, 3.0f);
    frames(1);
    EXPECT_EQ(calls(), std::vector<std::string>{"N.Done@48"}); // 48 frames = 0.75 s
    EXPECT_EQ(o->transform().localScale(), (Vec3{3, 3, 3}));
}

TEST_F(Tweens, DefaultsAreEaseOutExpoNoLoopNoDelay) {
    GameObject* o = make("N");
    o->transform().setLocalScale({0, 0, 0});
    TweenParams p;
    p.duration = 0.25f;
    tween::scaleTo(*o, {1, 1, 1}, p);
    frames(8); // halfway
    // EaseOutExpo is at 0.96875 here, far from the 0.5 of a linear run, so a different default
    // curve would be noticed.
    EXPECT_NEAR(o->transform().localScale().x, tween::evaluate(Ease::EaseOutExpo, 0.5f), 1e-5f);
    frames(8);
    EXPECT_EQ(o->transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(tw->count(*o), 0u);
}

TEST_F(Tweens, ATweenStartedDuringAFrameRunsForExactlyItsDuration) {
    GameObject* o = make("R");
    auto* r = o->addComponent<Receiver>();
    // The timer is made in the middle of frame 4, and that frame's own time step must not be taken
    // off its 0.25 s; otherwise the call would come at frame 19.
    r->onUpdate = [](Receiver& self) {
        if (engine::Engine::current()->time().frameCount == 4) tween::timer(self.gameObject(), 0.25f, "Done");
    };
    frames(30);
    // Made at the time of frame 4; 0.25 s = 16 frames later.
    EXPECT_EQ(calls(), std::vector<std::string>{"R.Done@20"});
}

TEST_F(Tweens, LoopRestartsAndPingPongRunsBackAndNeitherEverCompletes) {
    GameObject* a = make("A");
    GameObject* b = make("B");
    a->addComponent<Receiver>();
    TweenParams loop = linear(1.0f, LoopMode::Loop);
    TweenParams ping = linear(1.0f, LoopMode::PingPong);
    loop.completionMethod = ping.completionMethod = "Done";
    tween::moveTo(*a, 10, 0, loop);
    tween::moveTo(*b, 10, 0, ping);
    seconds(1.25);
    // A is a quarter into its second run, at 2.5. B has turned round and is a quarter of the way
    // back, at 7.5. One second later B is moving forward again and also reads 2.5.
    EXPECT_NEAR(a->transform().position().x, 2.5f, 1e-4f);
    EXPECT_NEAR(b->transform().position().x, 7.5f, 1e-4f);
    seconds(1.0);
    EXPECT_NEAR(a->transform().position().x, 2.5f, 1e-4f);
    EXPECT_NEAR(b->transform().position().x, 2.5f, 1e-4f);
    seconds(20.0);
    EXPECT_EQ(tw->count(*a), 1u);
    // B has no Receiver, so a completion of its tween would leave no trace in calls(). The count
    // is what shows that it still runs.
    EXPECT_EQ(tw->count(*b), 1u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(Tweens, FullTurnLoopsSpinWithoutAJumpAtTheSeam) {
    GameObject* o = make("Spin");
    tween::rotateBy(*o, {0, 0, 1}, linear(1.0f, LoopMode::Loop));
    float last = o->transform().localEulerAngles().z;
    // Three full turns, so the seam between two loops is crossed several times.
    for (int i = 0; i < 64 * 3; ++i) {
        frames(1);
        const float z = o->transform().localEulerAngles().z;
        float step = z - last;
        // The angle reads from 0 up to 360. At the seam it falls from 354.375 to 0, and adding 360
        // to that step of -354.375 gives the usual 5.625.
        if (step < -180) step += 360;
        EXPECT_NEAR(step, 360.0f / 64, 0.05f) << "frame " << i;
        last = z;
    }
}

TEST_F(Tweens, CompletionCallsTheFirstComponentWithANoArgumentMethodOfThatName) {
    GameObject* screen = make("Screen");
    screen->addComponent<Bystander>(); // has "Done", but taking an argument
    screen->addComponent<Receiver>();
    screen->addComponent<Receiver>(); // a second one is not called
    GameObject* notice = make("Notice", screen);

    TweenParams p = linear(0.25f);
    p.completionMethod = "Done";
    p.completionTarget = screen;
    tween::scaleTo(*notice, {1, 1, 1}, p);
    frames(16);
    EXPECT_EQ(calls(), std::vector<std::string>{"Screen.Done@16"});

    // Without a target the tweened object is called; a blank name calls nothing
    // and says nothing; an unknown name calls nothing and is logged.
    calls().clear();
    // Added only now, so in the first part a call on the tweened object instead of the given
    // target would have found no method.
    notice->addComponent<Receiver>();
    tween::timer(*notice, 0.25f, "Other");
    tween::timer(*notice, 0.25f, " ", screen);
    tween::timer(*notice, 0.25f, "", screen);
    frames(16);
    EXPECT_EQ(calls(), std::vector<std::string>{"Notice.Other@32"});
    EXPECT_FALSE(warned("method  "));
    tween::timer(*notice, 0.25f, "Missing", screen);
    frames(16);
    EXPECT_TRUE(warned("Missing"));
    // Still just the one call from before, so the unknown name was not replaced by some other
    // method.
    EXPECT_EQ(calls().size(), 1u);
}

TEST_F(Tweens, CompletionsRunAfterEveryTweenOfTheFrameHasItsValue) {
    GameObject* a = make("A");
    GameObject* b = make("B");
    auto* r = a->addComponent<Receiver>();
    Vec3 seen{};
    // Reads the other object's scale from inside the completion. If completions ran in between the
    // tweens, the timer, made first, would see the value of frame 15, which is 1 + 3 * 15/16 =
    // 3.8125.
    r->onDone = [&](Receiver&) { seen = b->transform().localScale(); };
    tween::timer(*a, 0.25f, "Done");
    tween::scaleTo(*b, {4, 4, 4}, linear(0.25f)); // made after the timer, ends in the same frame
    frames(16);
    EXPECT_EQ(seen, (Vec3{4, 4, 4}));
}

TEST_F(Tweens, ACompletionCanStartTheNextStepOnItsOwnObject) {
    // A blink chain: each step toggles the scale and starts the next one.
    GameObject* o = make("Eye");
    auto* r = o->addComponent<Receiver>();
    // The new timer starts from inside the completion of the old one, so the ending tween must not
    // take its successor on the same object with it.
    r->onDone = [](Receiver& self) {
        engine::Transform& t = self.transform();
        t.setLocalScale(t.localScale().x == 0 ? Vec3{1, 1, 1} : Vec3{0, 0, 0});
        tween::timer(self.gameObject(), 0.125f, "Done");
    };
    tween::timer(*o, 0.125f, "Done");
    frames(8 * 5);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Eye.Done@8", "Eye.Done@16", "Eye.Done@24", "Eye.Done@32",
                                                 "Eye.Done@40"}));
    // Five toggles from a scale of 1 end on 0, and the one tween left is the timer for the sixth.
    EXPECT_EQ(o->transform().localScale(), (Vec3{0, 0, 0}));
    EXPECT_EQ(tw->count(*o), 1u);
}

TEST_F(Tweens, PauseResumeAndStopReachTheWholeSubtree) {
    GameObject* root = make("Root");
    GameObject* child = make("Child", root);
    GameObject* grandchild = make("Grandchild", child);
    GameObject* other = make("Other");
    for (GameObject* o : {root, child, grandchild, other}) tween::scaleTo(*o, {2, 2, 2}, linear(1.0f));

    // A full run from 1 to 2 takes 64 frames, so every 16 frames that a tween really runs add
    // 0.25. The values below count those frames for each object.
    frames(16);
    tween::pause(*root); // with everything below it
    frames(32);
    for (GameObject* o : {root, child, grandchild}) EXPECT_FLOAT_EQ(o->transform().localScale().x, 1.25f);
    EXPECT_FLOAT_EQ(other->transform().localScale().x, 1.75f);

    tween::resume(*child); // only the child and below
    frames(16);
    // The root stays paused although its child was resumed: resuming reaches down the tree, not
    // up.
    EXPECT_FLOAT_EQ(root->transform().localScale().x, 1.25f);
    EXPECT_FLOAT_EQ(child->transform().localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(grandchild->transform().localScale().x, 1.5f);

    tween::resume(*root, false); // the root alone
    tween::stop(*child);         // child and grandchild stop where they are
    frames(16);
    EXPECT_FLOAT_EQ(root->transform().localScale().x, 1.5f);
    // Resuming the root at this point must not bring back the child's stopped tween.
    EXPECT_FLOAT_EQ(child->transform().localScale().x, 1.5f);
    EXPECT_EQ(tw->count(*child) + tw->count(*grandchild), 0u);
    EXPECT_EQ(tw->count(*root), 1u);

    tween::stopAll();
    EXPECT_EQ(tw->size(), 0u);
    frames(16);
    EXPECT_FLOAT_EQ(root->transform().localScale().x, 1.5f);
}

TEST_F(Tweens, DifferentKindsRunTogetherAndTheSameKindReplaces) {
    GameObject* o = make("Notice");
    o->addComponent<Receiver>();
    o->transform().setLocalScale({0, 0, 0});
    TweenParams grow = linear(0.25f);
    grow.completionMethod = "Other";
    tween::scaleTo(*o, {5, 5, 5}, grow);
    tween::scaleTo(*o, {1, 1, 1}, linear(0.25f)); // replaces the first; its completion never comes
    tween::moveTo(*o, 3, 4, linear(0.5f));
    tween::rotateTo(*o, 90, linear(0.5f));
    tween::timer(*o, 0.5f, "Done");
    tween::timer(*o, 0.75f, "Done"); // timed steps do not replace each other
    // One scale, one move, one rotation and two timers; the replaced scale tween is already gone
    // before any frame has run.
    EXPECT_EQ(tw->count(*o), 5u);
    EXPECT_EQ(tw->count(*o, tween::Kind::Scale), 1u);

    frames(16);
    EXPECT_EQ(o->transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_NEAR(o->transform().position().x, 1.5f, 1e-4f);
    frames(32);
    EXPECT_EQ(o->transform().position(), (Vec3{3, 4, 0}));
    EXPECT_NEAR(o->transform().localEulerAngles().z, 90, 1e-2f);
    // No "Other" entry: the replaced tween carried that completion and was dropped without calling
    // it.
    EXPECT_EQ(calls(), (std::vector<std::string>{"Notice.Done@32", "Notice.Done@48"}));
}

TEST_F(Tweens, HandlesTellWhetherTheirTweenStillRuns) {
    GameObject* o = make("H");
    auto first = tween::scaleTo(*o, {2, 2, 2}, linear(0.25f));
    auto timer = tween::timer(*o, 1.0f, "Done");
    EXPECT_TRUE(tween::isRunning(first));
    auto second = tween::scaleTo(*o, {3, 3, 3}, linear(0.25f));
    // The handle reads as ended as soon as the second scale tween is made, with no frame in
    // between.
    EXPECT_FALSE(tween::isRunning(first));
    tween::stop(timer);
    EXPECT_FALSE(tween::isRunning(timer));
    frames(16);
    EXPECT_FALSE(tween::isRunning(second));
    // Slots are reused: old handles still read as ended.
    auto third = tween::scaleTo(*o, {1, 1, 1}, linear(0.25f));
    EXPECT_TRUE(tween::isRunning(third));
    EXPECT_FALSE(tween::isRunning(first));
    EXPECT_FALSE(tween::isRunning(second));
    // A handle that was never given a tween reads as not running, so callers can keep an empty one
    // and ask it at any time.
    EXPECT_FALSE(tween::isRunning(tween::TweenHandle{}));
}

TEST_F(Tweens, ADestroyedObjectEndsItsTweensAndThoseBelowItSilently) {
    GameObject* screen = make("Screen");
    screen->addComponent<Receiver>();
    GameObject* notice = make("Notice", screen);
    GameObject* elsewhere = make("Elsewhere");
    elsewhere->addComponent<Receiver>();
    Color colour{};
    tween::colorTo(*notice, [&] { return colour; }, [&](const Color& c) { colour = c; }, Color{0, 0, 0, 0},
                   linear(1.0f));
    tween::timer(*notice, 1.0f, "Done", screen);          // pending call on the destroyed screen
    // Elsewhere itself survives and has a Receiver, so a call that fell back to the tweened object
    // would show up as "Elsewhere.Done".
    tween::timer(*elsewhere, 0.5f, "Done", screen);       // its target goes away
    TweenParams p = linear(1.0f);
    p.completionMethod = "Done";
    tween::moveTo(*screen, 5, 5, p);
    frames(8);
    eng.destroy(screen);
    // 8 + 64 frames run past the end of every tween above, so any call still pending would have
    // been made by now.
    frames(64);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(tw->size(), 0u);
}

TEST_F(Tweens, ComponentColourFadesStopTouchingAComponentThatIsGone) {
    GameObject* o = make("Black");
    auto* tint = o->addComponent<Tint>();
    tween::alphaTo(*tint, 0, linear(0.5f));
    frames(16);
    // Halfway the alpha is 0.5, while red, green and blue keep the values Tint starts with.
    EXPECT_EQ(tint->value, (Color{1, 0.5f, 0.25f, 0.5f}));
    frames(16);
    EXPECT_EQ(tint->value.a, 0.0f);

    auto* other = o->addComponent<Tint>();
    tween::colorTo(*other, Color{0, 0, 0, 0}, linear(0.5f));
    frames(8);
    // The tween belongs to an object that is still alive, so checking the object alone is not
    // enough: the next step would write to a component that no longer exists.
    eng.destroy(other); // the component goes, its object stays
    frames(32);
    EXPECT_EQ(tw->count(*o), 0u);
}

TEST_F(Tweens, AnInactiveObjectsTweensWait) {
    GameObject* panel = make("Panel");
    GameObject* notice = make("Notice", panel);
    tween::scaleTo(*notice, {2, 2, 2}, linear(0.5f));
    frames(16);
    panel->setActive(false);
    // Longer than the whole run of 32 frames. Time spent inactive does not count, so the tween
    // still needs its remaining 16 frames afterwards.
    frames(64);
    EXPECT_FLOAT_EQ(notice->transform().localScale().x, 1.5f);
    panel->setActive(true);
    frames(16);
    EXPECT_EQ(notice->transform().localScale(), (Vec3{2, 2, 2}));
}

TEST_F(Tweens, BadTimesAreLoggedAndTakenAsZero) {
    GameObject* o = make("Bad");
    o->addComponent<Receiver>();
    // A ping-pong of zero length would have no end to reach, so the looping is reported too and
    // the tween runs once, finishing in the first frame.
    TweenParams p = linear(-1.0f, LoopMode::PingPong);
    p.delay = std::numeric_limits<float>::quiet_NaN();
    p.completionMethod = "Done";
    tween::scaleTo(*o, {2, 2, 2}, p);
    EXPECT_TRUE(warned("duration"));
    EXPECT_TRUE(warned("start delay"));
    EXPECT_TRUE(warned("looping"));
    frames(1);
    EXPECT_EQ(o->transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(calls(), std::vector<std::string>{"Bad.Done@1"});
}

TEST_F(Tweens, ColourCodeThatStartsOrStopsTweensIsSafe) {
    // The setter runs inside the tween step; it makes many tweens (so the
    // store grows) and stops its own.
    std::vector<GameObject*> others;
    for (int i = 0; i < 100; ++i) others.push_back(make("O" + std::to_string(i)));
    GameObject* o = make("Fade");
    Color colour{};
    int sets = 0;
    tween::TweenHandle self;
    // Declared first and captured by reference, because the setter needs the handle that this call
    // has yet to return.
    self = tween::colorTo(
        *o, [&] { return colour; },
        [&](const Color& c) {
            colour = c;
            // Waits for the second call, so that the tween has already been stepped before the
            // setter stops it.
            if (++sets == 2) {
                for (GameObject* x : others) tween::scaleTo(*x, {2, 2, 2}, linear(0.25f));
                tween::stop(self);
            }
        },
        Color{0, 0, 0, 0}, linear(1.0f));
    // Leaves room for the 16 frames that the tweens made inside the setter need to finish.
    frames(20);
    EXPECT_EQ(sets, 2);
    EXPECT_EQ(others.back()->transform().localScale(), (Vec3{2, 2, 2}));
}

TEST_F(Tweens, WithoutAnInstallTheShorthandsInstallOnFirstUse) {
    engine::Engine other; // now the current engine
    // The fixture's tweens belong to another engine, so the new current engine has none yet.
    EXPECT_EQ(tween::current(), nullptr);
    GameObject* o = other.createObject("X");
    tween::scaleTo(*o, {2, 2, 2}, linear(0.25f));
    ASSERT_NE(tween::current(), nullptr);
    EXPECT_EQ(&tween::current()->engine(), &other);
    // Installing again on the same engine returns the tween engine it already has, so running
    // tweens are not split between two.
    EXPECT_EQ(tween::install(other).get(), tween::current());
    for (int i = 0; i < 16; ++i) other.frame(kDt);
    EXPECT_EQ(o->transform().localScale(), (Vec3{2, 2, 2}));
}

TEST_F(Tweens, TweensKeptPastTheirEngineDoNothing) {
    std::shared_ptr<tween::TweenEngine> kept;
    // Lives in an engine that still exists, so the refusal below is due to the tween engine's own
    // engine being gone and not to a dead object.
    GameObject* survivor = make("S"); // of the fixture's engine
    {
        engine::Engine gone;
        // The shared pointer keeps the tween engine alive after its engine is destroyed at the end
        // of this block, with one tween still unfinished.
        kept = tween::install(gone);
        GameObject* o = gone.createObject("X");
        kept->scaleTo(*o, {2, 2, 2}, linear(1.0f));
        gone.frame(kDt);
    }
    EXPECT_EQ(tween::current(), tw.get()); // the fixture's engine is current again
    // A refused start returns a handle that tests as false.
    EXPECT_FALSE(kept->scaleTo(*survivor, {2, 2, 2}, linear(1.0f)));
    // Must not reach for the destroyed object of the unfinished tween.
    kept->advance(1.0);
    kept->stopAll();
    EXPECT_EQ(kept->count(*survivor), 0u);
}

} // namespace
