#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// A police car drives up to a street fight; behind the black screen two
// officers are there, one fighter has gone and another shown, and the
// fighters stand still; behind a second black screen they bend in surrender.
class CutScene8 : public engine::Component {
    CONVOY_COMPONENT(CutScene8)
public:
    engine::Ref<engine::GameObject> policeCar;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera2;
    engine::Ref<engine::GameObject> camera3;
    engine::Ref<engine::GameObject> fighter1;
    engine::Ref<engine::GameObject> fighter2;
    engine::Ref<engine::GameObject> fighter3;
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::GameObject> policeman2;
    engine::Ref<engine::Image> blackScreen;
    engine::Ref<engine::GameObject> skipButton;

    void Start() override;

    void skipButtonActive();
    void policeCarComes();
    void blackScreenActive();
    void camera3Active();
    void goToGameplayScene();

    void OnClickSkipButton();
    engine::Routine FadeOutAction(engine::Ref<engine::Image> img);
};
