#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// A police car drives up; behind the black screen an officer is shown and
// walks up to a prisoner; the prisoner's stick goes, the officer stands with
// his gun ready and the prisoner bends.
class CutScene5 : public engine::Component {
    CONVOY_COMPONENT(CutScene5)
public:
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::GameObject> prisoner;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera2;
    engine::Ref<engine::GameObject> camera3;
    engine::Ref<engine::GameObject> policeCar;
    engine::Ref<engine::GameObject> stick;
    engine::Ref<engine::Image> blackScreen;
    engine::Ref<engine::GameObject> skipButton;

    void Start() override;

    void skipButtonActive();
    void carMoving();
    void screenActive();
    void policemanMovement();
    void policeManStop();
    void goToGameplayScene();

    void OnClickSkipButton();
    engine::Routine FadeOutAction(engine::Ref<engine::Image> img);
};
