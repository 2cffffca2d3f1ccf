#include "cutscenes/cut_scene8.h"

#include "cutscenes/sequencing.h"
#include "cutscenes/steps.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(CutScene8) {
    r.field("policeCar", &CutScene8::policeCar)
        .field("camera1", &CutScene8::camera1)
        .field("camera2", &CutScene8::camera2)
        .field("camera3", &CutScene8::camera3)
        .field("fighter1", &CutScene8::fighter1)
        .field("fighter2", &CutScene8::fighter2)
        .field("fighter3", &CutScene8::fighter3)
        .field("policeman1", &CutScene8::policeman1)
        .field("policeman2", &CutScene8::policeman2)
        .field("blackScreen", &CutScene8::blackScreen)
        .field("skipButton", &CutScene8::skipButton)
        .method("skipButtonActive", &CutScene8::skipButtonActive)
        .method("policeCarComes", &CutScene8::policeCarComes)
        .method("blackScreenActive", &CutScene8::blackScreenActive)
        .method("camera3Active", &CutScene8::camera3Active)
        .method("goToGameplayScene", &CutScene8::goToGameplayScene)
        .method("OnClickSkipButton", &CutScene8::OnClickSkipButton);
}

using cutscene::activate;
using cutscene::deactivate;
using cutscene::playState;
#define CAST CUTSCENE_CAST

void CutScene8::Start() {
    invoke("skipButtonActive", cutscene::kSkipButtonDelay);
    invoke("policeCarComes", 3.0);
}

void CutScene8::skipButtonActive() { activate(*this, CAST(skipButton)); }

void CutScene8::policeCarComes() {
    CUTSCENE_SHOW_BLACK(*this, blackScreen);
    activate(*this, CAST(policeCar));
    deactivate(*this, CAST(camera1));
    activate(*this, CAST(camera2));
    cutscene::startPath(*this, CAST(policeCar));
    invoke("blackScreenActive", 6.0);
}

void CutScene8::blackScreenActive() {
    CUTSCENE_SHOW_BLACK(*this, blackScreen);
    deactivate(*this, CAST(camera2));
    activate(*this, CAST(camera1));
    activate(*this, CAST(policeman1));
    activate(*this, CAST(policeman2));
    deactivate(*this, CAST(fighter1));
    activate(*this, CAST(fighter3));
    playState(*this, CAST(fighter2), "Idle1");
    playState(*this, CAST(fighter3), "Idle1");
    invoke("camera3Active", 3.0);
}

void CutScene8::camera3Active() {
    CUTSCENE_SHOW_BLACK(*this, blackScreen);
    deactivate(*this, CAST(camera1));
    activate(*this, CAST(camera3));
    playState(*this, CAST(fighter2), "Bend");
    playState(*this, CAST(fighter3), "Bend");
    invoke("goToGameplayScene", 3.0);
}

void CutScene8::goToGameplayScene() { cutscene::handOff(); }

void CutScene8::OnClickSkipButton() { cutscene::skip(*this); }

engine::Routine CutScene8::FadeOutAction(engine::Ref<engine::Image> img) {
    return cutscene::fadeOut(std::move(img), cutscene::kStoryFadeStep, cutscene::kStoryFadeWait);
}
