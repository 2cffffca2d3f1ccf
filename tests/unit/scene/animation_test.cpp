// Animator states: keyframed tracks reach their end values in game time,
// loops wrap, unknown states warn, a disabled animator freezes.

#include <gmock/gmock.h>

#include "platform/engine/animation.h"
#include "platform/engine/render.h"
#include "unit/scene/scene_fixture.h"

namespace scenetest {
namespace {

using ::testing::HasSubstr;

// Drives Animator components through whole engine frames and reads back the transforms, colours
// and play state they produce. The fixture loads one gate tree before each of its tests and keeps
// pointers into it; a test then starts a state by name, advances time with run and checks the
// result. The last two tests use the plain scene fixture with scenes of their own, one for the
// state that starts by itself and one for state lists that must be refused at load.
constexpr const char* kGate = R"({"objects": [{"name": "Gate", "components": [
    {"type": "Animator", "states": [
      {"name": "Open", "duration": 1, "tracks": [
        {"path": "Bar", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 0, 90]]]},
        {"path": "Bar/Light", "property": "color", "keys": [[0, [1, 0, 0]], [0.5, [1, 1, 0]], [1, [0, 1, 0]]]},
        {"property": "position", "keys": [[0, [0, 0, 0]], [1, [0, 2, 0]]]}]},
      {"name": "Blink", "duration": 0.5, "loop": true, "tracks": [
        {"path": "Bar", "property": "scale", "keys": [[0, [1, 1, 1]], [0.5, [3, 3, 3]]]}]}]}],
    "children": [{"name": "Bar", "children": [{"name": "Light", "components": [{"type": "MeshRenderer"}]}]}]}]})";

// The step passed to every frame; one second of running is sixty of these.
constexpr double kFrame = 1.0 / 60;

// Holds the objects the gate's tracks write to, so a test can compare them directly after running.
class AnimatorTest : public SceneTest {
protected:
    void SetUp() override {
        // The scene has to be loaded first, because the three lookups below search the loaded
        // tree.
        load("Gate", kGate);
        animator = at("/Gate").getComponent<engine::Animator>();
        bar = &at("/Gate/Bar");
        light = at("/Gate/Bar/Light").getComponent<engine::MeshRenderer>();
    }
    void run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest whole frame. A quotient that lands just
        // under a whole number, such as 29.999 for half a second, would otherwise lose a frame.
        for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) eng.frame(kFrame);
    }
    // These point into the loaded scene and are not owned here; SetUp fills them before each test
    // body.
    engine::Animator* animator = nullptr;
    engine::GameObject* bar = nullptr;
    engine::MeshRenderer* light = nullptr;
};

TEST_F(AnimatorTest, AStateReachesItsEndValuesAndStops) {
    ASSERT_TRUE(animator->play("Open"));
    EXPECT_EQ(animator->lastPlayedState(), "Open");
    EXPECT_TRUE(animator->isPlaying());
    run(0.5);
    // Halfway from 0 to 90 degrees is 45. One frame turns the bar by 1.5 degrees, so the tolerance
    // of 0.5 does not forgive a lost or extra frame.
    EXPECT_NEAR(bar->transform().localEulerAngles().z, 45, 0.5);
    EXPECT_NEAR(light->color.g, 1, 0.05); // the middle key
    // The total is now 1.1 seconds, past the duration of 1, so the values must rest on the last
    // keys instead of overshooting.
    run(0.6);
    EXPECT_FALSE(animator->isPlaying());
    EXPECT_NEAR(bar->transform().localEulerAngles().z, 90, 1e-3);
    EXPECT_EQ(light->color, (engine::Color{0, 1, 0, 1}));
    // The track without a path moves the Animator's own object.
    EXPECT_NEAR(at("/Gate").transform().localPosition().y, 2, 1e-5);
    EXPECT_EQ(animator->lastPlayedState(), "Open");
}

TEST_F(AnimatorTest, CountsGameTime) {
    // At half scale, one second of frames advances the state by 0.5, which puts the gate at y 1 of
    // 2. The later 1.1 seconds bring the total to 1.05, just past the end.
    eng.time().timeScale = 0.5;
    animator->play("Open");
    run(1.0);
    EXPECT_TRUE(animator->isPlaying()) << "half a second of game time has passed";
    EXPECT_NEAR(at("/Gate").transform().localPosition().y, 1, 0.05);
    run(1.1);
    EXPECT_FALSE(animator->isPlaying());
}

