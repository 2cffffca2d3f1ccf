#include "cutscenes/cut_scene5.h"

#include "cutscenes/sequencing.h"
#include "cutscenes/steps.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(CutScene5) {
    r.field("policeman1", &CutScene5::policeman1)
        .field("prisoner", &CutScene5::prisoner)
        .field("camera1", &CutScene5::camera1)
        .field("camera2", &CutScene5::camera2)
        .field("camera3", &CutScene5::camera3)
        .field("policeCar", &CutScene5::policeCar)
        .field("stick", &CutScene5::stick)
        .field("blackScreen", &CutScene5::blackScreen)
        .field("skipButton", &CutScene5::skipButton)
        .method("skipButtonActive", &CutScene5::skipButtonActive)
        .method("carMoving", &CutScene5::carMoving)
        .method("screenActive", &CutScene5::screenActive)
        .method("policemanMovement", &CutScene5::policemanMovement)
        .method("policeManStop", &CutScene5::policeManStop)
        .method("goToGameplayScene", &CutScene5::goToGameplayScene)
        .method("OnClickSkipButton", &CutScene5::OnClickSkipButton);
}

using cutscene::activate;
using cutscene::deactivate;
using cutscene::playState;
#define CAST CUTSCENE_CAST

void CutScene5::Start() {
    invoke("skipButtonActive", cutscene::kSkipButtonDelay);
    invoke("carMoving", 3.0);
}

void CutScene5::skipButtonActive() { activate(*this, CAST(skipButton)); }

void CutScene5::carMoving() {
    CUTSCENE_SHOW_BLACK(*this, blackScreen);
    deactivate(*this, CAST(camera1));
    activate(*this, CAST(camera2));
    activate(*this, CAST(policeCar));
    cutscene::startPath(*this, CAST(policeCar));
    invoke("screenActive", 11.0);
}

void CutScene5::screenActive() {
    CUTSCENE_SHOW_BLACK(*this, blackScreen);
    activate(*this, CAST(policeman1));
    deactivate(*this, CAST(camera2));
    activate(*this, CAST(camera3));
    invoke("policemanMovement", 2.0);
}

void CutScene5::policemanMovement() {
    playState(*this, CAST(policeman1), "Walking");
    cutscene::startPath(*this, CAST(policeman1));
    invoke("policeManStop", 4.0);
}

void CutScene5::policeManStop() {
    deactivate(*this, CAST(stick));
    playState(*this, CAST(policeman1), "idleGun");
    playState(*this, CAST(prisoner), "Bend");
    invoke("goToGameplayScene", 1.5);
}

void CutScene5::goToGameplayScene() { cutscene::handOff(); }

void CutScene5::OnClickSkipButton() { cutscene::skip(*this); }

engine::Routine CutScene5::FadeOutAction(engine::Ref<engine::Image> img) {
    return cutscene::fadeOut(std::move(img), cutscene::kStoryFadeStep, cutscene::kStoryFadeWait);
}
