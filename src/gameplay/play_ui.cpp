/*
 * Runs one mission from set-up to outcome. SetViewContents starts the level's cut-scene,
 * SceneStarted swaps it for the placed vehicle and the objective panel, and onClickDriveButton
 * starts the clock and the driving phase. From there phase_ decides what is allowed: pause and
 * resume switch between two phases, and whichever of LevelComplete and GameOver comes first
 * settles the mission. The clock counts down inside CheckPointTime itself, so the original limit
 * is kept apart. A correct keypad code starts a chain of delayed calls that ends by raising
 * busActive, which GamePlay picks up to free the vehicle.
 */
#include "gameplay/play_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/prefs.h"
#include "core/saved_keys.h"
#include "gameplay/black_screen.h"
#include "gameplay/compass_arrow.h"
#include "gameplay/game_play.h"
#include "gameplay/level_info.h"
#include "gameplay/mission_record.h"
#include "platform/engine/engine.h"
#include "platform/engine/single_live.h"
#include "platform/engine/reflection.h"
#include "platform/engine/resources.h"
#include "platform/physics/rigidbody.h"
#include "platform/radar/minimap.h"
#include "platform/tween/tween.h"
#include "platform/vehicle/follow_camera.h"
#include "platform/vehicle/car_controller.h"
#include "screens/tween_actions.h"
#include "services/ads_sdk_manager.h"
#include "services/sound_manager.h"

using engine::GameObject;
using engine::Ref;

// invoke, cancelInvoke and startRoutine below name their targets by the strings registered here,
// so renaming an entry means changing those calls too. GameOver needs the cast because it is
// overloaded; the version without a parameter is the registered one.
CONVOY_REFLECT(PlayUI) {
    r.state("anim", &PlayUI::anim)
        .state("busActive", &PlayUI::busActive)
        .state("IsLightOn", &PlayUI::IsLightOn)
        .state("LightButtonPulsing", &PlayUI::LightButtonPulsing)
        .state("timerFlag", &PlayUI::timerFlag)
        .state("levelRunning", &PlayUI::levelRunning)
        .field("rccCamera", &PlayUI::rccCamera)
        .field("Levels", &PlayUI::Levels)
        .field("Vehicles", &PlayUI::Vehicles)
        .field("dialoguePanel", &PlayUI::dialoguePanel)
        .field("passwords", &PlayUI::passwords)
        .field("mypassword", &PlayUI::mypassword)
        .field("enterPassword", &PlayUI::enterPassword)
        .field("level1gate", &PlayUI::level1gate)
        .field("level2gate", &PlayUI::level2gate)
        .field("level3gate", &PlayUI::level3gate)
        .field("level4gate", &PlayUI::level4gate)
        .field("level6gate", &PlayUI::level6gate)
        .field("MiniMap", &PlayUI::MiniMap)
        .field("mapArrow", &PlayUI::mapArrow)
        .field("blackScreen", &PlayUI::blackScreen)
        .state("min", &PlayUI::min)
        .state("sec", &PlayUI::sec)
        .field("CheckPointTime", &PlayUI::CheckPointTime)
        .field("TimeText", &PlayUI::TimeText)
        .field("timer", &PlayUI::timer)
        .field("pauseButton", &PlayUI::pauseButton)
        .field("controlButtons", &PlayUI::controlButtons)
        .field("playPanel", &PlayUI::playPanel)
        .field("LevelCompletedPanel", &PlayUI::LevelCompletedPanel)
        .field("pausePanel", &PlayUI::pausePanel)
        .field("gameOverPanel", &PlayUI::gameOverPanel)
        .field("objectivePanel", &PlayUI::objectivePanel)
        .field("levelDescriptions", &PlayUI::levelDescriptions)
        .field("descriptionText", &PlayUI::descriptionText)
        .field("DirectionalLight", &PlayUI::DirectionalLight)
        .field("RainAudioSource", &PlayUI::RainAudioSource)
        .field("LightButton", &PlayUI::LightButton)
        .field("LightOn", &PlayUI::LightOn)
        .field("LightOff", &PlayUI::LightOff)
        .field("gameOverReason", &PlayUI::gameOverReason)
        .computed("countdownRunning", [](const PlayUI& p) { return p.countdownRunning(); })
        .computed("missionOver", [](const PlayUI& p) { return p.missionOver(); })
        .computed("paused", [](const PlayUI& p) { return p.paused(); })
        .computed("drivingAllowed", [](const PlayUI& p) { return p.drivingAllowed(); })
        .computed("level", [](const PlayUI& p) { return p.levelIndex(); })
        .computed("vehicle", [](const PlayUI& p) { return p.vehicleIndex(); })
        .computed("skyExposure",
                  [](const PlayUI& ui) { return ui.engine().resources().skybox()->getFloat("_Exposure", 1.0f); })
        .method("SetViewContents", &PlayUI::SetViewContents)
        .method("LevelSelected", &PlayUI::LevelSelected)
        .method("SceneStarted", &PlayUI::SceneStarted)
        .method("SetWeather", &PlayUI::SetWeather)
        .method("rainingStart", &PlayUI::rainingStart)
        .method("setRain", &PlayUI::setRain)
        .routine("RainEffect", &PlayUI::RainEffect)
        .method("HeadlightsOnOff", &PlayUI::HeadlightsOnOff)
        .routine("LightButtonPulse", &PlayUI::LightButtonPulse)
        .method("onClickDriveButton", &PlayUI::onClickDriveButton)
        .method("StartStopTime", &PlayUI::StartStopTime)
        .routine("TimeLeft", &PlayUI::TimeLeft)
        .method("LevelComplete", &PlayUI::LevelComplete)
        .method("GameOver", static_cast<void (PlayUI::*)()>(&PlayUI::GameOver))
        .method("onClickPauseButton", &PlayUI::onClickPauseButton)
        .method("onClickResumeButton", &PlayUI::onClickResumeButton)
        .method("onClickRestartButton", &PlayUI::onClickRestartButton)
        .method("onClickHomeButton", &PlayUI::onClickHomeButton)
        .method("onClickNextButton", &PlayUI::onClickNextButton)
        .method("showDialoguePanel", &PlayUI::showDialoguePanel)
        .method("onClickButton", &PlayUI::onClickButton)
        .method("onClickOkButton", &PlayUI::onClickOkButton)
        .method("onClickClearButton", &PlayUI::onClickClearButton)
        .method("closeDialoguePanel", &PlayUI::closeDialoguePanel)
        .method("gateOpen", &PlayUI::gateOpen)
        .method("BusAgainActive", &PlayUI::BusAgainActive);
}