TEST_F(AnimatorTest, ALoopWrapsAndKeepsPlaying) {
    animator->play("Blink");
    // 1.75 seconds is three full rounds of 0.5 plus half a round, so the scale is midway between 1
    // and 3.
    run(0.25 + 0.5 * 3);
    EXPECT_TRUE(animator->isPlaying());
    EXPECT_NEAR(bar->transform().localScale().x, 2, 0.1);
}

TEST_F(AnimatorTest, AnUnknownStateWarnsAndChangesNothing) {
    animator->play("Open");
    run(0.25);
    // The refused call must leave the state that is already running untouched, which the last two
    // checks confirm.
    EXPECT_FALSE(animator->play("Close"));
    EXPECT_THAT(eng.log().lines().back().text, HasSubstr("Animator /Gate: no state \"Close\""));
    EXPECT_EQ(animator->lastPlayedState(), "Open");
    EXPECT_TRUE(animator->isPlaying());
}

TEST_F(AnimatorTest, ADisabledAnimatorFreezes) {
    animator->play("Open");
    run(0.25);
    const float z = bar->transform().localEulerAngles().z;
    animator->setEnabled(false);
    // Long enough to finish the state if disabling did not hold it.
    run(1.0);
    EXPECT_FLOAT_EQ(bar->transform().localEulerAngles().z, z);
    animator->setEnabled(true);
    // Three quarters of a second remain after the first run, so one more second reaches the end.
    run(1.0);
    EXPECT_NEAR(bar->transform().localEulerAngles().z, 90, 1e-3);
}

TEST_F(SceneTest, TheDefaultStatePlaysOnTheFirstFrame) {
    load("Spin", R"({"objects": [{"name": "Wheel", "components": [{"type": "Animator", "defaultState": "Turn",
        "states": [{"name": "Turn", "duration": 1, "loop": true, "tracks": [
          {"property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 360, 0]]]}]}]}]}]})");
    auto* a = at("/Wheel").getComponent<engine::Animator>();
    // Loading alone does not start the default state; the first frame does.
    EXPECT_EQ(a->lastPlayedState(), "");
    eng.frame(kFrame);
    EXPECT_EQ(a->lastPlayedState(), "Turn");
    EXPECT_TRUE(a->isPlaying());
}

TEST_F(SceneTest, AnimatorStatesAreCheckedAgainstTheTree) {
    struct Case {
        const char* what;
        const char* states;
        const char* message;
    };
    // Each row breaks one rule and names a fragment of the message it must cause.
    const Case cases[] = {
        {"missing child", R"([{"name": "A", "tracks": [{"path": "Nope", "property": "position", "keys": [[0, [0, 0, 0]]]}]}])",
         "Animator.states: [0]: A: tracks[0]: path \"Nope\": /Door has no such child"},
        {"colour without a target", R"([{"name": "A", "tracks": [{"property": "color", "keys": [[0, [1, 1, 1]]]}]}])",
         "a color track needs an Image, Text or MeshRenderer on /Door"},
        {"keys going back", R"([{"name": "A", "tracks": [{"property": "scale", "keys": [[1, [1, 1, 1]], [0.5, [0, 0, 0]]]}]}])",
         "tracks[0]: keys[1]: key times must not decrease"},
        {"bad value", R"([{"name": "A", "tracks": [{"property": "position", "keys": [[0, "up"]]}]}])",
         "keys[0]: expected [x, y, z], found a string"},
        {"unknown property", R"([{"name": "A", "tracks": [{"property": "size", "keys": [[0, [1, 1, 1]]]}]}])",
         "property: unknown track property \"size\""},
        {"two states one name", R"([{"name": "A"}, {"name": "A"}])", "[1]: two states are named \"A\""},
        {"loop without duration", R"([{"name": "A", "duration": 0, "loop": true}])", "A: a looping state needs a duration"},
    };
    for (const Case& c : cases) {
        const std::string e = loadError("Door", std::string(R"({"objects": [{"name": "Door", "components": [{"type": "Animator", "states": )") +
                                                    c.states + "}]}]}");
        // The prefix locates the file, object and field; the row's own fragment then gives the
        // reason.
        EXPECT_THAT(e, HasSubstr(std::string("assets/scenes/Door.json: /Door: Animator.states: ")))
            << c.what;
        EXPECT_THAT(e, HasSubstr(c.message)) << c.what;
    }
    // The default state is checked against the declared names at load, not when it would first
    // play.
    EXPECT_THAT(loadError("Door", R"({"objects": [{"name": "Door", "components": [{"type": "Animator", "defaultState": "Shut",
        "states": [{"name": "Open"}]}]}]})"),
                HasSubstr("no state is named \"Shut\""));
}

} // namespace
} // namespace scenetest
