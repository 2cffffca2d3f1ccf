#include "cutscenes/cut_scene6.h"

#include "cutscenes/sequencing.h"
#include "cutscenes/steps.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(CutScene6) {
    r.field("Thief", &CutScene6::Thief)
        .field("policeman", &CutScene6::policeman)
        .field("policemangun", &CutScene6::policemangun)
        .field("camera1", &CutScene6::camera1)
        .field("camera3", &CutScene6::camera3)
        .field("buscamera", &CutScene6::buscamera)
        .field("camera4", &CutScene6::camera4)
        .field("policeman2", &CutScene6::policeman2)
        .field("theif2", &CutScene6::theif2)
        .field("bus", &CutScene6::bus)
        .field("busDoor", &CutScene6::busDoor)
        .field("blackScreen", &CutScene6::blackScreen)
        .field("skipButton", &CutScene6::skipButton)
        .method("skipButtonActive", &CutScene6::skipButtonActive)
        .method("playersStartRunning", &CutScene6::playersStartRunning)
        .method("cameraSwitches", &CutScene6::cameraSwitches)
        .method("policemanRunning", &CutScene6::policemanRunning)
        .method("prisoneStopRunning", &CutScene6::prisoneStopRunning)
        .method("playerStopWalking", &CutScene6::playerStopWalking)
        .method("busMoving", &CutScene6::busMoving)
        .method("busDoorOpen", &CutScene6::busDoorOpen)
        .method("DoorOpening", &CutScene6::DoorOpening)
        .method("PrisonerGoToBus", &CutScene6::PrisonerGoToBus)
        .method("GotoScene", &CutScene6::GotoScene)
        .method("OnClickSkipButton", &CutScene6::OnClickSkipButton);
}

using cutscene::activate;
using cutscene::deactivate;
using cutscene::playState;
using cutscene::startPath;
#define CAST CUTSCENE_CAST

void CutScene6::Start() {
    invoke("skipButtonActive", cutscene::kSkipButtonDelay);
    invoke("playersStartRunning", 1.0);
    invoke("cameraSwitches", 4.0);
}

void CutScene6::skipButtonActive() { activate(*this, CAST(skipButton)); }

void CutScene6::playersStartRunning() {
    playState(*this, CAST(Thief), "Running");
    startPath(*this, CAST(Thief));
    invoke("prisoneStopRunning", 9.0);
    invoke("playerStopWalking", 9.5);
}

void CutScene6::cameraSwitches() {
    CUTSCENE_SHOW_BLACK(*this, blackScreen);
    deactivate(*this, CAST(camera1));
    activate(*this, CAST(camera3));
    policemanRunning();
}

void CutScene6::policemanRunning() {
    deactivate(*this, CAST(policemangun));
    playState(*this, CAST(policeman), "Running");
    startPath(*this, CAST(policeman));
}

void CutScene6::prisoneStopRunning() { playState(*this, CAST(Thief), "Idle1"); }

void CutScene6::playerStopWalking() {
    playState(*this, CAST(policeman), "idleGun");
    activate(*this, CAST(policemangun));
    invoke("busMoving", 1.0);
}

void CutScene6::busMoving() {
    CUTSCENE_SHOW_BLACK(*this, blackScreen);
    deactivate(*this, CAST(policeman));
    deactivate(*this, CAST(Thief));
    activate(*this, CAST(policeman2));
    activate(*this, CAST(theif2));
    deactivate(*this, CAST(camera3));
    activate(*this, CAST(bus));
    activate(*this, CAST(buscamera));
    startPath(*this, CAST(bus));
    invoke("busDoorOpen", 6.0);
}

void CutScene6::busDoorOpen() {
    deactivate(*this, CAST(buscamera));
    activate(*this, CAST(camera4));
    invoke("DoorOpening", 1.0);
}

void CutScene6::DoorOpening() {
    playState(*this, CAST(busDoor), "DoorOpen");
    invoke("PrisonerGoToBus", 0.5);
}

void CutScene6::PrisonerGoToBus() {
    playState(*this, CAST(policeman2), "Walking");
    startPath(*this, CAST(policeman2));
    playState(*this, CAST(theif2), "Walking");
    startPath(*this, CAST(theif2));
    invoke("GotoScene", 1.0);
}

void CutScene6::GotoScene() {
    playState(*this, CAST(policeman2), "idleGun");
    playState(*this, CAST(theif2), "Idle1");
    cutscene::handOff();
}

void CutScene6::OnClickSkipButton() { cutscene::skip(*this); }

engine::Routine CutScene6::FadeOutAction(engine::Ref<engine::Image> img) {
    return cutscene::fadeOut(std::move(img), cutscene::kStoryFadeStep, cutscene::kStoryFadeWait);
}
