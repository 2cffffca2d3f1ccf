#include "cutscenes/cut_scene7.h"

#include "cutscenes/sequencing.h"
#include "cutscenes/steps.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(CutScene7) {
    r.field("enemyCar", &CutScene7::enemyCar)
        .field("policeCar", &CutScene7::policeCar)
        .field("accidentalEnemyCar", &CutScene7::accidentalEnemyCar)
        .field("originalPoliceCar", &CutScene7::originalPoliceCar)
        .field("Camera0", &CutScene7::Camera0)
        .field("camera1", &CutScene7::camera1)
        .field("camera2", &CutScene7::camera2)
        .field("policeCamera", &CutScene7::policeCamera)
        .field("camera4", &CutScene7::camera4)
        .field("policeman1", &CutScene7::policeman1)
        .field("policeman2", &CutScene7::policeman2)
        .field("prisoner1", &CutScene7::prisoner1)
        .field("prisoner2", &CutScene7::prisoner2)
        .field("blackScreen", &CutScene7::blackScreen)
        .field("skipButton", &CutScene7::skipButton)
        .method("skipButtonActive", &CutScene7::skipButtonActive)
        .method("carStartMovement", &CutScene7::carStartMovement)
        .method("cameraChanges", &CutScene7::cameraChanges)
        .method("screenActive", &CutScene7::screenActive)
        .method("policeCarComing", &CutScene7::policeCarComing)
        .method("policeCameraActive", &CutScene7::policeCameraActive)
        .method("prisonerBend", &CutScene7::prisonerBend)
        .method("GotoScene", &CutScene7::GotoScene)
        .method("OnClickSkipButton", &CutScene7::OnClickSkipButton);
}

using cutscene::activate;
using cutscene::deactivate;
using cutscene::playState;
using cutscene::startPath;
#define CAST CUTSCENE_CAST

void CutScene7::Start() {
    invoke("skipButtonActive", cutscene::kSkipButtonDelay);
    invoke("carStartMovement", 0.5);
}

void CutScene7::skipButtonActive() { activate(*this, CAST(skipButton)); }

void CutScene7::carStartMovement() {
    startPath(*this, CAST(policeCar));
    startPath(*this, CAST(enemyCar));
    invoke("cameraChanges", 2.0);
}

void CutScene7::cameraChanges() {
    deactivate(*this, CAST(Camera0));
    activate(*this, CAST(camera1));
    invoke("screenActive", 5.0);
}

void CutScene7::screenActive() {
    CUTSCENE_SHOW_BLACK(*this, blackScreen);
    activate(*this, CAST(accidentalEnemyCar));
    deactivate(*this, CAST(enemyCar));
    activate(*this, CAST(prisoner1));
    activate(*this, CAST(prisoner2));
    deactivate(*this, CAST(camera1));
    activate(*this, CAST(camera2));
    invoke("policeCarComing", 3.0);
}

void CutScene7::policeCarComing() {
    CUTSCENE_SHOW_BLACK(*this, blackScreen);
    deactivate(*this, CAST(camera2));
    activate(*this, CAST(policeCamera));
    activate(*this, CAST(originalPoliceCar));
    startPath(*this, CAST(originalPoliceCar));
    invoke("policeCameraActive", 8.0);
}

void CutScene7::policeCameraActive() {
    CUTSCENE_SHOW_BLACK(*this, blackScreen);
    activate(*this, CAST(policeman1));
    activate(*this, CAST(policeman2));
    deactivate(*this, CAST(originalPoliceCar));
    activate(*this, CAST(camera4)); // policeCamera stays on; camera4 draws over it
    invoke("prisonerBend", 1.0);
}

void CutScene7::prisonerBend() {
    playState(*this, CAST(prisoner1), "Bend");
    playState(*this, CAST(prisoner2), "Bend");
    invoke("GotoScene", 1.0);
}

void CutScene7::GotoScene() { cutscene::handOff(); }

void CutScene7::OnClickSkipButton() { cutscene::skip(*this); }

engine::Routine CutScene7::FadeOutAction(engine::Ref<engine::Image> img) {
    return cutscene::fadeOut(std::move(img), cutscene::kStoryFadeStep, cutscene::kStoryFadeWait);
}