namespace {

using Single = engine::SingleLive<PlayUI, engine::SetOnFirstFrame>;

constexpr float kDayExposure = 0.45f;
constexpr float kNightExposure = 0.04f;
constexpr float kRainExposure = 0.2f;
constexpr float kStormLight = 0.3f; // the sun under the storm between flashes of lightning
// From alpha 1, steps of 0.01 every 0.02 seconds make a fade of about 100 steps, so roughly two
// seconds of game time or a little more, as waits end on frames.
constexpr float kFadeStep = 0.01f;
constexpr double kFadeWait = 0.02;
constexpr float kKeypadSeconds = 0.5f;
constexpr const char* kNoCompletion = " ";
constexpr const char* kPoliceContactReason = "You hit a police vehicle";
constexpr const char* kTimeUpReason = "Time is up";


void setActive(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}

// A null parent gives a null child, so the set-up can look up parts of a missing level without
// checking the level each time.
GameObject* childOf(GameObject* parent, const char* name) { return parent ? parent->findChild(name) : nullptr; }

// "00" formatting: at least two digits, a minus sign in front of negatives.
std::string twoDigits(int v) {
    // For example 7 becomes "07", -5 becomes "-05" and 125 stays "125"; the buffer has room for a
    // sign and ten digits.
    char buf[16];
    std::snprintf(buf, sizeof buf, v < 0 ? "-%02d" : "%02d", v < 0 ? -v : v);
    return buf;
}

// Does nothing, and leaves anim as it was, when the gate or its animator is missing. The animator
// is enabled before play, so a gate whose animator is kept off until it opens works too.
void playGate(const Ref<GameObject>& gate, const char* state, Ref<engine::Animator>& anim) {
    GameObject* g = gate.get();
    if (!g) return;
    auto* a = g->getComponent<engine::Animator>();
    if (!a) return;
    anim = Ref<engine::Animator>(a);
    a->setEnabled(true);
    a->play(state);
}

} // namespace

PlayUI* PlayUI::instance(engine::Engine& e) { return Single::instance(e); }

void PlayUI::Start() {
    Single::claim(this);
    invoke("SetViewContents", 0.1);
}

void PlayUI::OnDestroy() {
    Single::release(this);
}

void PlayUI::Update() {
    if (!engine().input().backKeyDown()) return;
    // The else matters: onClickPauseButton changes phase_ to Paused, and a second independent test
    // would resume on the same key press. In the other phases the key does nothing.
    if (phase_ == Phase::Driving) onClickPauseButton();
    else if (phase_ == Phase::Paused) onClickResumeButton();
}

