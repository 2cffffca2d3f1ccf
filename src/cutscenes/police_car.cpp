/*
 * Plays the gate story as a chain of delayed calls that begins with a trigger. Start sets the car
 * moving, but the chain waits until the tagged car enters this object's volume; from then on the
 * steps schedule one another by name. The gate's animator and the arrival flag are the state kept
 * between the steps. The chain ends in the conversation on camera3, or in a direct hand-over when
 * that view has no conversation component.
 */
#include "cutscenes/police_car.h"

#include "cutscenes/sequencing.h"
#include "cutscenes/start_scene_cam_controller.h"
#include "cutscenes/steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/motion/continuous_rotation.h"
#include "platform/paths/waypoint_follower.h"

CONVOY_REFLECT(PoliceCar) {
    // Delayed calls find their steps by these registered names, so a renamed step must also change
    // in the invoke that schedules it.
    r.field("door", &PoliceCar::door)
        .state("anim", &PoliceCar::anim)
        .field("camer1", &PoliceCar::camer1)
        .field("camera2", &PoliceCar::camera2)
        .field("camera3", &PoliceCar::camera3)
        .field("camera4", &PoliceCar::camera4)
        .field("policeCar", &PoliceCar::policeCar)
        .field("wheels", &PoliceCar::wheels)
        .field("policeman1", &PoliceCar::policeman1)
        .field("cutSceneImage", &PoliceCar::cutSceneImage)
        .field("skipButton", &PoliceCar::skipButton)
        .state("carArrived", &PoliceCar::carArrived)
        .method("carStartMovement", &PoliceCar::carStartMovement)
        .method("skipButtonActive", &PoliceCar::skipButtonActive)
        .method("cameraChanges", &PoliceCar::cameraChanges)
        .method("Policeman1Active", &PoliceCar::Policeman1Active)
        .method("blackScrenInactive", &PoliceCar::blackScrenInactive)
        .method("startWalking", &PoliceCar::startWalking)
        .method("stopWalking", &PoliceCar::stopWalking)
        .method("startConversation", &PoliceCar::startConversation)
        .method("OnClickSkipButton", &PoliceCar::OnClickSkipButton);
}

using cutscene::activate;
using cutscene::deactivate;
// Passes the field's own name along with its object, so a warning can say which field is missing.
#define CAST CUTSCENE_CAST

namespace {
// From alpha 1 this fade would need about 100 steps of 0.2 s, some 20 s. The steps below therefore
// end the black by deactivating the image, not by waiting for the fade.
constexpr float kFadeStep = 0.01f;
constexpr double kFadeWait = 0.2;
constexpr float kGateHoldSeconds = 2.0f;
} // namespace

void PoliceCar::Start() {
    anim.reset();
    if (engine::GameObject* d = door.get()) anim = engine::Ref<engine::Animator>(d->getComponent<engine::Animator>());
    // A disabled animator keeps the gate still until the car arrives and OnTriggerEnter enables
    // it.
    if (engine::Animator* a = anim.get()) a->setEnabled(false);
    else engine().log().warning("PoliceCar: door has no Animator; the gate will not move");
    invoke("skipButtonActive", cutscene::kSkipButtonDelay);
    carStartMovement();
}

void PoliceCar::carStartMovement() { cutscene::startPath(*this, CAST(policeCar)); }

void PoliceCar::skipButtonActive() { activate(*this, CAST(skipButton)); }

void PoliceCar::OnTriggerEnter(engine::GameObject& other) {
    if (!other.compareTag("PoliceCar")) return;
    if (carArrived) return; // it drives on through the gate: only its arrival counts
    carArrived = true;
    // The hold runs beside the gate animation; a car without a follower is not held, but the story
    // goes on.
    if (auto* f = other.getComponent<paths::WaypointFollower>()) f->pause(kGateHoldSeconds);
    if (engine::Animator* a = anim.get()) {
        a->setEnabled(true);
        a->play("GateOpenAnimation");
    }
    // Counted from the arrival, so the 2 s hold lies within it. With arrival at 0 the next steps
    // come at 9 (view change), 9.25 (officer shown), 10.25 (black off), 11.75 (walk) and 13.05 s
    // (stop).
    invoke("cameraChanges", 9.0);
}

void PoliceCar::cameraChanges() {
    activate(*this, CAST(camera2));
    deactivate(*this, CAST(camer1));
    // Wheels that are unset or have no rotation component are passed over without a warning.
    for (const auto& w : wheels)
        if (engine::GameObject* o = w.get())
            if (auto* spin = o->getComponent<motion::ContinuousRotation>()) spin->setEnabled(false);
    activate(*this, CAST(cutSceneImage));
    if (cutSceneImage.get()) startRoutine(FadeOutAction(cutSceneImage), "FadeOutAction");
    invoke("Policeman1Active", 0.25);
}

void PoliceCar::Policeman1Active() {
    deactivate(*this, CAST(camera2));
    activate(*this, CAST(camera4));
    if (engine::Animator* a = anim.get()) a->play("GateCloseAnimation");
    // Sets the alpha back to 1, which the fade begun in cameraChanges has already lowered.
    CUTSCENE_SHOW_BLACK(*this, cutSceneImage);
    activate(*this, CAST(policeman1));
    invoke("blackScrenInactive", 1.0);
}

void PoliceCar::blackScrenInactive() {
    deactivate(*this, CAST(cutSceneImage));
    invoke("startWalking", 1.5);
}

void PoliceCar::startWalking() {
    // The walk needs both calls: one switches the animation, the other moves the officer along the
    // path.
    cutscene::playState(*this, CAST(policeman1), "Walking");
    cutscene::startPath(*this, CAST(policeman1));
    invoke("stopWalking", 1.3);
}

void PoliceCar::stopWalking() {
    cutscene::playState(*this, CAST(policeman1), "idleGun");
    CUTSCENE_SHOW_BLACK(*this, cutSceneImage);
    deactivate(*this, CAST(camera4));
    activate(*this, CAST(camera3));
    // Delayed by 0 s instead of called directly: a direct call would hide the black screen within
    // this same method.
    invoke("startConversation", 0.0);
}

void PoliceCar::startConversation() {
    deactivate(*this, CAST(cutSceneImage));
    engine::GameObject* cam = camera3.get();
    auto* talk = cam ? cam->getComponent<StartSceneCamController>() : nullptr;
    if (talk) {
        talk->DealingStartEvent();
    } else {
        // Without the conversation nothing would ever hand over.
        engine().log().warning("PoliceCar: camera3 has no StartSceneCamController; handing over at once");
        cutscene::handOff(engine());
    }
}

void PoliceCar::OnClickSkipButton() { cutscene::skip(*this); }

// CUTSCENE_SHOW_BLACK calls this method by name on the script it is given. No end callback is
// passed, so no step here waits for a fade to finish.
engine::Routine PoliceCar::FadeOutAction(engine::Ref<engine::Image> img) {
    return cutscene::fadeOut(std::move(img), kFadeStep, kFadeWait);
}
