#pragma once

#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// The opening story. A police car drives up to a gate; when it enters this
// object's trigger volume it halts 2 s while the gate opens. Nine seconds
// later the view cuts, behind the black screen, to the gate and then to an
// officer; the gate closes, the officer walks a few steps and stands guard,
// and the view cuts to the conversation camera, whose conversation hands
// the screen to the mission controller when it is over.
//
// Steps run by delayed call by name: skipButtonActive, cameraChanges,
// Policeman1Active, blackScrenInactive, startWalking, stopWalking,
// startConversation. The car's arrival is taken once: later entries of the
// tagged car (it drives on through the volume) are ignored.
class PoliceCar : public engine::Component {
    CONVOY_COMPONENT(PoliceCar)
public:
    // ---- configured ----------------------------------------------------------
    engine::Ref<engine::GameObject> door;     // the gate: "GateOpenAnimation", "GateCloseAnimation"
    engine::Ref<engine::GameObject> camer1;   // following the car to the gate
    engine::Ref<engine::GameObject> camera2;  // the first view after the gate opened
    engine::Ref<engine::GameObject> camera3;  // the conversation view, with StartSceneCamController
    engine::Ref<engine::GameObject> camera4;  // the view on the officer
    engine::Ref<engine::GameObject> policeCar; // tagged "PoliceCar": collider and waypoint follower
    std::vector<engine::Ref<engine::GameObject>> wheels; // each with a ContinuousRotation
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::Image> cutSceneImage; // the black screen
    engine::Ref<engine::GameObject> skipButton;

    // ---- state -----------------------------------------------------------------
    engine::Ref<engine::Animator> anim; // the gate's animator, found on the first frame
    bool carArrived = false;            // the car has reached the gate

    void Start() override;
    void OnTriggerEnter(engine::GameObject& other) override;

    void carStartMovement();
    void skipButtonActive();
    void cameraChanges();
    void Policeman1Active();
    void blackScrenInactive();
    void startWalking();
    void stopWalking();
    void startConversation();

    void OnClickSkipButton();
    engine::Routine FadeOutAction(engine::Ref<engine::Image> img);
};
