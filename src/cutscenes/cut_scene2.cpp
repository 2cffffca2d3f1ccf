#include "cutscenes/cut_scene2.h"

#include "cutscenes/sequencing.h"
#include "cutscenes/steps.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(CutScene2) {
    r.field("policeman1", &CutScene2::policeman1)
        .field("policeman2", &CutScene2::policeman2)
        .field("prisoner", &CutScene2::prisoner)
        .field("camera1", &CutScene2::camera1)
        .field("camera2", &CutScene2::camera2)
        .field("policeman1gun", &CutScene2::policeman1gun)
        .field("policeman2gun", &CutScene2::policeman2gun)
        .field("busDoor", &CutScene2::busDoor)
        .field("blackScreen", &CutScene2::blackScreen)
        .field("skipButton", &CutScene2::skipButton)
        .method("skipButtonActive", &CutScene2::skipButtonActive)
        .method("playersStartWalking", &CutScene2::playersStartWalking)
        .method("playerStopWalking", &CutScene2::playerStopWalking)
        .method("busDoorOpen", &CutScene2::busDoorOpen)
        .method("screenActive", &CutScene2::screenActive)
        .method("camera2AnimatorTrue", &CutScene2::camera2AnimatorTrue)
        .method("startLevel2", &CutScene2::startLevel2)
        .method("OnClickSkipButton", &CutScene2::OnClickSkipButton);
}

using cutscene::activate;
using cutscene::deactivate;
using cutscene::playState;
using cutscene::startPath;
#define CAST CUTSCENE_CAST

void CutScene2::Start() {
    if (engine::Image* img = blackScreen.get()) img->color.a = 1.0f; // shown later, at the cut
    invoke("skipButtonActive", cutscene::kSkipButtonDelay);
    invoke("playersStartWalking", 1.0);
}

void CutScene2::skipButtonActive() { activate(*this, CAST(skipButton)); }

void CutScene2::playersStartWalking() {
    deactivate(*this, CAST(policeman1gun));
    deactivate(*this, CAST(policeman2gun));
    playState(*this, CAST(policeman1), "Walking");
    playState(*this, CAST(policeman2), "Walking");
    playState(*this, CAST(prisoner), "Walking");
    startPath(*this, CAST(policeman1));
    startPath(*this, CAST(policeman2));
    startPath(*this, CAST(prisoner));
    invoke("playerStopWalking", 5.5);
}

void CutScene2::playerStopWalking() {
    playState(*this, CAST(policeman1), "idleGun");
    playState(*this, CAST(prisoner), "Idle1");
    playState(*this, CAST(policeman2), "idleGun");
    activate(*this, CAST(policeman1gun));
    activate(*this, CAST(policeman2gun));
    invoke("busDoorOpen", 0.5);
}

void CutScene2::busDoorOpen() {
    playState(*this, CAST(busDoor), "DoorOpen");
    invoke("screenActive", 1.5);
}

void CutScene2::screenActive() {
    activate(*this, CAST(blackScreen));
    if (blackScreen.get()) startRoutine(FadeOutAction(blackScreen), "FadeOutAction");
    else invoke("camera2AnimatorTrue", 0.5); // no fade to wait for
    deactivate(*this, CAST(policeman1));
    deactivate(*this, CAST(policeman2));
    deactivate(*this, CAST(prisoner));
    deactivate(*this, CAST(camera1));
    activate(*this, CAST(camera2));
}

void CutScene2::camera2AnimatorTrue() {
    cutscene::enableAnimator(*this, CAST(camera2));
    invoke("startLevel2", 7.0);
}

void CutScene2::startLevel2() { cutscene::handOff(); }

void CutScene2::OnClickSkipButton() { cutscene::skip(*this); }

engine::Routine CutScene2::FadeOutAction(engine::Ref<engine::Image> img) {
    return cutscene::fadeOut(std::move(img), cutscene::kStoryFadeStep, cutscene::kStoryFadeWait, [this] { invoke("camera2AnimatorTrue", 0.5); });
}