// ---- indices -----------------------------------------------------------------------

static int clampIndex(int saved, std::size_t size, const char* key, int& warned) {
    // With an empty list 0 is not a valid index either, which is why level() and vehicle() compare
    // with the size again.
    if (size == 0) return 0;
    const int last = static_cast<int>(size) - 1;
    if (saved >= 0 && saved <= last) return saved;
    // With six entries, a saved 9 plays 5 and a saved -2 plays 0. The saved value itself is not
    // corrected.
    const int used = saved < 0 ? 0 : last;
    // The index is asked for again and again, so the last bad value is remembered and logged once;
    // a different bad value is logged anew.
    if (warned != saved) {
        warned = saved;
        engine::log().warning(std::string("Saved \"") + key + "\" is " + std::to_string(saved) +
                              ", outside 0.." + std::to_string(last) + "; playing " + std::to_string(used));
    }
    return used;
}

int PlayUI::levelIndex() const {
    return clampIndex(prefs::getInt(keys::kLevelSelected), Levels.size(), keys::kLevelSelected, warnedLevel_);
}

int PlayUI::vehicleIndex() const {
    return clampIndex(prefs::getInt(keys::kSelectedTruck), Vehicles.size(), keys::kSelectedTruck, warnedVehicle_);
}

GameObject* PlayUI::level() const {
    const int l = levelIndex();
    return l < static_cast<int>(Levels.size()) ? Levels[static_cast<std::size_t>(l)].get() : nullptr;
}

GameObject* PlayUI::vehicle() const {
    const int v = vehicleIndex();
    return v < static_cast<int>(Vehicles.size()) ? Vehicles[static_cast<std::size_t>(v)].get() : nullptr;
}

// ---- set-up --------------------------------------------------------------------------

void PlayUI::SetViewContents() {
    // Pause and GameOver slow the game to 0.2 and the Home button does not undo that, so each
    // mission sets full speed for itself.
    engine().time().timeScale = 1.0;
    setActive(controlButtons, false);
    LevelSelected();
}

void PlayUI::showBlackScreen() { black_screen::show(*this, blackScreen.get(), FadeOutAction(blackScreen)); }

// The black image goes up first to cover the change of view. The level is activated before its
// cut-scene child, and the driving camera stays off until SceneStarted.
void PlayUI::LevelSelected() {
    const int l = levelIndex();
    showBlackScreen();
    SetWeather(l);
    GameObject* lvl = level();
    if (lvl) lvl->setActive(true);
    if (GameObject* cut = childOf(lvl, "CutScene")) cut->setActive(true);
    setActive(rccCamera, false);
}

// Hands over from the story to the mission but does not start it: the clock and the Driving phase
// wait for onClickDriveButton.
void PlayUI::SceneStarted() {
    const int l = levelIndex();
    GameObject* lvl = level();
    showBlackScreen();
    const LevelInfo* info = levelInfo(lvl);
    if (info && info->traffic) {
        if (GameObject* v = childOf(lvl, "Vehicles")) v->setActive(true);
    } else {
        engine().log().info("Do nothing");
    }
    if (info && info->openAtStart) playGate(info->openAtStart, info->openAtStartState.c_str(), anim);
    if (GameObject* cut = childOf(lvl, "CutScene")) cut->setActive(false);

    GameObject* car = vehicle();
    if (car) {
        // Placed before it goes live, so its physics body starts at the marker.
        const bool wasActive = car->activeSelf();
        // An already active vehicle is switched off first, so that the activation below is a real
        // change from off to on at the new place.
        if (wasActive) car->setActive(false);
        // A level without this marker leaves the vehicle where the scene put it.
        if (GameObject* start = childOf(lvl, "LevelStartPos")) {
            car->transform().setPosition(start->transform().position());
            car->transform().setRotation(start->transform().rotation());
        }
        car->setActive(true);
    }
    setActive(rccCamera, true);
    if (auto* cam = vehicle::FollowCamera::instance(engine()))
        cam->setPlayerCar(car ? car->getComponent<vehicle::CarController>() : nullptr);
    engine().log().info("there");
    if (GameObject* cp = childOf(lvl, "CheckPoint")) cp->setActive(true);
    aimCompass();
    if (auto* map = radar::MinimapController::instance(engine())) {
        map->setPlayer(car);
        map->route = engine::Ref<GameObject>(childOf(lvl, "Route")); // the radar draws the way
    }
    // A level beyond the end of the description list gets an empty text, not the one already on
    // the panel.
    if (engine::Text* t = descriptionText.get()) {
        t->text = l < static_cast<int>(levelDescriptions.size()) ? levelDescriptions[static_cast<std::size_t>(l)] : "";
    }
    setActive(objectivePanel, true);
    // The delay gives the vehicle that has just gone live time for its first frame, in which it
    // becomes GamePlay::instance; setRain needs that instance to switch on the vehicle's rain
    // object.
    invoke("rainingStart", 1.5);
}

