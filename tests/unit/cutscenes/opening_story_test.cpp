// The opening story on its preview scene: the police car drives to the gate,
// its arrival starts the cuts, and the conversation hands over.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cutscenes/police_car.h"
#include "cutscenes/start_scene_cam_controller.h"
#include "platform/engine/engine.h"
#include "platform/motion/continuous_rotation.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "unit/cutscenes/story_fixture.h"

namespace storytest {
namespace {

const std::string kCar = "Vehicles/PoliceCar";
const std::string kGate = "Set/Gate";
const std::string kOfficer = "Cast/Policeman1";
const std::string kPanel = "UI/DialoguePanel";
// Child names under the car; the wheel test joins them to the car's path.
const char* const kWheels[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};

// The opening, run until the car enters the gate's trigger volume; T is that moment, in story time.
class Opening : public ::testing::Test {
protected:
    Opening() : s("PoliceCar") {}

    // This accessor and the two below look the component up on each call and dereference it at
    // once, so the scene must have it and they are not for use once the cut-scene is gone.
    PoliceCar& script() { return *s.must("").getComponent<PoliceCar>(); }
    StartSceneCamController& talk() { return *s.must("Cameras/Camera3").getComponent<StartSceneCamController>(); }
    engine::Animator& gate() { return *s.must(kGate).getComponent<engine::Animator>(); }

    // Steps frame by frame, as the arrival depends on the drive and not on a fixed time; tests
    // state later moments relative to the result. The 30 s limit turns a car that never arrives
    // into a failure instead of an endless loop.
    double arrive() {
        while (!script().carArrived && s.now() < 30) s.frame();
        EXPECT_TRUE(script().carArrived) << "the car reaches the gate";
        return s.now();
    }
    // Story time of the conversation's first character.
    double talkStarts(double T) { return T + 13.06; }
    // The conversation's length: each line typed at 0.01 s a character, then held 4 s.
    double talkLength() const {
        double total = 0;
        for (const auto& line : s.must("Cameras/Camera3").getComponent<StartSceneCamController>()->sequenceWiseDialogues)
            total += 0.01 * static_cast<double>(line.size()) + 4.0;
        return total;
    }

