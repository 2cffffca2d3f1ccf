#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// A thief runs off, and from 4 s an officer runs after him; both stop, the
// officer with his gun ready; behind the black screen the bus drives up
// while the second pair (policeman2 and theif2) stand in their places; the
// bus door opens and both walk to it.
class CutScene6 : public engine::Component {
    CONVOY_COMPONENT(CutScene6)
public:
    engine::Ref<engine::GameObject> Thief;
    engine::Ref<engine::GameObject> policeman;
    engine::Ref<engine::GameObject> policemangun;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera3;
    engine::Ref<engine::GameObject> buscamera;
    engine::Ref<engine::GameObject> camera4;
    engine::Ref<engine::GameObject> policeman2;
    engine::Ref<engine::GameObject> theif2;
    engine::Ref<engine::GameObject> bus;
    engine::Ref<engine::GameObject> busDoor; // "DoorOpen"
    engine::Ref<engine::Image> blackScreen;
    engine::Ref<engine::GameObject> skipButton;

    void Start() override;

    void skipButtonActive();
    void playersStartRunning();
    void cameraSwitches();
    void policemanRunning();
    void prisoneStopRunning();
    void playerStopWalking();
    void busMoving();
    void busDoorOpen();
    void DoorOpening();
    void PrisonerGoToBus();
    void GotoScene();

    void OnClickSkipButton();
    engine::Routine FadeOutAction(engine::Ref<engine::Image> img);
};
