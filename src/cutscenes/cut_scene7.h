#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// A police car chases an enemy car; behind the black screen the enemy car is
// replaced by its crashed double and two prisoners climb out; behind a
// second black screen another police car drives up under its own camera;
// behind a third two officers appear, and the prisoners bend. The hand-off
// comes while the last fade still runs.
class CutScene7 : public engine::Component {
    CONVOY_COMPONENT(CutScene7)
public:
    engine::Ref<engine::GameObject> enemyCar;
    engine::Ref<engine::GameObject> policeCar;
    engine::Ref<engine::GameObject> accidentalEnemyCar;
    engine::Ref<engine::GameObject> originalPoliceCar;
    engine::Ref<engine::GameObject> Camera0;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera2;
    engine::Ref<engine::GameObject> policeCamera;
    engine::Ref<engine::GameObject> camera4;
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::GameObject> policeman2;
    engine::Ref<engine::GameObject> prisoner1;
    engine::Ref<engine::GameObject> prisoner2;
    engine::Ref<engine::Image> blackScreen;
    engine::Ref<engine::GameObject> skipButton;

    void Start() override;

    void skipButtonActive();
    void carStartMovement();
    void cameraChanges();
    void screenActive();
    void policeCarComing();
    void policeCameraActive();
    void prisonerBend();
    void GotoScene();

    void OnClickSkipButton();
    engine::Routine FadeOutAction(engine::Ref<engine::Image> img);
};