void PlayUI::setExposure(float exposure) {
    engine().resources().skybox()->setFloat("_Exposure", exposure);
}

// Unlike levelIndex this does not clamp: an index out of range gives null. SetWeather and setRain
// are registered methods that take an index from their caller, so it is checked here.
const LevelInfo* PlayUI::levelFacts(int l) const {
    return l >= 0 && l < static_cast<int>(Levels.size()) ? levelInfo(Levels[static_cast<std::size_t>(l)].get())
                                                           : nullptr;
}

// Sets the sun and the sky together. Day leaves the sun's intensity as the scene has it, Night
// switches the light object off, and Rain keeps it on but dimmed to the level that RainEffect
// returns to between flashes.
void PlayUI::SetWeather(int w) {
    engine::Light* light = DirectionalLight.get();
    const LevelInfo* info = levelFacts(w);
    if (!info) return; // a level without facts keeps the scene's sky
    const Weather weather = info->weather;
    if (weather == Weather::Day) {
        if (light) light->gameObject().setActive(true);
        setExposure(kDayExposure);
    } else if (weather == Weather::Night) {
        engine().log().info("night mode");
        if (light) light->gameObject().setActive(false);
        setExposure(kNightExposure);
        // The pulse draws the eye to the headlight button while the lights are off. The flag is
        // set before the start, so a second call cannot run two pulses on the same button.
        if (!IsLightOn && !LightButtonPulsing) {
            LightButtonPulsing = true;
            startRoutine("LightButtonPulse");
        }
    } else {
        // The story already plays under the storm: its dark sky and dimmed
        // sun; the rain's lightning starts with the mission (setRain).
        if (light) {
            light->gameObject().setActive(true);
            light->intensity = kStormLight;
        }
        setExposure(kRainExposure);
    }
}

void PlayUI::rainingStart() { setRain(levelIndex()); }

// Returns at once for a level that is not rainy, so SceneStarted can schedule rainingStart for
// every level.
void PlayUI::setRain(int w) {
    const LevelInfo* info = levelFacts(w);
    if (!info || info->weather != Weather::Rain) return;
    engine::Light* light = DirectionalLight.get();
    if (light) light->gameObject().setActive(true);
    setExposure(kRainExposure);
    if (light) light->intensity = 0.1f;
    startRoutine("RainEffect");
    if (GamePlay* gp = GamePlay::instance(engine())) setActive(gp->rain, true);
}

engine::Routine PlayUI::RainEffect() {
    if (engine::AudioSource* rain = RainAudioSource.get()) rain->setEnabled(true);
    static constexpr float kCycle[] = {0.8f, 1.3f, 0.5f, 0.8f, 0.3f};
    static constexpr double kHold[] = {0.5, 0.5, 0.5, 0.5, 15.0};
    // One round lasts 17 seconds: four changes of light half a second apart, then 15 seconds at
    // 0.3. The loop has no end of its own. The light is looked up at each step because it may be
    // gone after a wait.
    for (;;) {
        for (std::size_t i = 0; i < std::size(kCycle); ++i) {
            if (engine::Light* light = DirectionalLight.get()) light->intensity = kCycle[i];
            co_await engine::waitSeconds(kHold[i]);
        }
    }
}

engine::Routine PlayUI::FadeOutAction(Ref<engine::Image> img) {
    return black_screen::fadeOut(std::move(img), kFadeStep, kFadeWait);
}

