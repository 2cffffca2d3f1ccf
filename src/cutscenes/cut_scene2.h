#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// Two officers walk a prisoner to the bus; they stop, the officers with
// their guns ready, and the bus door opens; behind the black screen the view
// cuts to camera2, whose own animation plays before the hand-off. The end
// of the fade carries the chain on (camera2AnimatorTrue, then startLevel2).
class CutScene2 : public engine::Component {
    CONVOY_COMPONENT(CutScene2)
public:
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::GameObject> policeman2;
    engine::Ref<engine::GameObject> prisoner;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera2; // its Animator is left disabled until camera2AnimatorTrue
    engine::Ref<engine::GameObject> policeman1gun;
    engine::Ref<engine::GameObject> policeman2gun;
    engine::Ref<engine::GameObject> busDoor; // "DoorOpen"
    engine::Ref<engine::Image> blackScreen;
    engine::Ref<engine::GameObject> skipButton;

    void Start() override;

    void skipButtonActive();
    void playersStartWalking();
    void playerStopWalking();
    void busDoorOpen();
    void screenActive();
    void camera2AnimatorTrue();
    void startLevel2();

    void OnClickSkipButton();
    engine::Routine FadeOutAction(engine::Ref<engine::Image> img);
};
