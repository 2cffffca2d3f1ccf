#include "cutscenes/cut_scene3.h"

#include "cutscenes/sequencing.h"
#include "cutscenes/steps.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(CutScene3) {
    r.field("enemyCar", &CutScene3::enemyCar)
        .field("policeCar", &CutScene3::policeCar)
        .field("Camera0", &CutScene3::Camera0)
        .field("camera1", &CutScene3::camera1)
        .field("camera2", &CutScene3::camera2)
        .field("policeman1", &CutScene3::policeman1)
        .field("policeman2", &CutScene3::policeman2)
        .field("prisoner", &CutScene3::prisoner)
        .field("blackScreen", &CutScene3::blackScreen)
        .field("skipButton", &CutScene3::skipButton)
        .method("skipButtonActive", &CutScene3::skipButtonActive)
        .method("carStartMovement", &CutScene3::carStartMovement)
        .method("cameraChanges", &CutScene3::cameraChanges)
        .method("screenActive", &CutScene3::screenActive)
        .method("pointingGun", &CutScene3::pointingGun)
        .method("OnClickSkipButton", &CutScene3::OnClickSkipButton);
}

using cutscene::activate;
using cutscene::deactivate;
#define CAST CUTSCENE_CAST

void CutScene3::Start() {
    invoke("skipButtonActive", cutscene::kSkipButtonDelay);
    invoke("carStartMovement", 0.5);
}

void CutScene3::skipButtonActive() { activate(*this, CAST(skipButton)); }

void CutScene3::carStartMovement() {
    cutscene::startPath(*this, CAST(policeCar));
    cutscene::startPath(*this, CAST(enemyCar));
    invoke("cameraChanges", 2.0);
}

void CutScene3::cameraChanges() {
    deactivate(*this, CAST(Camera0));
    activate(*this, CAST(camera1));
    invoke("screenActive", 7.0);
}

void CutScene3::screenActive() {
    if (!CUTSCENE_SHOW_BLACK(*this, blackScreen)) invoke("pointingGun", 1.0); // no fade to wait for
    activate(*this, CAST(policeman1));
    activate(*this, CAST(policeman2));
    activate(*this, CAST(prisoner));
    cutscene::playState(*this, CAST(prisoner), "Bend");
    deactivate(*this, CAST(camera1));
    activate(*this, CAST(camera2));
}

void CutScene3::pointingGun() { cutscene::handOff(); }

void CutScene3::OnClickSkipButton() { cutscene::skip(*this); }

engine::Routine CutScene3::FadeOutAction(engine::Ref<engine::Image> img) {
    return cutscene::fadeOut(std::move(img), cutscene::kStoryFadeStep, cutscene::kStoryFadeWait, [this] { invoke("pointingGun", 1.0); });
}