// The headlight button swells and settles gently, about once a second.
engine::Routine PlayUI::LightButtonPulse() {
    // Time is measured from the start of the routine, so the scale begins at exactly 1 without a
    // jump, reaches 1.06 after 0.55 seconds and is back at 1 after 1.1.
    const double start = engine().time().time;
    engine::Button* b = LightButton.get();
    const engine::Vec3 rest = b ? b->transform().localScale() : engine::Vec3{1, 1, 1};
    // HeadlightsOnOff ends the loop by clearing the flag. Comparing with the reference after every
    // frame keeps the routine from touching a button that has been destroyed or replaced.
    while (LightButtonPulsing && LightButton.get() == b && b) {
        const double t = engine().time().time - start;
        const float k = 1.0f + 0.06f * static_cast<float>(0.5 - 0.5 * std::cos(t * 2 * engine::kPi / 1.1));
        b->transform().setLocalScale({rest.x * k, rest.y * k, rest.z});
        co_await engine::nextFrame();
    }
    // The rest size was read before the first swell, so the button gets its exact scene scale
    // back, wherever in the cycle the pulse stopped.
    if (b && LightButton.get() == b) b->transform().setLocalScale(rest);
}

void PlayUI::HeadlightsOnOff() {
    // The live vehicle's handler; in the frame its vehicle went live it has not
    // had its first frame yet, so ask the chosen vehicle directly.
    GamePlay* gp = GamePlay::instance(engine());
    if (!gp)
        if (GameObject* car = vehicle()) gp = car->getComponent<GamePlay>();
    engine::Image* img = LightButton.get() ? LightButton->image() : nullptr;
    LightButtonPulsing = false; // the routine puts the button back at its size
    if (IsLightOn) {
        if (gp) setActive(gp->HeadLights, false);
        IsLightOn = false;
        if (img) img->sprite = LightOff;
    } else {
        if (gp) setActive(gp->HeadLights, true);
        IsLightOn = true;
        if (img) img->sprite = LightOn;
    }
    sounds::click(engine());
}

// ---- countdown and outcome -------------------------------------------------------------

void PlayUI::setVehicleSound(bool on) {
    if (GameObject* car = vehicle())
        if (auto* src = car->getComponent<engine::AudioSource>()) src->setEnabled(on);
}

// Uses the same kinematic flag as the gate hold in GamePlay, so the flag alone cannot say who
// froze the body; callers that unfreeze must ask heldAtGate first.
void PlayUI::freezePlayerVehicle(bool frozen) {
    if (GameObject* bus = engine().findWithTag("PoliceBus"))
        if (auto* body = bus->getComponent<physics::Rigidbody>()) body->setKinematic(frozen);
}

// A frozen body loses its motion; the pause keeps it for Resume, so the
// vehicle goes on as it was.
void PlayUI::keepVehicleMotion() {
    // Cleared first, so that a pause that keeps nothing cannot leave an earlier pause's motion to
    // be restored.
    keptMotion_ = false;
    GameObject* bus = engine().findWithTag("PoliceBus");
    const auto* body = bus ? bus->getComponent<physics::Rigidbody>() : nullptr;
    // A vehicle already frozen at a gate has no motion to keep.
    if (!body || body->kinematic()) return;
    keptVelocity_ = body->velocity();
    keptSpin_ = body->angularVelocity();
    keptMotion_ = true;
}

void PlayUI::restoreVehicleMotion() {
    // Kept motion is used once, and only on a body that is free again, so this has to come after
    // freezePlayerVehicle(false).
    if (!keptMotion_) return;
    keptMotion_ = false;
    GameObject* bus = engine().findWithTag("PoliceBus");
    auto* body = bus ? bus->getComponent<physics::Rigidbody>() : nullptr;
    if (!body || body->kinematic()) return;
    body->setVelocity(keptVelocity_);
    body->setAngularVelocity(keptSpin_);
}

void PlayUI::requestInterstitial() {
    if (auto* ads = engine().findObjectOfType<AdsSDKManager>()) ads->ShowAdd();
}

// The pause's interstitial belongs to the pause: one that has not come up
// by Resume does not come up over the driving.
void PlayUI::dropPauseInterstitial() {
    if (auto* ads = engine().findObjectOfType<AdsSDKManager>()) ads->dropLateInterstitial();
}

void PlayUI::onClickDriveButton() {
    sounds::click(engine());
    setVehicleSound(true);
    setActive(objectivePanel, false);
    if (GameObject* map = MiniMap.get()) {
        for (std::size_t i = 0; i < 2 && i < map->childCount(); ++i)
            if (auto* img = map->child(i)->getComponent<engine::Image>()) img->setEnabled(true);
    }
    if (GameObject* arrow = mapArrow.get())
        if (auto* img = arrow->getComponent<engine::Image>()) img->setEnabled(true);
    setActive(pauseButton, true);
    setActive(timer, true);
    setActive(playPanel, true);
    // Fixes the level whose clock entry counts down, so the ticks do not follow a later change of
    // the saved selection.
    levelRunning = levelIndex();
    // The countdown overwrites the entry itself, so the full limit is copied now; LevelComplete
    // needs it to work out the time taken.
    if (levelRunning < static_cast<int>(CheckPointTime.size()))
        limitAtDrive_ = CheckPointTime[static_cast<std::size_t>(levelRunning)];
    if (!missionOver()) phase_ = Phase::Driving;
    showTimeLeft();
    startCountdown();
}