    Story s;
};

TEST_F(Opening, CarDrivesToTheGateUnderTheFirstCamera) {
    EXPECT_EQ(s.camera(), "Camer1");
    EXPECT_TRUE(s.moving(kCar));
    EXPECT_FALSE(gate().enabled()) << "the gate stands still until the car arrives";
    EXPECT_FALSE(s.shown(kOfficer));
    s.at(2.99);
    EXPECT_FALSE(s.shown("UI/SkipButton"));
    s.at(3.0);
    EXPECT_TRUE(s.shown("UI/SkipButton"));
    const double T = arrive();
    // Shows that the car was still on its way at 3.0, so the skip button did not wait for the
    // arrival.
    EXPECT_GT(T, 3.0);
    EXPECT_EQ(s.camera(), "Camer1");
}

TEST_F(Opening, ArrivalHaltsTheCarTwoSecondsAndOpensTheGate) {
    const double T = arrive();
    auto* car = s.must(kCar).getComponent<paths::WaypointFollower>();
    EXPECT_TRUE(car->isPaused());
    EXPECT_TRUE(gate().enabled());
    EXPECT_EQ(gate().lastPlayedState(), "GateOpenAnimation");
    // The halt is checked with some slack, 1.9 and 2.05 around the two seconds, rather than to the
    // frame.
    s.at(T + 1.9);
    EXPECT_TRUE(car->isPaused());
    s.at(T + 2.05);
    EXPECT_TRUE(car->isMoving()) << "the car drives on by itself";
}

// Follows the chain of cuts from the arrival: 9.0, 9.25, 11.75 and 13.05 s after it, mostly with a
// check just before each step so that an early one fails too.
TEST_F(Opening, CutsBehindTheBlackScreenToTheOfficerWhoWalksAndStandsGuard) {
    const double T = arrive();
    s.at(T + 8.99);
    EXPECT_EQ(s.camera(), "Camer1");
    EXPECT_FALSE(s.blackScreen().gameObject().activeSelf());
    s.at(T + 9.0);
    EXPECT_EQ(s.camera(), "Camera2");
    EXPECT_TRUE(s.blackScreen().gameObject().activeSelf()) << "the scene's black screen is opaque at the first cut";
    EXPECT_FALSE(s.shown(kOfficer));
    s.at(T + 9.24);
    EXPECT_EQ(s.camera(), "Camera2");
    s.at(T + 9.25);
    EXPECT_EQ(s.camera(), "Camera4");
    EXPECT_EQ(gate().lastPlayedState(), "GateCloseAnimation");
    EXPECT_TRUE(s.shown(kOfficer));
    EXPECT_FLOAT_EQ(s.blackScreen().color.a, 1.0f - 0.01f) << "shown again at alpha 1, first step at once";
    s.at(T + 10.24);
    EXPECT_TRUE(s.blackScreen().gameObject().activeSelf());
    // The fade takes 0.01 off the alpha per step and is gone one second after 9.25, so it is
    // slower in alpha per step than the 0.03 of the mission stories.
    s.at(T + 10.25);
    EXPECT_FALSE(s.blackScreen().gameObject().activeSelf());
    s.at(T + 11.74);
    EXPECT_EQ(s.state(kOfficer), "Idle1");
    s.at(T + 11.75);
    EXPECT_EQ(s.state(kOfficer), "Walking");
    EXPECT_TRUE(s.moving(kOfficer));
    s.at(T + 13.04);
    EXPECT_EQ(s.camera(), "Camera4");
    s.at(T + 13.05);
    EXPECT_EQ(s.state(kOfficer), "idleGun");
    EXPECT_EQ(s.camera(), "Camera3");
    // The cut to Camera3 shows the black screen for a single frame; the panel must not be up yet
    // in it.
    EXPECT_TRUE(s.blackScreen().gameObject().activeSelf());
    EXPECT_FALSE(s.shown(kPanel));
    s.frame(); // the next processing of delayed calls
    EXPECT_FALSE(s.blackScreen().gameObject().activeSelf());
    EXPECT_TRUE(s.shown(kPanel));
}

TEST_F(Opening, WheelsStopTurningAtTheFirstCut) {
    const double T = arrive();
    auto spin = [&](const char* w) { return s.must(kCar + "/" + w).getComponent<motion::ContinuousRotation>(); };
    auto turn = [&](const char* w) { return s.must(kCar + "/" + w).transform().localRotation(); };
    s.at(T + 8.99);
    // Taken one frame before the first cut at 9.0; the frame after it both turns the wheel a last
    // time and switches the rotation off.
    const engine::Quat before = turn("WheelFL");
    s.frame();
    for (const char* w : kWheels) EXPECT_FALSE(spin(w)->enabled()) << w;
    EXPECT_GT(std::abs(before.x - turn("WheelFL").x) + std::abs(before.w - turn("WheelFL").w), 1e-4f)
        << "it was still turning in its last frame";
    const engine::Quat stopped = turn("WheelFL");
    // A full second without change shows that nothing else keeps turning the wheel.
    s.run(1);
    EXPECT_FLOAT_EQ(turn("WheelFL").x, stopped.x);
    EXPECT_FLOAT_EQ(turn("WheelFL").w, stopped.w);
}

TEST_F(Opening, ConversationTypesEachLineInRealTimeAndHandsOverAfterTheLastHold) {
    const double T = arrive();
    const double t0 = talkStarts(T);
    const auto& lines = talk().sequenceWiseDialogues;
    // The checks below index the first two lines, so fewer must stop the test here.
    ASSERT_GE(lines.size(), 2u);
    s.at(t0);
    EXPECT_EQ(s.text(kPanel + "/Name"), talk().firstPerson);
    EXPECT_EQ(s.text(kPanel + "/Line"), lines[0].substr(0, 1));
    // The first character is there at the start, so after nine more steps of 0.01 s ten are shown.
    s.at(t0 + 0.09);
    EXPECT_EQ(s.text(kPanel + "/Line"), lines[0].substr(0, 10)) << "one character every 0.01 s";
    const double typed = 0.01 * static_cast<double>(lines[0].size());
    // Since the first character costs no wait, a line of 40 is complete at 0.39 s; the hold still
    // counts from 0.40.
    s.at(t0 + typed - 0.01);
    EXPECT_EQ(s.text(kPanel + "/Line"), lines[0]);
    s.at(t0 + typed + 3.99);
    EXPECT_EQ(s.text(kPanel + "/Line"), lines[0]) << "held 4 s";
    EXPECT_EQ(s.text(kPanel + "/Name"), talk().firstPerson);
    s.at(t0 + typed + 4.0);
    EXPECT_EQ(s.text(kPanel + "/Name"), talk().secondPerson);
    EXPECT_EQ(s.text(kPanel + "/Line"), lines[1].substr(0, 1));
    EXPECT_FALSE(talk().goNext);

    const double end = t0 + talkLength();
    s.at(end - 0.01);
    EXPECT_EQ(s.handOffs(), 0);
    EXPECT_TRUE(s.shown(kPanel));
    s.at(end);
    EXPECT_EQ(s.handOffs(), 1);
    // Read in the same step as the hand-off, before another frame passes.
    EXPECT_TRUE(talk().goNext);
    EXPECT_FALSE(s.must(kPanel).activeSelf());
    EXPECT_FALSE(s.cutSceneActive());
    s.run(30);
    EXPECT_EQ(s.handOffs(), 1);
    EXPECT_EQ(s.problems(), std::vector<std::string>{});
}

TEST_F(Opening, ConversationKeepsItsPaceUnderTheSlowTimeScale) {
    const double T = arrive();
    s.at(talkStarts(T));
    s.eng().time().timeScale = 0.2; // as the pause screen sets it
    const auto& lines = talk().sequenceWiseDialogues;
    // From here on the test counts frames instead of story time, since the conversation must
    // follow real time while the scale is 0.2.
    for (int k = 1; k <= 20; ++k) s.frame();
    EXPECT_EQ(s.text(kPanel + "/Line"), lines[0].substr(0, 21)) << "20 frames of 0.01 s real time";
    // The first line takes its size in frames plus 400 of hold, and 20 are already spent. With 50
    // characters 430 remain, and the speaker changes on the last of them.
    const int rest = static_cast<int>(lines[0].size()) - 20 + 400; // the remaining waits and the hold
    for (int k = 0; k < rest - 1; ++k) s.frame();
    EXPECT_EQ(s.text(kPanel + "/Name"), talk().firstPerson);
    s.frame();
    EXPECT_EQ(s.text(kPanel + "/Name"), talk().secondPerson);
    double realLeft = talkLength() - (0.01 * static_cast<double>(lines[0].size()) + 4.0);
    // Adding one half rounds to the nearest frame, so a quotient just under a whole number loses
    // none. One frame is held back for the hand-off itself.
    for (int k = 0; k < static_cast<int>(realLeft / kFrame + 0.5) - 1; ++k) s.frame();
    EXPECT_EQ(s.handOffs(), 0);
    s.frame();
    EXPECT_EQ(s.handOffs(), 1);
}

TEST_F(Opening, OnlyThePoliceCarOpensTheGate) {
    // A body that is not the police car stands in the trigger volume from the start.
    engine::GameObject* stray = s.eng().createObject("Stray");
    // Given in the script object's own space and turned into a world position, so the stray stays
    // in the volume wherever that object stands.
    const engine::Vec3 inTrigger = s.must("").transform().transformPoint({0, 1, 34 - 5.5});
    stray->transform().setPosition(inTrigger);
    auto* body = stray->addComponent<physics::Rigidbody>();
    // Kinematic, so gravity does not carry it out of the volume.
    body->setKinematic(true);
    stray->addComponent<physics::BoxCollider>();
    s.run(2);
    EXPECT_FALSE(script().carArrived);
    EXPECT_FALSE(gate().enabled());
    // No cut may be scheduled either; otherwise the cameras would change with no car at the gate.
    EXPECT_FALSE(script().isInvoking("cameraChanges"));
    const double T = arrive();
    EXPECT_GT(T, 2.0);
    EXPECT_EQ(gate().lastPlayedState(), "GateOpenAnimation");
}

TEST_F(Opening, LaterEntriesOfTheCarAreIgnored) {
    const double T = arrive();
    // Past the two-second halt, so the car is moving again and a second halt would be visible.
    s.at(T + 3);
    auto* car = s.must(kCar).getComponent<paths::WaypointFollower>();
    ASSERT_TRUE(car->isMoving());
    script().OnTriggerEnter(s.must(kCar)); // as if it came through the volume again
    EXPECT_TRUE(car->isMoving()) << "not halted a second time";
    s.at(T + 9.25);
    EXPECT_EQ(gate().lastPlayedState(), "GateCloseAnimation");
    // A second run begun at T + 3 would cut to Camera2 at T + 12, so Camera4 still drawing here
    // rules it out. The first run leaves Camera4 only at T + 13.05.
    s.at(T + 12.1);
    EXPECT_EQ(gate().lastPlayedState(), "GateCloseAnimation") << "no second opening, no second run of the cuts";
    EXPECT_EQ(s.camera(), "Camera4");
}

TEST_F(Opening, WithoutTheCarOnlyTheSkipButtonHandsOver) {
    // With the follower stopped the car never enters the volume, and 40 s is longer than arrive()
    // would wait for it.
    s.must(kCar).getComponent<paths::WaypointFollower>()->stop();
    s.run(40);
    EXPECT_FALSE(script().carArrived);
    EXPECT_EQ(s.camera(), "Camer1");
    EXPECT_EQ(s.handOffs(), 0);
    ASSERT_TRUE(s.skip());
    EXPECT_EQ(s.handOffs(), 1);
}

TEST_F(Opening, SkipBeforeTheGateHandsOverAtOnceAndNoCutFollows) {
    s.at(3.0);
    ASSERT_TRUE(s.skip());
    EXPECT_EQ(s.handOffs(), 1);
    s.frame();
    EXPECT_TRUE(s.cutSceneGone());
    // Long enough for the drive and the cuts after it, had they still been running.
    s.run(60);
    EXPECT_EQ(s.handOffs(), 1);
    EXPECT_EQ(s.problems(), std::vector<std::string>{});
}

TEST_F(Opening, SkipDuringTheConversationEndsItWithTheCutScene) {
    const double T = arrive();
    // Worked out before the skip, because the component holding the lines goes with the cut-scene.
    const double length = talkLength();
    s.at(talkStarts(T) + 5);
    ASSERT_TRUE(s.shown(kPanel));
    ASSERT_TRUE(s.skip());
    EXPECT_EQ(s.handOffs(), 1);
    s.frame();
    EXPECT_TRUE(s.cutSceneGone());
    s.run(length + 5);
    EXPECT_EQ(s.handOffs(), 1) << "the conversation went with the cut-scene and never hands over again";
}

} // namespace
} // namespace storytest
