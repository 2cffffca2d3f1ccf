#include "cutscenes/cut_scene4.h"

#include "cutscenes/sequencing.h"
#include "cutscenes/steps.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(CutScene4) {
    r.field("policeman1", &CutScene4::policeman1)
        .field("policeman2", &CutScene4::policeman2)
        .field("prisoner", &CutScene4::prisoner)
        .field("policeman1gun", &CutScene4::policeman1gun)
        .field("policeman2gun", &CutScene4::policeman2gun)
        .field("policeman3", &CutScene4::policeman3)
        .field("policeman4", &CutScene4::policeman4)
        .field("prisoner2", &CutScene4::prisoner2)
        .field("camera1", &CutScene4::camera1)
        .field("camera2", &CutScene4::camera2)
        .field("camera3", &CutScene4::camera3)
        .field("camera4", &CutScene4::camera4)
        .field("policeCar", &CutScene4::policeCar)
        .field("blackScreen", &CutScene4::blackScreen)
        .field("skipButton", &CutScene4::skipButton)
        .method("skipButtonActive", &CutScene4::skipButtonActive)
        .method("playersStartRunning", &CutScene4::playersStartRunning)
        .method("cameraChanges", &CutScene4::cameraChanges)
        .method("prisoneStopRunning", &CutScene4::prisoneStopRunning)
        .method("playerStopWalking", &CutScene4::playerStopWalking)
        .method("screenActive", &CutScene4::screenActive)
        .method("policeCarCome", &CutScene4::policeCarCome)
        .method("goToGameplayScene", &CutScene4::goToGameplayScene)
        .method("OnClickSkipButton", &CutScene4::OnClickSkipButton);
}

using cutscene::activate;
using cutscene::deactivate;
using cutscene::playState;
using cutscene::startPath;
#define CAST CUTSCENE_CAST

void CutScene4::Start() {
    invoke("skipButtonActive", cutscene::kSkipButtonDelay);
    invoke("playersStartRunning", 1.0);
    invoke("cameraChanges", 2.5);
}

void CutScene4::skipButtonActive() { activate(*this, CAST(skipButton)); }

void CutScene4::playersStartRunning() {
    deactivate(*this, CAST(policeman1gun));
    deactivate(*this, CAST(policeman2gun));
    playState(*this, CAST(policeman1), "Running");
    playState(*this, CAST(policeman2), "Running");
    playState(*this, CAST(prisoner), "Running");
    startPath(*this, CAST(policeman1));
    startPath(*this, CAST(policeman2));
    startPath(*this, CAST(prisoner));
    invoke("prisoneStopRunning", 9.0);
    invoke("playerStopWalking", 10.0);
}

void CutScene4::cameraChanges() {
    deactivate(*this, CAST(camera1));
    activate(*this, CAST(camera2));
}

void CutScene4::prisoneStopRunning() { playState(*this, CAST(prisoner), "Idle1"); }

void CutScene4::playerStopWalking() {
    playState(*this, CAST(policeman1), "idleGun");
    playState(*this, CAST(policeman2), "idleGun");
    activate(*this, CAST(policeman1gun));
    activate(*this, CAST(policeman2gun));
    invoke("screenActive", 1.0);
}

void CutScene4::screenActive() {
    CUTSCENE_SHOW_BLACK(*this, blackScreen);
    deactivate(*this, CAST(policeman1));
    deactivate(*this, CAST(policeman2));
    deactivate(*this, CAST(prisoner));
    activate(*this, CAST(policeman3));
    activate(*this, CAST(policeman4));
    activate(*this, CAST(prisoner2));
    playState(*this, CAST(prisoner2), "Bend");
    deactivate(*this, CAST(camera2));
    activate(*this, CAST(camera3));
    invoke("policeCarCome", 3.0);
}

void CutScene4::policeCarCome() {
    deactivate(*this, CAST(camera3));
    activate(*this, CAST(camera4));
    activate(*this, CAST(policeCar));
    startPath(*this, CAST(policeCar));
    invoke("goToGameplayScene", 7.0);
}

void CutScene4::goToGameplayScene() { cutscene::handOff(); }

void CutScene4::OnClickSkipButton() { cutscene::skip(*this); }

engine::Routine CutScene4::FadeOutAction(engine::Ref<engine::Image> img) {
    return cutscene::fadeOut(std::move(img), cutscene::kStoryFadeStep, cutscene::kStoryFadeWait);
}