// A second countdown beside the first would take two seconds off the clock for each one that
// passes, so a restart replaces the running one.
void PlayUI::startCountdown() {
    if (countdown_) stopRoutine(countdown_); // at most one countdown at a time
    countdown_ = startRoutine(TimeLeft(), "TimeLeft");
}

bool PlayUI::countdownRunning() const { return timerFlag && static_cast<bool>(countdown_); }

std::string PlayUI::clockText() const { return twoDigits(min) + ":" + twoDigits(sec); }

// The clock shows the time left from the moment it is on screen (at Drive
// and at Resume), not only from the next tick.
void PlayUI::showTimeLeft() {
    if (levelRunning < 0 || levelRunning >= static_cast<int>(CheckPointTime.size())) return;
    const int t = CheckPointTime[static_cast<std::size_t>(levelRunning)];
    // For example 125 seconds left gives min 2 and sec 5, shown as "02:05".
    min = static_cast<int>(std::floor(static_cast<float>(t) / 60.0f));
    sec = t - 60 * min;
    if (engine::Text* text = TimeText.get()) text->text = clockText();
}

engine::Routine PlayUI::TimeLeft() {
    for (;;) {
        if (!timerFlag) break;
        // The wait comes before the subtraction, so the first second is played in full. Pausing
        // throws away a wait in progress, and Resume begins a new whole second.
        co_await engine::waitSeconds(1.0);
        if (levelRunning < 0 || levelRunning >= static_cast<int>(CheckPointTime.size())) break;
        // Taken afresh after each wait, so no reference into the vector is held while the routine
        // is suspended.
        int& left = CheckPointTime[static_cast<std::size_t>(levelRunning)];
        left -= 1;
        const int t = left;
        min = static_cast<int>(std::floor(static_cast<float>(t) / 60.0f));
        sec = t - 60 * min;
        if (engine::Text* text = TimeText.get()) text->text = clockText();
        const int l = levelIndex();
        const int limit = l < static_cast<int>(CheckPointTime.size()) ? CheckPointTime[static_cast<std::size_t>(l)] : t;
        if (limit <= 0) {
            engine().log().info("Time Over");
            timerFlag = false;
            left = 0;
            if (engine::Text* text = TimeText.get()) text->text = clockText();
            // The handle is dropped before GameOver, which calls StartStopTime(0); with the handle
            // still set, that call would stop this very routine while it is running.
            countdown_ = {};
            GameOver(Loss::TimeUp);
            break;
        }
    }
    countdown_ = {};
}

// 0 stops the clock and 1 starts it again; other values do nothing. The time left stays in
// CheckPointTime, so a restart goes on from there.
void PlayUI::StartStopTime(int t) {
    if (t == 0) {
        engine().log().info("come there to stop");
        if (countdown_) stopRoutine(countdown_);
        countdown_ = {};
        timerFlag = false;
    } else if (t == 1) {
        // Has to be true before the routine starts, because TimeLeft tests it ahead of its first
        // wait and would end at once.
        timerFlag = true;
        startCountdown();
    }
}

void PlayUI::LevelComplete() {
    if (missionOver()) return; // the first outcome stands
    // The phase changes before anything else, so calls made while the win is handled already find
    // the mission over.
    phase_ = Phase::Won;
    closeKeypadAtOutcome();
    setVehicleSound(false);
    sounds::success(engine());
    StartStopTime(0);
    setActive(playPanel, false);
    setActive(LevelCompletedPanel, true);
    // The addition saturates, so a balance at the largest int stays there and does not wrap to a
    // negative one.
    prefs::setInt(keys::kCash, engine::saturatingAdd(prefs::getInt(keys::kCash), 1));
    const int l = levelIndex();
    // Progress only moves forward: winning level index 2 with 2 saved stores 3, while replaying
    // index 0 leaves the saved value alone.
    if (l >= prefs::getInt(keys::kLevelPlayed)) prefs::setInt(keys::kLevelPlayed, l + 1);
    if (auto* record = gameObject().getComponent<MissionRecord>()) {
        // With a limit of 120 at Drive and 45 left, the win took 75 seconds.
        const int left = l < static_cast<int>(CheckPointTime.size()) ? CheckPointTime[static_cast<std::size_t>(l)] : 0;
        record->recordWin(l, limitAtDrive_ - left, left, limitAtDrive_, levelFacts(l));
    }
    prefs::progressMade();
    requestInterstitial();
}

