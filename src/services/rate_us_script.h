#pragma once

#include "platform/ads/event.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"

// The rate-the-game dialogue. The main menu's copy (isMainMenu) counts the
// menu's openings in "RateCount" and, on every third one, shows the dialogue
// one second (game time) after the menu opens, unless the player has rated
// or declined for good ("RateStatus" 1). Its three buttons rate now, ask
// later, or never ask again. Any code may raise ShowRateDailogue(engine) to
// have every enabled rate script of that run show its dialogue at once (still only while
// "RateStatus" is 0); the game itself never does.
//
// Keep the script on an object of its own: the dialogue is hidden through its
// active flag, and hiding the script's own object would stop its wait.
class RateUsScript : public engine::Component {
    CONVOY_COMPONENT(RateUsScript)
public:
    // ---- configured ------------------------------------------------------
    engine::Ref<engine::GameObject> rateDialogue;
    bool isMainMenu = false;

    // ---- state -------------------------------------------------------------
    int count = 0; // this visit's number, counted when the script was created
    // Raised to show the dialogue now; one per run (engine).
    static ads::Event<>& ShowRateDailogue(engine::Engine& engine);

    static constexpr int kVisitsPerPrompt = 3;
    static constexpr float kPromptDelaySeconds = 1.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Waits `delay` seconds of game time, then showDialogue().
    engine::Routine showrateDialogue(float delay);
    void showDialogue();
    void HideDialogue();

    // ---- the dialogue's buttons --------------------------------------------
    void RateNow();
    void RateLater();
    void RateNever();

private:
    void unsubscribe();
    ads::Event<>::Token subscription_ = 0;
};
