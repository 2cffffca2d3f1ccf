#pragma once

#include <limits>
#include <string>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/render.h"
#include "platform/engine/routine.h"
#include "platform/engine/texture.h"
#include "platform/engine/ui.h"

class LevelInfo;

// The mission controller of the "GamePlay" scene: sets the chosen level and
// vehicle up around the level's cut-scene, runs the countdown, the pause
// and the outcome screens, and the gate keypad.
class PlayUI : public engine::Component {
    CONVOY_COMPONENT(PlayUI)
public:
    // ---- state -------------------------------------------------------------
    engine::Ref<engine::Animator> anim; // the gate opened last
    bool busActive = false;             // raised 0.5 s after a gate opened; the vehicle consumes it
    bool IsLightOn = false;
    bool LightButtonPulsing = false;    // on a night level, until the headlight switch is first pressed
    bool timerFlag = true;
    int levelRunning = 0;
    int min = 0;
    int sec = 0;

    // ---- configured ----------------------------------------------------------
    engine::Ref<engine::GameObject> rccCamera;
    std::vector<engine::Ref<engine::GameObject>> Levels;
    std::vector<engine::Ref<engine::GameObject>> Vehicles;
    engine::Ref<engine::GameObject> dialoguePanel;
    std::vector<std::string> passwords;
    engine::Ref<engine::Text> mypassword;
    engine::Ref<engine::Text> enterPassword;
    engine::Ref<engine::GameObject> level1gate, level2gate, level3gate, level4gate, level6gate;
    engine::Ref<engine::GameObject> MiniMap;
    engine::Ref<engine::GameObject> mapArrow;
    engine::Ref<engine::Image> blackScreen;
    std::vector<int> CheckPointTime;
    engine::Ref<engine::Text> TimeText;
    engine::Ref<engine::GameObject> timer;
    engine::Ref<engine::GameObject> pauseButton;
    engine::Ref<engine::GameObject> controlButtons;
    engine::Ref<engine::GameObject> playPanel;
    engine::Ref<engine::GameObject> LevelCompletedPanel, pausePanel, gameOverPanel;
    engine::Ref<engine::GameObject> objectivePanel;
    std::vector<std::string> levelDescriptions;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Light> DirectionalLight;
    engine::Ref<engine::AudioSource> RainAudioSource;
    engine::Ref<engine::Button> LightButton;
    engine::Sprite LightOn, LightOff;
    engine::Ref<engine::Text> gameOverReason; // in the failure panel: why the mission was lost

    // The live controller, set on its first frame.
    static PlayUI* instance(engine::Engine& engine);

    void Start() override;
    void Update() override; // the back key: pause while driving, resume on the pause panel
    void OnDestroy() override;

    // ---- set-up ----------------------------------------------------------------
    void SetViewContents();
    void LevelSelected();
    void SceneStarted();
    void SetWeather(int w);
    void rainingStart();
    void setRain(int w);
    engine::Routine RainEffect();
    engine::Routine FadeOutAction(engine::Ref<engine::Image> img);
    void HeadlightsOnOff();
    engine::Routine LightButtonPulse();

    // ---- countdown and outcome ----------------------------------------------------
    void onClickDriveButton();
    void StartStopTime(int t);
    engine::Routine TimeLeft();
    void LevelComplete();
    void GameOver();
    // Why a mission is lost; the failure panel says which.
    enum class Loss { Unsaid, PoliceContact, TimeUp };
    void GameOver(Loss why);
    void onClickPauseButton();
    void onClickResumeButton();
    void onClickRestartButton();
    void onClickHomeButton();
    void onClickNextButton();

    // ---- keypad ---------------------------------------------------------------------
    void showDialoguePanel();
    void onClickButton(int no);
    void onClickOkButton();
    void onClickClearButton();
    void closeDialoguePanel();
    void gateOpen();
    void BusAgainActive();

    // The level and vehicle indices as saved, clamped into the scene's lists
    // (a damaged store must not stop the mission).
    int levelIndex() const;
    // The facts of level `l` (its weather, gate, traffic), null when it has none.
    const LevelInfo* levelFacts(int l) const;
    int vehicleIndex() const;
    engine::GameObject* level() const;
    engine::GameObject* vehicle() const;
    // Whether a countdown routine is running (for tests and the autopilot).
    bool countdownRunning() const;

    // Where the mission stands. Once it is won or lost nothing changes the
    // outcome: the first of LevelComplete and GameOver acts, later ones and
    // the keypad do nothing.
    enum class Phase { SettingUp, Driving, Paused, Won, Lost };
    Phase phase() const { return phase_; }
    bool missionOver() const { return phase_ == Phase::Won || phase_ == Phase::Lost; }
    bool paused() const { return phase_ == Phase::Paused; }
    // The player's driving input may move the vehicle: the mission is being
    // driven and the vehicle is not held at a gate. Outside that it stands.
    bool drivingAllowed() const;

private:
    void showBlackScreen();
    void setExposure(float exposure);
    void setVehicleSound(bool on);
    void freezePlayerVehicle(bool frozen);
    void keepVehicleMotion();
    void restoreVehicleMotion();
    void requestInterstitial();
    void dropPauseInterstitial();
    void startCountdown();
    void aimCompass();
    std::string clockText() const;
    void showTimeLeft();
    void setKeypadScale(float scale);
    void closeKeypadAtOutcome();

    Phase phase_ = Phase::SettingUp;
    bool keypadUp_ = false; // opened at a gate check and not closed yet (kept through a pause)
    int limitAtDrive_ = 0;  // the clock's seconds when Drive started it: a win's time is measured from it
    // The vehicle's motion when the pause froze it, given back on Resume.
    bool keptMotion_ = false;
    engine::Vec3 keptVelocity_, keptSpin_;

    engine::RoutineHandle countdown_;
    // The last bad saved value warned about (none yet: a value no store holds in practice).
    mutable int warnedLevel_ = std::numeric_limits<int>::min();
    mutable int warnedVehicle_ = std::numeric_limits<int>::min();
};