// For callers that give no cause; the reason text on the panel is then left blank.
void PlayUI::GameOver() { GameOver(Loss::Unsaid); }

void PlayUI::GameOver(Loss why) {
    if (missionOver()) return; // the first outcome stands
    phase_ = Phase::Lost;
    closeKeypadAtOutcome();
    if (engine::Text* t = gameOverReason.get())
        t->text = why == Loss::PoliceContact ? kPoliceContactReason : why == Loss::TimeUp ? kTimeUpReason : "";
    setVehicleSound(false);
    StartStopTime(0);
    engine().log().info("gameover when play");
    sounds::failure(engine());
    freezePlayerVehicle(true);
    setActive(playPanel, false);
    setActive(pausePanel, false); // a police car that runs into the paused vehicle
    setActive(gameOverPanel, true);
    requestInterstitial();
    // Slowed, not stopped, so whatever runs on game time behind the panel goes on at a fifth of
    // its speed. Restart and the next SetViewContents set it back to 1.
    engine().time().timeScale = 0.2;
}

void PlayUI::onClickPauseButton() {
    if (phase_ != Phase::Driving) return;
    phase_ = Phase::Paused;
    // The keypad is not drawn over the pause panel; Resume shows it again, entry kept.
    if (keypadUp_) setKeypadScale(0);
    setVehicleSound(false);
    sounds::click(engine());
    // Must come before the freeze: once the body is kinematic, keepVehicleMotion finds nothing to
    // keep and Resume would leave the vehicle standing.
    keepVehicleMotion();
    freezePlayerVehicle(true);
    setActive(playPanel, false);
    setActive(pausePanel, true);
    StartStopTime(0);
    // Time does not stand still, so a gate opening already under way can reach BusAgainActive
    // behind the panel. GamePlay then holds the release until paused() is false.
    engine().time().timeScale = 0.2;
    requestInterstitial();
}

void PlayUI::onClickResumeButton() {
    if (phase_ != Phase::Paused) return;
    phase_ = Phase::Driving;
    dropPauseInterstitial();
    setVehicleSound(true);
    sounds::click(engine());
    // A vehicle held at a gate stays held until its release (which, if it
    // fell due during the pause, the vehicle's handler carries out now).
    GameObject* bus = engine().findWithTag("PoliceBus");
    const GamePlay* handler = bus ? bus->getComponent<GamePlay>() : nullptr;
    // During a gate hold the body stays frozen, since unfreezing it here would let the vehicle
    // drive past the gate without the code.
    if (!handler || !handler->heldAtGate()) {
        freezePlayerVehicle(false);
        restoreVehicleMotion();
    }
    if (keypadUp_) setKeypadScale(1);
    engine().time().timeScale = 1.0;
    setActive(playPanel, true);
    setActive(pausePanel, false);
    showTimeLeft();
    StartStopTime(1);
}

bool PlayUI::drivingAllowed() const {
    // Being in the Driving phase is not enough, as the phase does not change during a gate hold. A
    // vehicle without a GamePlay handler cannot be held, so for it the phase alone decides.
    if (phase_ != Phase::Driving) return false;
    const GameObject* car = vehicle();
    const GamePlay* handler = car ? car->getComponent<GamePlay>() : nullptr;
    return !handler || !handler->heldAtGate();
}

void PlayUI::onClickRestartButton() {
    sounds::click(engine());
    engine().time().timeScale = 1.0;
    engine().loadScene("GamePlay");
}

void PlayUI::onClickHomeButton() {
    sounds::click(engine());
    engine().loadScene("LevelSelection");
}

void PlayUI::onClickNextButton() {
    sounds::click(engine());
    engine().loadScene("LevelSelection");
}

// ---- keypad ------------------------------------------------------------------------------

void PlayUI::showDialoguePanel() {
    if (missionOver()) return;
    // Recorded before the pause test below, because onClickResumeButton relies on it to bring up a
    // keypad that was opened during a pause.
    keypadUp_ = true;
    if (!passwords.empty()) {
        // The upper bound must be exclusive for the index to be valid: five codes give 0 to 4.
        // With no codes listed, the text already on the panel stays as the code.
        const int r = engine().random().range(0, static_cast<int>(passwords.size()));
        if (engine::Text* t = mypassword.get()) t->text = passwords[static_cast<std::size_t>(r)];
    }
    sounds::popup(engine());
    if (paused()) return; // shown on resume
    if (GameObject* panel = dialoguePanel.get())
        actions::ScaleAction(*panel, 1.0f, kKeypadSeconds, tween::Ease::Linear, tween::LoopMode::None, 0.0f,
                             kNoCompletion, gameObject());
}

