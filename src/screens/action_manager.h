#pragma once

#include <cstdint>

#include "platform/engine/component.h"

enum class GlideActionType : std::int32_t {
    SCALE = 0,
    ROTATE = 1,
    BLINKEYE = 2,
    ROTATE3602D = 3,
    ROTATE360 = 4,
    ROTATE360FLIPY = 5,
    SHAKE = 6,
    PUNCH = 7,
    BLINK = 8,
};

// Gives any scene object a looping decorative motion, chosen in the scene:
// a pulse, a rock, spins, a shake, a punch or a blink.
class ActionManager : public engine::Component {
    CONVOY_COMPONENT(ActionManager)
public:
    GlideActionType actionType = GlideActionType::SCALE;

    void Start() override;

    // The two blink chains: each toggles the object and starts the next step.
    void BlinkEye();
    void Blink();

    // Pause, resume or stop every tween on `obj` and everything below it.
    static void PauseAllInScene(engine::GameObject& obj);
    static void ResumeAllInScene(engine::GameObject& obj);
    static void StopAllInScene(engine::GameObject& obj);

private:
    void GlideScaleAction();
    void GlideRotateAction();
    void GlideBlinkEyeAction(float time);
    void GlideRotate3602DAction();
    void GlideRotate360Action();
    void GlideRotate360FlipYAction();
    void GlideShakeAction();
    void GlidePunchAction();
    void GlideBlinkAction(float time);
    // Shows the object if its x scale is 0, else hides it; returns whether it is now shown.
    bool toggle();
};
