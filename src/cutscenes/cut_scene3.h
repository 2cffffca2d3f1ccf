#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// A police car chases an enemy car; behind the black screen the view cuts to
// two officers and the prisoner they caught, who bends. The end of the fade
// schedules pointingGun, the hand-off.
class CutScene3 : public engine::Component {
    CONVOY_COMPONENT(CutScene3)
public:
    engine::Ref<engine::GameObject> enemyCar;
    engine::Ref<engine::GameObject> policeCar;
    engine::Ref<engine::GameObject> Camera0;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera2;
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::GameObject> policeman2;
    engine::Ref<engine::GameObject> prisoner;
    engine::Ref<engine::Image> blackScreen;
    engine::Ref<engine::GameObject> skipButton;

    void Start() override;

    void skipButtonActive();
    void carStartMovement();
    void cameraChanges();
    void screenActive();
    void pointingGun();

    void OnClickSkipButton();
    engine::Routine FadeOutAction(engine::Ref<engine::Image> img);
};