void PlayUI::setKeypadScale(float scale) {
    GameObject* panel = dialoguePanel.get();
    if (!panel) return;
    // A scale tween still running would overwrite the size set below on its next update, so it is
    // stopped first.
    tween::stop(*panel, false);
    panel->transform().setLocalScale({scale, scale, scale});
}

// Each step of the release schedules the next, so all three names are cancelled, whichever is
// pending. busActive is cleared too, as the last step may have run during a pause without GamePlay
// having consumed it.
void PlayUI::closeKeypadAtOutcome() {
    // Nothing the keypad started may release the vehicle now.
    cancelInvoke("closeDialoguePanel");
    cancelInvoke("gateOpen");
    cancelInvoke("BusAgainActive");
    busActive = false;
    keypadUp_ = false;
    setKeypadScale(0);
    if (engine::Text* t = enterPassword.get()) t->text.clear();
}

void PlayUI::onClickButton(int no) {
    if (missionOver()) return;
    sounds::click(engine());
    // Appended as text, so pressing 4 and then 2 gives "42".
    if (engine::Text* t = enterPassword.get()) t->text += std::to_string(no);
}

void PlayUI::onClickClearButton() {
    if (engine::Text* t = enterPassword.get()) t->text.clear();
}

void PlayUI::onClickOkButton() {
    if (missionOver()) return;
    sounds::click(engine());
    engine::Text* shown = mypassword.get();
    engine::Text* typed = enterPassword.get();
    const std::string code = shown ? shown->text : std::string();
    const std::string entry = typed ? typed->text : std::string();
    // Compared as text, so "07" and "7" are different codes. A wrong entry is only cleared: the
    // code shown stays the same and the player can try again.
    if (code == entry) {
        engine().log().info("your password is correct ");
        if (typed) typed->text.clear();
        // First link of the release: the keypad closes after 1 second, the gate opens 0.6 later
        // and the vehicle is released 0.5 after that, 2.1 seconds in all.
        invoke("closeDialoguePanel", 1.0);
    } else {
        engine().log().info(code);
        engine().log().info(entry);
        engine().log().info("your password is incorrect ");
        if (typed) typed->text.clear();
    }
}

void PlayUI::closeDialoguePanel() {
    if (missionOver()) return;
    // From here on Resume no longer brings the keypad back.
    keypadUp_ = false;
    sounds::popup(engine());
    if (GameObject* panel = dialoguePanel.get())
        actions::ScaleAction(*panel, 0.0f, kKeypadSeconds, tween::Ease::Linear, tween::LoopMode::None, 0.0f,
                             kNoCompletion, gameObject());
    // A little longer than the 0.5 seconds the panel takes to shrink, so the gate starts to move
    // when the keypad is out of the way.
    invoke("gateOpen", 0.6);
}

void PlayUI::gateOpen() {
    if (missionOver()) return;
    // The clamped index, like the set-up: a damaged saved level plays a real
    // level, and that level's gate must open.
    const LevelInfo* info = levelFacts(levelIndex());
    // On a level without a gate the chain ends here, and no release is scheduled.
    if (!info || !info->gate) return;
    playGate(info->gate, info->gateOpenState.c_str(), anim);
    sounds::gateOpen(engine());
    invoke("BusAgainActive", 0.5);
}

void PlayUI::BusAgainActive() {
    if (missionOver()) return;
    // Raised before aimCompass, which reads it to turn the arrow from the gate check to the
    // parking bay.
    busActive = true;
    aimCompass();
}

void PlayUI::aimCompass() {
    GameObject* car = vehicle();
    CompassArrow* arrow = car ? car->getComponentInChildren<CompassArrow>(true) : nullptr;
    if (!arrow) return;
    GameObject* lvl = level();
    GameObject* gateCheck = childOf(lvl, "GateCheck");
    GameObject* bay = childOf(lvl, "ParkingBay");
    // The gate check until the vehicle has passed it, then the parking bay.
    GameObject* next = gateCheck && gateCheck->activeInHierarchy() && !busActive ? gateCheck : bay;
    // A level with neither object gives the arrow a null target, and the arrow then keeps its
    // heading and logs a warning.
    arrow->target = Ref<GameObject>(next);
}
