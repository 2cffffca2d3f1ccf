// The seven mission stories on their preview scenes: at each listed moment,
// the camera that draws, who is on screen, whether the black screen covers
// the view, and what the characters are doing; then the hand-off at the
// story's natural length and the skip button.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "unit/cutscenes/story_fixture.h"

namespace storytest {
namespace {

// Shown and Hidden test whether the black screen's object is active, not how opaque it is; Any
// leaves it unchecked, for moments where a fade is not the point.
enum class Black { Any, Shown, Hidden };

// One row of a timetable. The trailing fields have defaults, so a row may stop after the camera;
// whatever is left out is not checked at that moment.
struct Moment {
    double at;
    std::string camera; // "" = not checked
    std::vector<std::string> shown = {};
    std::vector<std::string> hidden = {};
    Black black = Black::Any;
    // Pairs of object path and the state expected there. A door is listed with an empty state up
    // to the moment it opens.
    std::vector<std::pair<std::string, std::string>> states = {};
    // Objects that must be under way. There is no counterpart for standing still, so an object
    // left out of this list may be doing either.
    std::vector<std::string> moving = {};
};

// What one scene is expected to do. Moments before the end are checked while the story plays;
// moments at or after it are checked apart, once the hand-off has been seen not to come early.
struct Timetable {
    std::string scene;
    double end; // the hand-off
    std::vector<Moment> moments;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Timetable. Failures then name the scene instead of dumping the struct's bytes.
void PrintTo(const Timetable& t, std::ostream* os) { *os << t.scene; }

const std::string P1 = "Cast/Policeman1", P2 = "Cast/Policeman2", P3 = "Cast/Policeman3", P4 = "Cast/Policeman4";
const std::string PR = "Cast/Prisoner", PR2 = "Cast/Prisoner2";
const std::string GUN1 = "Cast/Policeman1/Hips/Torso/ArmR/Gun", GUN2 = "Cast/Policeman2/Hips/Torso/ArmR/Gun";

// Rows come in pairs 0.01 s apart, the last moment before a change and the moment of it, so a step
// that is one frame early or late fails. The fade that starts at 8.5 lasts 2.04 s: still shown at
// 10.53, hidden at 10.54.
std::vector<Moment> cutScene2() {
    return {
        {0.99, "Camera1", {GUN1, GUN2, P1, P2, PR}, {}, Black::Hidden, {{P1, "Idle1"}}},
        {1.0, "Camera1", {}, {GUN1, GUN2}, Black::Hidden, {{P1, "Walking"}, {P2, "Walking"}, {PR, "Walking"}},
         {P1, P2, PR}},
        {6.49, "Camera1", {}, {GUN1, GUN2}, Black::Any, {{P1, "Walking"}, {PR, "Walking"}}},
        {6.5, "Camera1", {GUN1, GUN2}, {}, Black::Any, {{P1, "idleGun"}, {PR, "Idle1"}, {P2, "idleGun"}}},
        {6.99, "", {}, {}, Black::Any, {{"Vehicles/Bus/Door", ""}}},
        {7.0, "", {}, {}, Black::Any, {{"Vehicles/Bus/Door", "DoorOpen"}}},
        {8.49, "Camera1", {P1, P2, PR}, {}, Black::Hidden},
        {8.5, "Camera2", {}, {P1, P2, PR}, Black::Shown},
        {10.53, "Camera2", {}, {}, Black::Shown},
        {10.54, "Camera2", {}, {}, Black::Hidden},
    };
}

// The cars start at 0.5 while the cast is still hidden; the cast appears at the cut at 9.5, under
// the black screen. That fade ends at 9.5 + 2.04 = 11.54, and the hand-off at 12.54 follows one
// second later.
std::vector<Moment> cutScene3() {
    return {
        {0.49, "Camera0", {}, {P1, P2, PR}, Black::Hidden},
        {0.5, "Camera0", {}, {}, Black::Hidden, {}, {"Vehicles/PoliceCar", "Vehicles/EnemyCar"}},
        {2.49, "Camera0"},
        {2.5, "Camera1"},
        {9.49, "Camera1", {}, {P1, P2, PR}, Black::Hidden},
        {9.5, "Camera2", {P1, P2, PR}, {}, Black::Shown, {{PR, "Bend"}}},
        {11.53, "Camera2", {}, {}, Black::Shown},
        {11.54, "Camera2", {}, {}, Black::Hidden},
    };
}

// The prisoner stops at 10.0 and the policemen a second later, so the two stops are pinned
// separately. At 12.0 the first cast is swapped for the second behind the black screen, while the
// cut to Camera4 at 15.0 comes without it.
std::vector<Moment> cutScene4() {
    return {
        {0.99, "Camera1", {GUN1, GUN2, P1, P2, PR}, {P3, P4, PR2, "Vehicles/PoliceCar"}, Black::Hidden},
        {1.0, "Camera1", {}, {GUN1, GUN2}, Black::Hidden, {{P1, "Running"}, {P2, "Running"}, {PR, "Running"}},
         {P1, P2, PR}},
        {2.49, "Camera1"},
        {2.5, "Camera2"},
        {9.99, "Camera2", {}, {}, Black::Any, {{PR, "Running"}}},
        {10.0, "Camera2", {}, {}, Black::Any, {{PR, "Idle1"}, {P1, "Running"}, {P2, "Running"}}},
        {10.99, "Camera2", {}, {GUN1, GUN2}, Black::Any, {{P1, "Running"}}},
        {11.0, "Camera2", {GUN1, GUN2}, {}, Black::Hidden, {{P1, "idleGun"}, {P2, "idleGun"}}},
        {11.99, "Camera2", {P1, P2, PR}, {P3, P4, PR2}, Black::Hidden},
        {12.0, "Camera3", {P3, P4, PR2}, {P1, P2, PR}, Black::Shown, {{PR2, "Bend"}}},
        {14.03, "Camera3", {}, {}, Black::Shown},
        {14.04, "Camera3", {}, {}, Black::Hidden},
        {14.99, "Camera3", {}, {"Vehicles/PoliceCar"}},
        {15.0, "Camera4", {"Vehicles/PoliceCar"}, {}, Black::Hidden, {}, {"Vehicles/PoliceCar"}},
    };
}

// The policeman starts walking at 16.0 although the fade begun at 14.0 runs until 16.04, so the
// walk must not wait for the fade's end. The stick disappears in the same step that bends the
// prisoner.
std::vector<Moment> cutScene5() {
    const std::string stick = "Cast/Prisoner/Hips/Torso/ArmR/Stick";
    return {
        {2.99, "Camera1", {PR, stick}, {"Vehicles/PoliceCar", P1}, Black::Hidden},
        {3.0, "Camera2", {"Vehicles/PoliceCar"}, {}, Black::Shown, {}, {"Vehicles/PoliceCar"}},
        {5.03, "Camera2", {}, {}, Black::Shown},
        {5.04, "Camera2", {}, {}, Black::Hidden},
        {13.99, "Camera2", {}, {P1}, Black::Hidden},
        {14.0, "Camera3", {P1}, {}, Black::Shown},
        {15.99, "Camera3", {}, {}, Black::Any, {{P1, "Idle1"}}},
        {16.0, "Camera3", {}, {}, Black::Any, {{P1, "Walking"}}, {P1}},
        {16.04, "Camera3", {}, {}, Black::Hidden},
        {19.99, "Camera3", {stick}, {}, Black::Hidden, {{P1, "Walking"}, {PR, "Idle1"}}},
        {20.0, "Camera3", {}, {stick}, Black::Hidden, {{P1, "idleGun"}, {PR, "Bend"}}},
    };
}

// Two casts play here: the first leaves at 11.5 as the second arrives with the bus. The row at
// 20.0 equals the scene's end, so the timetable test checks it after the hand-off rather than in
// its main loop.
std::vector<Moment> cutScene6() {
    const std::string thief = "Cast/Thief", cop = "Cast/Policeman", gun = "Cast/Policeman/Hips/Torso/ArmR/Gun";
    const std::string cop2 = "Cast/Policeman2", thief2 = "Cast/Theif2", bus = "Vehicles/Bus";
    return {
        {0.99, "Camera1", {thief, cop, gun}, {cop2, thief2, bus}, Black::Hidden, {{thief, "Idle1"}}},
        {1.0, "Camera1", {}, {}, Black::Hidden, {{thief, "Running"}}, {thief}},
        {3.99, "Camera1", {gun}, {}, Black::Hidden, {{cop, "Idle1"}}},
        {4.0, "Camera3", {}, {gun}, Black::Shown, {{cop, "Running"}}, {cop}},
        {6.03, "Camera3", {}, {}, Black::Shown},
        {6.04, "Camera3", {}, {}, Black::Hidden},
        {9.99, "Camera3", {}, {}, Black::Any, {{thief, "Running"}}},
        {10.0, "Camera3", {}, {}, Black::Any, {{thief, "Idle1"}}},
        {10.49, "Camera3", {}, {gun}, Black::Any, {{cop, "Running"}}},
        {10.5, "Camera3", {gun}, {}, Black::Hidden, {{cop, "idleGun"}}},
        {11.49, "Camera3", {cop, thief}, {cop2, thief2, bus}, Black::Hidden},
        {11.5, "BusCamera", {cop2, thief2, bus}, {cop, thief}, Black::Shown, {}, {bus}},
        {13.54, "BusCamera", {}, {}, Black::Hidden},
        {17.49, "BusCamera"},
        {17.5, "Camera4"},
        {18.49, "Camera4", {}, {}, Black::Any, {{bus + "/Door", ""}}},
        {18.5, "Camera4", {}, {}, Black::Any, {{bus + "/Door", "DoorOpen"}}},
        {18.99, "Camera4", {}, {}, Black::Any, {{cop2, "Idle1"}, {thief2, "Idle1"}}},
        {19.0, "Camera4", {}, {}, Black::Any, {{cop2, "Walking"}, {thief2, "Walking"}}, {cop2, thief2}},
        // The last step sets both standing, then hands over.
        {20.0, "", {}, {}, Black::Any, {{cop2, "idleGun"}, {thief2, "Idle1"}}},
    };
}

// Black screens come up at 7.5, 10.5 and 18.5. The first two clear after 2.04 s, but the third
// would need until 20.54 and the story ends at 20.5, so no row here expects it hidden again.
std::vector<Moment> cutScene7() {
    const std::string enemy = "Vehicles/EnemyCar", wreck = "Vehicles/AccidentalEnemyCar";
    const std::string backup = "Vehicles/OriginalPoliceCar", pr1 = "Cast/Prisoner1", pr2 = "Cast/Prisoner2";
    return {
        {0.49, "Camera0", {enemy}, {wreck, backup, pr1, pr2, P1, P2}, Black::Hidden},
        {0.5, "Camera0", {}, {}, Black::Hidden, {}, {enemy, "Vehicles/PoliceCar"}},
        {2.49, "Camera0"},
        {2.5, "Camera1"},
        {7.49, "Camera1", {enemy}, {wreck, pr1, pr2}, Black::Hidden},
        {7.5, "Camera2", {wreck, pr1, pr2}, {enemy}, Black::Shown},
        {9.54, "Camera2", {}, {}, Black::Hidden},
        {10.49, "Camera2", {}, {backup}, Black::Hidden},
        {10.5, "PoliceCamera", {backup}, {}, Black::Shown, {}, {backup}},
        {12.54, "PoliceCamera", {}, {}, Black::Hidden},
        {18.49, "PoliceCamera", {backup}, {P1, P2}, Black::Hidden},
        // camera4 draws over policeCamera, which stays on.
        {18.5, "Camera4", {P1, P2, "Cameras/PoliceCamera"}, {backup}, Black::Shown},
        {19.49, "Camera4", {}, {}, Black::Any, {{pr1, "Idle1"}, {pr2, "Idle1"}}},
        {19.5, "Camera4", {}, {}, Black::Any, {{pr1, "Bend"}, {pr2, "Bend"}}},
        // The hand-off comes while the last fade still runs.
        {20.49, "Camera4", {"Cameras/PoliceCamera"}, {}, Black::Shown},
    };
}

// Camera1 draws twice, before 3.0 and again from 9.0, with Fighter3 in Fighter1's place the second
// time. The fades from 3.0, 9.0 and 12.0 last 2.04 s each, so every one is over before the next
// begins.
std::vector<Moment> cutScene8() {
    const std::string f1 = "Cast/Fighter1", f2 = "Cast/Fighter2", f3 = "Cast/Fighter3", car = "Vehicles/PoliceCar";
    return {
        {2.99, "Camera1", {f1, f2}, {f3, car, P1, P2}, Black::Hidden, {{f1, "Fight"}, {f2, "Fight"}}},
        {3.0, "Camera2", {car}, {}, Black::Shown, {}, {car}},
        {5.04, "Camera2", {}, {}, Black::Hidden},
        {8.99, "Camera2", {f1}, {f3, P1, P2}, Black::Hidden},
        {9.0, "Camera1", {f3, P1, P2}, {f1}, Black::Shown, {{f2, "Idle1"}, {f3, "Idle1"}}},
        {11.04, "Camera1", {}, {}, Black::Hidden},
        {11.99, "Camera1", {}, {}, Black::Hidden, {{f2, "Idle1"}}},
        {12.0, "Camera3", {}, {}, Black::Shown, {{f2, "Bend"}, {f3, "Bend"}}},
        {14.03, "Camera3", {}, {}, Black::Shown},
        {14.04, "Camera3", {}, {}, Black::Hidden},
    };
}

// Built once, on the first call, and shared by reference. An entry added here gets all three
// parameterised tests below. The two pairs of scenes that tell the same story use the same rows
// and the same end, so a changed row counts for both.
const std::vector<Timetable>& timetables() {
    static const std::vector<Timetable> all = {
        {"CutScene2", 18.04, cutScene2()},
        {"CutScene2_Court", 18.04, cutScene2()},
        {"CutScene3", 12.54, cutScene3()},
        {"CutScene4", 22.0, cutScene4()},
        {"CutScene4_LastTransfer", 22.0, cutScene4()},
        {"CutScene5", 21.5, cutScene5()},
        {"CutScene6", 20.0, cutScene6()},
        {"CutScene7", 20.5, cutScene7()},
        {"CutScene8", 15.0, cutScene8()},
    };
    return all;
}

// Holds no state of its own: each test builds a fresh Story from its parameter, so a skipped or
// finished story cannot leak into another test.
class MissionStory : public ::testing::TestWithParam<Timetable> {};

// Moves the story on to the moment and checks what the row lists. Callers pass moments in rising
// time, since the story is played forward. The checks are non-fatal, so one run reports every
// mismatch of a moment and goes on to the next.
void expectMoment(Story& s, const Moment& m) {
    s.at(m.at);
    SCOPED_TRACE("at " + std::to_string(m.at) + " s");
    // The skip rule applies while the cut-scene is up. In CutScene6 the row at 20.0 is checked
    // after the hand-off, when it is no longer active, so the button is left out there.
    if (s.cutSceneActive()) {
        // The small tolerance makes a moment written as 3.0 count as having reached three seconds
        // despite rounding, while 2.99 stays clearly below it.
        EXPECT_EQ(s.shown("UI/SkipButton"), m.at >= 3.0 - 1e-9) << "the skip button shows from 3 s";
    }
    if (!m.camera.empty()) {
        EXPECT_EQ(s.camera(), m.camera);
    }
    for (const auto& o : m.shown) EXPECT_TRUE(s.shown(o)) << o << " should be on screen";
    for (const auto& o : m.hidden) EXPECT_FALSE(s.shown(o)) << o << " should be hidden";
    // Only the active flag counts. At 20.49 in CutScene7 the alpha has already run below zero, yet
    // the screen still counts as shown because the fade's end has not switched it off.
    if (m.black == Black::Shown) {
        EXPECT_TRUE(s.blackScreen().gameObject().activeSelf());
    } else if (m.black == Black::Hidden) {
        EXPECT_FALSE(s.blackScreen().gameObject().activeSelf());
    }
    for (const auto& [o, st] : m.states) EXPECT_EQ(s.state(o), st) << o;
    for (const auto& o : m.moving) EXPECT_TRUE(s.moving(o)) << o << " should be on its way";
}

TEST_P(MissionStory, PlaysItsTimetableAndHandsOverAtItsEnd) {
    const Timetable& tt = GetParam();
    // The parameter is const and shared, so the rows are copied before more are added.
    std::vector<Moment> moments = tt.moments;
    // These two rows check nothing but the skip button, so its appearance between 2.99 and 3.0 is
    // tested in every scene, even where the timetable has no row near it.
    moments.push_back({2.99, ""});
    moments.push_back({3.0, ""});
    // The added rows must be moved into place because the story is played forward. A stable sort
    // keeps rows of equal time in order: CutScene5 has its own 2.99 and 3.0, and they stay ahead
    // of the added ones.
    std::stable_sort(moments.begin(), moments.end(), [](const Moment& a, const Moment& b) { return a.at < b.at; });
    Story s(tt.scene);
    for (const Moment& m : moments) {
        // Rows at or past the end wait for the loop further down; playing them here would already
        // pass the hand-off that the next check expects not to have happened.
        if (m.at >= tt.end) continue;
        expectMoment(s, m);
    }
    // One hundredth of a second before the end nothing may have been handed over. Together with
    // the check at the end itself this pins the hand-off to a single frame.
    s.at(tt.end - 0.01);
    EXPECT_EQ(s.handOffs(), 0);
    EXPECT_TRUE(s.cutSceneActive());
    // Of the current timetables only CutScene6 has such a row, at 20.0. It runs through the
    // original list, so the two added rows are not repeated.
    for (const Moment& m : tt.moments) {
        if (m.at >= tt.end) expectMoment(s, m);
    }
    s.at(tt.end);
    EXPECT_EQ(s.handOffs(), 1);
    EXPECT_FALSE(s.cutSceneActive()) << "the mission controller takes the screen back";
    // Five more seconds give a leftover timer the chance to hand over a second time.
    s.run(5);
    EXPECT_EQ(s.handOffs(), 1);
    EXPECT_EQ(s.problems(), std::vector<std::string>{}) << "the scene gives every step what it needs";
}

// The skip at the first moment it can be pressed, in the middle, and just before the end.
TEST_P(MissionStory, SkipHandsOverOnceAndNothingOfTheStoryRunsAfterIt) {
    const Timetable& tt = GetParam();
    // For CutScene2, which ends at 18.04, the skips come at 3.0, 9.025 and 17.54; the middle one
    // lands inside the fade that starts at 8.5.
    for (double when : {3.0, tt.end / 2 + 0.005, tt.end - 0.5}) {
        SCOPED_TRACE("skip at " + std::to_string(when));
        Story s(tt.scene);
        s.at(when);
        // Fatal on purpose of the rest: without an accepted press, every later check would be
        // about an unskipped story.
        ASSERT_TRUE(s.skip());
        // Checked before any further frame, so the press itself has to hand over.
        EXPECT_EQ(s.handOffs(), 1) << "at once";
        s.frame();
        EXPECT_TRUE(s.cutSceneGone());
        // The argument is a duration, so this plays until three seconds past the natural end,
        // whenever the skip came. A step or hand-off still scheduled would come due in that time.
        s.run(tt.end + 3 - s.now());
        EXPECT_EQ(s.handOffs(), 1);
        EXPECT_EQ(s.problems(), std::vector<std::string>{});
    }
}

TEST_P(MissionStory, SkipButtonCannotBePressedBeforeThreeSeconds) {
    Story s(GetParam().scene);
    s.at(2.99);
    EXPECT_FALSE(s.skip());
    EXPECT_EQ(s.handOffs(), 0);
}

// The scene name becomes the test's suffix, so it must be unique in the list and hold only
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Stories, MissionStory, ::testing::ValuesIn(timetables()),
                         [](const ::testing::TestParamInfo<Timetable>& i) { return i.param.scene; });

// ---- the steps the fades' ends carry on --------------------------------------------------

TEST(MissionStoryFades, CutScene2CameraCranesHalfASecondAfterTheFadeAndHandsOverSevenSecondsLater) {
    Story s("CutScene2");
    auto* crane = s.must("Cameras/Camera2").getComponent<engine::Animator>();
    ASSERT_NE(crane, nullptr);
    s.at(8.5);
    // Kept as a copy from the moment Camera2 takes over, to measure the later movement against.
    const engine::Vec3 from = s.must("Cameras/Camera2").transform().position();
    s.at(11.03);
    // The fade ends at 10.54 and the animation may start half a second later, at 11.04; this is
    // the frame before.
    EXPECT_FALSE(crane->enabled());
    EXPECT_NEAR(s.blackScreen().color.a, -0.02f, 1e-5f) << "34 steps of 0.03, never clamped";
    s.at(11.04);
    EXPECT_TRUE(crane->enabled());
    s.at(14);
    const engine::Vec3 mid = s.must("Cameras/Camera2").transform().position();
    EXPECT_GT((mid - from).length(), 1.0f) << "the camera moves once its animation plays";
    EXPECT_EQ(s.camera(), "Camera2");
    // Seven seconds from 11.04 give 18.04. The chain hangs on the fade's end, so a change to the
    // fade's length moves the crane and the hand-off too.
    s.at(18.03);
    EXPECT_EQ(s.handOffs(), 0);
    s.at(18.04);
    EXPECT_EQ(s.handOffs(), 1);
}

TEST(MissionStoryFades, CutScene2FadesFromTheAlphaItsFirstFrameSet) {
    Story s("CutScene2");
    // The scene leaves the black screen transparent; the first frame sets it opaque without showing it.
    EXPECT_FALSE(s.blackScreen().gameObject().activeSelf());
    EXPECT_FLOAT_EQ(s.blackScreen().color.a, 1.0f);
    s.at(8.5);
    EXPECT_FLOAT_EQ(s.blackScreen().color.a, 0.97f) << "the first step comes at once";
}

TEST(MissionStoryFades, CutScene3HandsOverOneSecondAfterItsFadeEnds) {
    Story s("CutScene3");
    s.at(11.54);
    EXPECT_FALSE(s.blackScreen().gameObject().activeSelf());
    // The alpha ends below zero, as 34 steps of 0.03 take 1.02 from 1, and it is not reset when
    // the screen is hidden.
    EXPECT_LT(s.blackScreen().color.a, 0.0f);
    s.at(12.53);
    EXPECT_EQ(s.handOffs(), 0);
    s.at(12.54);
    EXPECT_EQ(s.handOffs(), 1);
}

TEST(MissionStoryFades, CutScene7HandsOverWhileItsLastFadeRuns) {
    // The black screen shown at 18.5 would be clear at 20.54; the hand-off at 20.5 ends the fade.
    Story s("CutScene7");
    s.at(18.5);
    EXPECT_FLOAT_EQ(s.blackScreen().color.a, 0.97f);
    s.at(20.49);
    EXPECT_TRUE(s.blackScreen().gameObject().activeSelf()) << "its last step is done, its end not yet";
    s.at(20.5);
    EXPECT_FALSE(s.cutSceneActive());
    // Long past 20.54, when the fade would have hidden the screen had it still been running.
    s.run(3);
    EXPECT_TRUE(s.blackScreen().gameObject().activeSelf()) << "the fade stopped with the cut-scene object";
}

} // namespace
} // namespace storytest
