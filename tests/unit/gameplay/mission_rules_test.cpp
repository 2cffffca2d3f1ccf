// The mission's rules in the real scene: the keypad at a gate check, the
// parking gauge, police contact and the black-screen fade.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "gameplay/autopilot.h"
#include "gameplay/game_play.h"
#include "gameplay/play_ui.h"
#include "mission_fixture.h"
#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/ui.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

using engine::GameObject;
using gameplaytest::Mission;

namespace {

// Level 7 runs straight south from its start to its gate check.
constexpr int kStraightLevel = 7;

// A kinematic body is how these tests recognise a vehicle that is being held; driving needs it to
// be non-kinematic.
physics::Rigidbody& bodyOf(Mission& m) { return *m.ui().vehicle()->getComponent<physics::Rigidbody>(); }

// The panel opens and closes by scaling: 0 is closed, 1 is fully open.
float keypadScale(Mission& m) { return m.ui().dialoguePanel->transform().localScale().x; }

// Counts over everything recorded since the engine started, so a test that cares about one action
// compares with a count taken before it.
int countCalls(Mission& m, const std::string& clip) {
    int n = 0;
    for (const auto& c : engine::headlessAudio(m.engine())->calls()) n += c.clip == clip;
    return n;
}

bool logged(Mission& m, const std::string& text) {
    for (const auto& l : m.engine().log().lines())
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

// Starts the level, presses Drive and waits a frame for the vehicle's trigger handler.
void drive(Mission& m, int level, int vehicle) {
    // An ASSERT that fails in a helper leaves only the helper; the calling test carries on with
    // its next line.
    ASSERT_TRUE(m.start(level, vehicle));
    ASSERT_TRUE(m.untilObjective());
    ASSERT_TRUE(m.press("onClickDriveButton"));
    m.frames(2);
    ASSERT_NE(GamePlay::instance(m.engine()), nullptr);
}

// Drives straight on until the gate check holds the vehicle and the keypad is fully open.
void reachGateCheck(Mission& m, int vehicle = 0) {
    drive(m, kStraightLevel, vehicle);
    engine::DriveInput in;
    in.throttle = 0.6f;
    // The throttle stays applied until other input is set, which is why it is cleared once the
    // vehicle is held.
    m.engine().input().setDrive(in);
    ASSERT_TRUE(m.until([&] { return bodyOf(m).kinematic(); }, 60)) << "never reached the gate check";
    m.engine().input().setDrive({});
    EXPECT_FALSE(m.ui().level()->findChild("GateCheck")->activeSelf()) << "a check fires once";
    ASSERT_TRUE(m.until([&] { return keypadScale(m) >= 1.0f; }, 1.0));
}

void type(Mission& m, const std::string& digits) {
    for (char c : digits) {
        // The digit character becomes the button's int argument: '7' - '0' is 7. Only '0' to '9'
        // make sense here, because press treats a negative argument as no argument.
        ASSERT_TRUE(m.press("onClickButton", c - '0'));
        m.frames(3);
    }
}

} // namespace

TEST(Keypad, RightCodeReleasesTheVehicleAbout2SecondsAfterOk) {
    Mission m;
    reachGateCheck(m);
    PlayUI& ui = m.ui();
    const std::string code = ui.mypassword->text;
    ASSERT_EQ(code.size(), 4u);
    type(m, code);
    EXPECT_EQ(ui.enterPassword->text, code);
    ASSERT_TRUE(m.press("onClickOkButton"));
    // Read from the game clock right after the press, so the measured delay includes no earlier
    // frames.
    const double ok = m.engine().time().time;
    EXPECT_EQ(ui.enterPassword->text, "");
    ASSERT_TRUE(m.until([&] { return !bodyOf(m).kinematic(); }, 4));
    const double released = m.engine().time().time - ok;
    EXPECT_GE(released, 2.1 - 1e-6);
    // The release is noticed only between frames, so two and a half frames of slack are allowed:
    // at most about 2.142 s.
    EXPECT_LE(released, 2.1 + 2.5 / 60);
    EXPECT_EQ(keypadScale(m), 0.0f);
    EXPECT_EQ(ui.level4gate->getComponent<engine::Animator>()->lastPlayedState(), "Level4GateOpen");
    EXPECT_EQ(countCalls(m, "gate"), 1);
    EXPECT_FALSE(ui.busActive);
}

TEST(Keypad, WrongCodeClearsTheEntryAndKeepsThePanelOpen) {
    Mission m;
    reachGateCheck(m, 2);
    PlayUI& ui = m.ui();
    const std::string code = ui.mypassword->text;
    std::string wrong = code;
    // Changes the first digit so that the entry surely differs yet is still typeable: '4' becomes
    // '5', and '9' becomes '1' because adding one would leave the digits.
    wrong[0] = wrong[0] == '9' ? '1' : static_cast<char>(wrong[0] + 1);
    type(m, wrong);
    ASSERT_TRUE(m.press("onClickOkButton"));
    EXPECT_EQ(ui.enterPassword->text, "");
    EXPECT_TRUE(logged(m, "your password is incorrect"));
    // Longer than the 2.1 s a right code takes, so a release started by mistake would show by now.
    m.seconds(3);
    EXPECT_EQ(keypadScale(m), 1.0f);
    EXPECT_TRUE(bodyOf(m).kinematic());
    EXPECT_EQ(ui.level4gate->getComponent<engine::Animator>()->lastPlayedState(), "");
    // A second try with the right code goes through.
    type(m, code);
    ASSERT_TRUE(m.press("onClickOkButton"));
    EXPECT_TRUE(m.until([&] { return !bodyOf(m).kinematic(); }, 3));
}

TEST(Keypad, ClearMakesNoSoundWhereDigitsClick) {
    Mission m;
    reachGateCheck(m, 4);
    // Getting to the keypad already pressed a button, so clicks are counted from here.
    const int clicks = countCalls(m, "click");
    type(m, "12");
    EXPECT_EQ(countCalls(m, "click"), clicks + 2);
    // Takes the total number of audio calls, not just clicks, so any sound made by Clear is
    // caught.
    const std::size_t calls = engine::headlessAudio(m.engine())->calls().size();
    ASSERT_TRUE(m.press("onClickClearButton"));
    m.frames(2);
    EXPECT_EQ(m.ui().enterPassword->text, "");
    EXPECT_EQ(engine::headlessAudio(m.engine())->calls().size(), calls);
}

TEST(Keypad, OnLevel8ARightCodeClosesThePanelAndNothingMore) {
    Mission m;
    drive(m, 8, 1);
    PlayUI& ui = m.ui();
    // This level has no gate check to hold the vehicle and open the keypad, so the test does both
    // by hand.
    EXPECT_EQ(ui.level()->findChild("GateCheck"), nullptr);
    // Held as a gate check would hold it.
    bodyOf(m).setKinematic(true);
    ui.showDialoguePanel();
    ASSERT_TRUE(m.until([&] { return keypadScale(m) >= 1.0f; }, 1.0));
    type(m, ui.mypassword->text);
    ASSERT_TRUE(m.press("onClickOkButton"));
    m.seconds(4);
    EXPECT_EQ(keypadScale(m), 0.0f);
    EXPECT_TRUE(bodyOf(m).kinematic());
    EXPECT_FALSE(ui.busActive);
    EXPECT_EQ(countCalls(m, "gate"), 0);
    // This is the gate opened when the level starts, not an effect of the code; no "gate" sound
    // was played either.
    EXPECT_EQ(ui.level1gate->getComponent<engine::Animator>()->lastPlayedState(), "GateOpenAnimation");
}

TEST(Parking, The202ndStepInTheBayWins) {
    Mission m;
    drive(m, 3, 0);
    PlayUI& ui = m.ui();
    GamePlay& gp = *GamePlay::instance(m.engine());
    GameObject& car = gp.gameObject();
    GameObject& bay = *ui.level()->findChild("ParkingBay");
    // The contacts are dispatched directly with no frames between them, so the count is exact.
    // Each step adds 0.005, giving about 1.005 after 201; the float sum is 1.0049993. That is
    // already a full gauge, but the win comes only with the next step.
    for (int i = 0; i < 201; ++i) m.engine().dispatchTriggerStay(car, bay);
    EXPECT_FLOAT_EQ(gp.ParkingTime, 1.0049993f);
    EXPECT_FLOAT_EQ(gp.ParkingImage->fillAmount(), 1.0f);
    EXPECT_FALSE(ui.LevelCompletedPanel->activeSelf());
    m.engine().dispatchTriggerStay(car, bay);
    EXPECT_TRUE(ui.LevelCompletedPanel->activeSelf());
    EXPECT_FALSE(bay.getComponent<physics::BoxCollider>()->enabled());
    EXPECT_EQ(m.prefs().getInt("Cash"), 1);
    // Level 3 was played, so the stored value moves on to 4.
    EXPECT_EQ(m.prefs().getInt("LevelPlayed"), 4);
}

TEST(Parking, LeavingTheBayEmptiesTheGauge) {
    Mission m;
    drive(m, 0, 3);
    PlayUI& ui = m.ui();
    GamePlay& gp = *GamePlay::instance(m.engine());
    GameObject& car = gp.gameObject();
    GameObject& bay = *ui.level()->findChild("ParkingBay");
    for (int i = 0; i < 150; ++i) m.engine().dispatchTriggerStay(car, bay);
    // 150 steps of 0.005 fill the gauge to about 0.75.
    EXPECT_GT(gp.ParkingImage->fillAmount(), 0.7f);
    m.engine().dispatchTriggerExit(car, bay);
    EXPECT_FLOAT_EQ(gp.ParkingTime, 0);
    EXPECT_FLOAT_EQ(gp.ParkingImage->fillAmount(), 0);
    // Had the earlier 150 steps been kept, 52 more would have won. From zero, 201 stop one step
    // short.
    for (int i = 0; i < 201; ++i) m.engine().dispatchTriggerStay(car, bay);
    EXPECT_FALSE(ui.LevelCompletedPanel->activeSelf()) << "the count starts again from zero";
}

namespace {

// Stands the vehicle still in the middle of the level's parking bay.
void standInTheBay(Mission& m) {
    GameObject& car = *m.ui().vehicle();
    const engine::Vec3 bay = m.ui().level()->findChild("ParkingBay")->transform().position();
    const engine::Vec3 at = car.transform().position();
    // Made kinematic before the move so that physics does not push it out of the bay. It keeps its
    // own height and takes only x and z from the bay.
    bodyOf(m).setKinematic(true);
    car.transform().setPosition({bay.x, at.y, bay.z});
}

int adRequests(Mission& m) {
    int n = 0;
    // Either message counts as one request, and the whole line must match.
    for (const auto& l : m.engine().log().lines()) n += l.text == "showAdmobInter" || l.text == "ShowUnity";
    return n;
}

} // namespace

TEST(Parking, TheGaugeStaysFullAtTheWin) {
    // Disabling the bay's collider at the win reports the vehicle leaving the bay.
    Mission m;
    drive(m, 3, 0);
    standInTheBay(m);
    PlayUI& ui = m.ui();
    // Here the physics steps themselves count up: 202 steps of 0.02 s take about 4 s, inside the 6
    // s allowed.
    ASSERT_TRUE(m.until([&] { return ui.LevelCompletedPanel->activeSelf(); }, 6));
    GamePlay& gp = *GamePlay::instance(m.engine());
    // The same value as after 201 steps, so the winning step adds nothing and the exit report does
    // not reset it.
    EXPECT_FLOAT_EQ(gp.ParkingTime, 1.0049993f);
    EXPECT_FLOAT_EQ(gp.ParkingImage->fillAmount(), 1.0f);
    m.seconds(1);
    EXPECT_FLOAT_EQ(gp.ParkingImage->fillAmount(), 1.0f);
}

TEST(Parking, NothingIsWonBehindThePausePanel) {
    Mission m;
    drive(m, 0, 1);
    standInTheBay(m);
    PlayUI& ui = m.ui();
    GamePlay& gp = *GamePlay::instance(m.engine());
    ASSERT_TRUE(m.until([&] { return gp.ParkingTime > 0.5f; }, 3));
    ASSERT_TRUE(m.press("onClickPauseButton"));
    const float held = gp.ParkingTime;
    // Unpaused counting over 150 steps would add 0.75 to a value above 0.5 and win, so an
    // unchanged gauge shows that counting really stopped.
    m.seconds(15); // 3 s of game time, 150 physics steps
    EXPECT_FLOAT_EQ(gp.ParkingTime, held);
    EXPECT_FALSE(ui.LevelCompletedPanel->activeSelf());
    ASSERT_TRUE(m.press("onClickResumeButton"));
    // Held again after resuming, so that the vehicle stays put in the bay while the rest of the
    // gauge fills.
    bodyOf(m).setKinematic(true);
    EXPECT_TRUE(m.until([&] { return ui.LevelCompletedPanel->activeSelf(); }, 3));
    EXPECT_FALSE(ui.pausePanel->activeSelf());
}

TEST(Police, TheFirstContactLosesOnceAndSaysWhy) {
    Mission m;
    drive(m, 5, 2);
    PlayUI& ui = m.ui();
    GameObject& car = GamePlay::instance(m.engine())->gameObject();
    GameObject& officer = *ui.level()->findChild("Police")->child(0);
    // Ads may have been requested before this point, so only the increase is checked.
    const int ads = adRequests(m);
    // Three contacts ten frames apart: the first loses, and the other two must add no sound and no
    // ad request.
    for (int i = 0; i < 3; ++i) {
        m.engine().dispatchCollisionEnter(car, officer);
        m.frames(10);
    }
    EXPECT_TRUE(ui.gameOverPanel->activeSelf());
    EXPECT_EQ(ui.gameOverReason->text, "You hit a police vehicle");
    EXPECT_EQ(countCalls(m, "failure"), 1);
    EXPECT_EQ(adRequests(m), ads + 1) << "later contacts request no further ads";
    EXPECT_DOUBLE_EQ(m.engine().time().timeScale, 0.2);
}

TEST(Police, AContactAfterTheWinChangesNothing) {
    Mission m;
    drive(m, 5, 2);
    PlayUI& ui = m.ui();
    GameObject& car = GamePlay::instance(m.engine())->gameObject();
    GameObject& officer = *ui.level()->findChild("Police")->child(0);
    // The win is declared directly, without parking, so the contact below meets a mission that is
    // already over.
    ui.LevelComplete();
    EXPECT_TRUE(ui.LevelCompletedPanel->activeSelf());
    const int ads = adRequests(m);
    m.engine().dispatchCollisionEnter(car, officer);
    EXPECT_FALSE(ui.gameOverPanel->activeSelf());
    EXPECT_TRUE(ui.LevelCompletedPanel->activeSelf());
    EXPECT_DOUBLE_EQ(m.engine().time().timeScale, 1.0);
    EXPECT_FALSE(bodyOf(m).kinematic());
    EXPECT_EQ(adRequests(m), ads);
    EXPECT_EQ(countCalls(m, "failure"), 0);
}

TEST(Police, DrivingIntoAParkedPoliceCarLoses) {
    Mission m;
    drive(m, kStraightLevel, 1);
    // Line the vehicle up behind the police car parked in the lane 200 m down the road.
    GameObject& police = *m.ui().level()->findChild("Police/PoliceCar3");
    const engine::Vec3 p = police.transform().position();
    GameObject& car = *m.ui().vehicle();
    // The road runs south, towards negative z, so adding 25 to z puts the vehicle behind the
    // police car and facing it.
    car.transform().setPosition({p.x, 0.05f, p.z + 25});
    engine::DriveInput in;
    in.throttle = 0.5f;
    m.engine().input().setDrive(in);
    // The contact comes from the physics here, not from a dispatched call, so colliders and the
    // handler are tested together.
    EXPECT_TRUE(m.until([&] { return m.ui().gameOverPanel->activeSelf(); }, 15));
    EXPECT_TRUE(logged(m, "gameover when play"));
    EXPECT_EQ(m.ui().gameOverReason->text, "You hit a police vehicle");
}

TEST(BlackScreen, FadeTakes101StepsAndHidesTheImage) {
    Mission m;
    ASSERT_TRUE(m.start(0, 0));
    m.frames(1);
    GameObject* o = m.engine().createObject("FadeProbe");
    auto* img = o->addComponent<engine::Image>();
    img->color = {0, 0, 0, 1};
    PlayUI& ui = m.ui();
    ui.startRoutine(ui.FadeOutAction(engine::Ref<engine::Image>(img)));
    // Alpha falls by 0.01 a step, so the step count is read from the image: a drop from 1 to 0.99
    // gives 1. Rounding absorbs the float error.
    int steps = static_cast<int>(std::lround((1.0f - img->color.a) / 0.01f));
    EXPECT_EQ(steps, 1) << "the first step comes at once";
    const double started = m.engine().time().time;
    float last = img->color.a;
    while (o->activeSelf() && m.engine().time().time - started < 10) {
        m.frame();
        // Measuring the drop since the last frame counts correctly even when a frame makes no step
        // or several.
        steps += static_cast<int>(std::lround((last - img->color.a) / 0.01f));
        last = img->color.a;
    }
    EXPECT_FALSE(o->activeSelf());
    // The fade runs until alpha is below zero: 101 steps of 0.01 take it from 1 to -0.01.
    EXPECT_EQ(steps, 101);
    EXPECT_LT(img->color.a, 0.0f);
    EXPECT_NEAR(img->color.a, -0.01f, 1e-4);
    // Allows each step its 0.02 s wait plus one frame of rounding, about 3.8 s in all.
    EXPECT_LT(m.engine().time().time - started, 101 * (0.02 + 1.0 / 60) + 0.1);
}

TEST(BlackScreen, TheScenesBlackScreenEndsHiddenAfterTheHandOver) {
    Mission m;
    ASSERT_TRUE(m.start(6, 4));
    ASSERT_TRUE(m.untilObjective());
    engine::Image& black = *m.ui().blackScreen;
    EXPECT_TRUE(black.gameObject().activeSelf());
    // Longer than the 3.8 s bound of the fade test above, so the fade must have finished.
    m.seconds(4);
    EXPECT_FALSE(black.gameObject().activeSelf());
    EXPECT_LT(black.color.a, 0.0f);
}

namespace {

// Plays the mission with the bot until it finishes or fails; returns its last message.
runner::Autopilot::Status playOut(Mission& m, runner::Autopilot& bot, std::string& message, double maxSeconds) {
    const int limit = static_cast<int>(maxSeconds / gameplaytest::kFrame);
    for (int i = 0; i < limit; ++i) {
        // Cleared before each step so that the message returned belongs to the last step and not
        // to an earlier one.
        message.clear();
        const auto s = bot.step(m.engine(), message);
        // Returns before running another frame, so the caller sees the mission as it was when the
        // bot stopped.
        if (s != runner::Autopilot::Status::Running) return s;
        m.frame();
    }
    // Still Running means the limit was used up, 120 s being about 7200 frames; callers expecting
    // another status then fail.
    return runner::Autopilot::Status::Running;
}

} // namespace

TEST(TimeLimit, ADawdlingDriverRunsOutOfTime) {
    Mission m;
    ASSERT_TRUE(m.start(8, 0));
    gameplay::DrivingStyle dawdle;
    dawdle.cruiseKmh = 20; // the autopilot cruises at 50
    std::string why, message;
    auto bot = gameplay::makeMissionAutopilot(m.engine(), why, dawdle);
    ASSERT_NE(bot, nullptr) << why;
    EXPECT_EQ(playOut(m, *bot, message, 120), runner::Autopilot::Status::Failed);
    EXPECT_NE(message.find("the time ran out"), std::string::npos) << message;
    EXPECT_TRUE(m.ui().gameOverPanel->activeSelf());
}

TEST(Autopilot, PlaysAWholeMissionToTheWin) {
    Mission m;
    ASSERT_TRUE(m.start(8, 3));
    std::string why, message;
    auto bot = gameplay::makeMissionAutopilot(m.engine(), why);
    ASSERT_NE(bot, nullptr) << why;
    EXPECT_EQ(playOut(m, *bot, message, 120), runner::Autopilot::Status::Finished) << message;
    EXPECT_TRUE(m.ui().LevelCompletedPanel->activeSelf());
    EXPECT_EQ(m.prefs().getInt("Cash"), 1);
    EXPECT_EQ(m.prefs().getInt("LevelPlayed"), 9);
}

TEST(Autopilot, SaysWhyWhenTheVehicleIsLeftHeldAtTheGate) {
    // With no gate for the level's index, a right code releases nothing.
    Mission m;
    ASSERT_TRUE(m.start(7, 0));
    std::string why, message;
    auto bot = gameplay::makeMissionAutopilot(m.engine(), why);
    ASSERT_NE(bot, nullptr) << why;
    // Once the bot has pressed Drive (and read its route), the saved level goes bad.
    for (int i = 0; i < 600 && !m.ui().playPanel->activeSelf(); ++i) {
        bot->step(m.engine(), message);
        m.frame();
    }
    ASSERT_TRUE(m.ui().playPanel->activeSelf());
    // The scene keeps level 7 and its gate check, so the vehicle is still stopped there. Only what
    // reads the saved level afterwards sees 8, and the bot must report the held vehicle instead of
    // waiting for the limit.
    m.prefs().setInt("LevelSelected", 8); // level 8 opens no gate after the keypad
    EXPECT_EQ(playOut(m, *bot, message, 120), runner::Autopilot::Status::Failed);
    EXPECT_NE(message.find("still held"), std::string::npos) << message;
}

TEST(Autopilot, IsNotAvailableOutsideAMission) {
    gameplaytest::registerAll();
    // A bare engine with no scene loaded: the factory must return null and give its reason in
    // `why`.
    engine::Engine e;
    std::string why;
    EXPECT_EQ(gameplay::makeMissionAutopilot(e, why), nullptr);
    EXPECT_NE(why.find("no mission"), std::string::npos) << why;
}
