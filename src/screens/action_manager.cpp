/*
 * Starts one looping motion on its own object, picked by actionType when the component starts. The
 * pulse, spins, shake and punch are single tweens that the tween library repeats. The two blinks
 * instead keep themselves going: a timed step names BlinkEye or Blink, which toggles the object
 * and sets up the next step.
 */
#include "screens/action_manager.h"

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/tween/tween.h"
#include "screens/tween_actions.h"

CONVOY_REFLECT(ActionManager) {
    r.field("actionType", &ActionManager::actionType)
        .method("BlinkEye", &ActionManager::BlinkEye)
        .method("Blink", &ActionManager::Blink);
}

using tween::Ease;
using tween::LoopMode;

namespace {
// PingPong suits motions that must come back, such as the pulse; Loop starts over, as the spins
// do.
tween::TweenParams loopParams(float duration, Ease ease, LoopMode loop) {
    tween::TweenParams p;
    p.duration = duration;
    p.ease = ease;
    p.loop = loop;
    return p;
}
constexpr float kBlinkEyeShown = 0.1f;
constexpr float kBlinkStep = 0.2f;
} // namespace

void ActionManager::Start() {
    switch (actionType) {
    case GlideActionType::SCALE: GlideScaleAction(); break;
    case GlideActionType::ROTATE: GlideRotateAction(); break;
    case GlideActionType::BLINKEYE: GlideBlinkEyeAction(kBlinkEyeShown); break;
    case GlideActionType::ROTATE3602D: GlideRotate3602DAction(); break;
    case GlideActionType::ROTATE360: GlideRotate360Action(); break;
    case GlideActionType::ROTATE360FLIPY: GlideRotate360FlipYAction(); break;
    case GlideActionType::SHAKE: GlideShakeAction(); break;
    case GlideActionType::PUNCH: GlidePunchAction(); break;
    case GlideActionType::BLINK: GlideBlinkAction(kBlinkStep); break;
    default: break; // any other value: no motion
    }
}

void ActionManager::GlideScaleAction() {
    tween::scaleTo(gameObject(), {1.1f, 1.1f, 0}, loopParams(0.5f, Ease::EaseInBounce, LoopMode::PingPong));
}
void ActionManager::GlideRotateAction() {
    tween::rotateBy(gameObject(), {0, 0, -0.25f}, loopParams(0.6f, Ease::EaseInOutQuad, LoopMode::PingPong));
}
void ActionManager::GlideRotate3602DAction() {
    tween::rotateBy(gameObject(), {0, 0, 1}, loopParams(1.0f, Ease::Linear, LoopMode::Loop));
}
void ActionManager::GlideRotate360Action() {
    tween::rotateBy(gameObject(), {0, 1, 0}, loopParams(15.0f, Ease::Linear, LoopMode::Loop));
}
void ActionManager::GlideRotate360FlipYAction() {
    tween::rotateBy(gameObject(), {0, -1, 0}, loopParams(0.8f, Ease::Linear, LoopMode::Loop));
}
void ActionManager::GlideShakeAction() {
    tween::shakePosition(gameObject(), {2, 2, 2}, loopParams(1.0f, Ease::EaseInCubic, LoopMode::PingPong));
}
void ActionManager::GlidePunchAction() {
    tween::punchPosition(gameObject(), {0.25f, 0, 0}, loopParams(0.5f, Ease::EaseInOutQuad, LoopMode::Loop));
}
// Sets up only one step. The chain lasts because BlinkEye calls this again, and Blink does the
// same through GlideBlinkAction.
void ActionManager::GlideBlinkEyeAction(float time) { actions::TimedStep(gameObject(), time, "BlinkEye", gameObject()); }
void ActionManager::GlideBlinkAction(float time) { actions::TimedStep(gameObject(), time, "Blink", gameObject()); }

// Hides by scale and leaves the object active. Whatever scale it had before, it is shown again at
// (1, 1, 1).
bool ActionManager::toggle() {
    engine::Transform& t = transform();
    if (t.localScale().x == 0.0f) {
        t.setLocalScale({1, 1, 1});
        return true;
    }
    t.setLocalScale({0, 0, 0});
    return false;
}

// The step length depends on the state just entered: 0.1 seconds when shown, 2 or 3 seconds when
// hidden. An object visible at the start therefore vanishes after 0.1 seconds and then flashes up
// briefly every few seconds.
void ActionManager::BlinkEye() {
    if (toggle()) {
        GlideBlinkEyeAction(kBlinkEyeShown);
    } else {
        // Hidden for a whole number of seconds drawn from [2, 4).
        GlideBlinkEyeAction(static_cast<float>(engine().random().range(2, 4)));
    }
}

// Both states last 0.2 seconds, so a full blink takes about 0.4 seconds.
void ActionManager::Blink() {
    toggle();
    GlideBlinkAction(kBlinkStep);
}

void ActionManager::PauseAllInScene(engine::GameObject& obj) { tween::pause(obj, true); }
void ActionManager::ResumeAllInScene(engine::GameObject& obj) { tween::resume(obj, true); }
void ActionManager::StopAllInScene(engine::GameObject& obj) { tween::stop(obj, true); }
