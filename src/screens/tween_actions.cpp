/*
 * Turns the menus' argument lists into TweenParams and starts the matching tweens. Two params
 * helpers fill the settings, the longer one adding a start delay and a completion call by method
 * name. Notices are shown and hidden by local scale alone while their active flag is left
 * untouched, which is why isHidden looks at the scale.
 */
#include "screens/tween_actions.h"

namespace actions {

namespace {
tween::TweenParams params(float time, Ease ease, LoopMode loop) {
    tween::TweenParams p;
    p.duration = time;
    p.ease = ease;
    p.loop = loop;
    return p;
}

tween::TweenParams params(float time, Ease ease, LoopMode loop, float delay, const std::string& method,
                          engine::GameObject& owner) {
    tween::TweenParams p = params(time, ease, loop);
    p.delay = delay;
    p.completionMethod = method;
    p.completionTarget = engine::Ref<engine::GameObject>(&owner);
    return p;
}

constexpr float kNoticeGrowSeconds = 0.25f;
// Counted from the call and not from the end of the growth: of the 1.0 s, 0.25 s goes to growing
// and about 0.75 s is left at full size.
constexpr float kNoticeShownSeconds = 1.0f;
} // namespace

tween::TweenHandle ScaleAction(engine::GameObject& obj, float s, float time, Ease type, LoopMode loop) {
    return tween::scaleTo(obj, {s, s, 0}, params(time, type, loop));
}

tween::TweenHandle MoveAction(engine::GameObject& obj, const engine::GameObject& pos, float time, Ease type,
                              LoopMode loop) {
    const engine::Vec3 end = pos.transform().position();
    return tween::moveTo(obj, end.x, end.y, params(time, type, loop));
}

tween::TweenHandle RotateAction(engine::GameObject& obj, float z, float time, Ease type, LoopMode loop) {
    return tween::rotateTo(obj, z, params(time, type, loop));
}

tween::TweenHandle ScaleAction(engine::GameObject& obj, float a, float time, Ease type, LoopMode loop, float delay,
                               const std::string& onComplete, engine::GameObject& owner) {
    return tween::scaleTo(obj, {a, a, a}, params(time, type, loop, delay, onComplete, owner));
}

tween::TweenHandle MoveAction(engine::GameObject& obj, const engine::GameObject& location, float time, Ease type,
                              LoopMode loop, float delay, const std::string& onComplete, engine::GameObject& owner) {
    const engine::Vec3 end = location.transform().position();
    return tween::moveTo(obj, end.x, end.y, params(time, type, loop, delay, onComplete, owner));
}

tween::TweenHandle RotateAction(engine::GameObject& obj, float z, float time, Ease type, LoopMode loop, float delay,
                                const std::string& onComplete, engine::GameObject& owner) {
    return tween::rotateTo(obj, z, params(time, type, loop, delay, onComplete, owner));
}

tween::TweenHandle TimedStep(engine::GameObject& obj, float seconds, const std::string& method,
                             engine::GameObject& target) {
    return tween::timer(obj, seconds, method, engine::Ref<engine::GameObject>(&target));
}

void ShowNotificationWithScaleAction(engine::GameObject& notification, engine::GameObject& screen) {
    // The growth and the timer are separate tweens on the same notice, so stopping the growth does
    // not cancel the call to HideNotifications.
    ShowNotificationWithScale(notification);
    TimedStep(notification, kNoticeShownSeconds, "HideNotifications", screen);
}

void ShowNotificationWithScale(engine::GameObject& notification) {
    // Ease and loop keep the TweenParams defaults; only the duration is set.
    tween::TweenParams p;
    p.duration = kNoticeGrowSeconds;
    tween::scaleTo(notification, {1, 1, 1}, p);
}

void HideNotifications(const std::vector<engine::Ref<engine::GameObject>>& notices) {
    // Empty references are skipped, so a screen may leave a notice unconfigured.
    for (const auto& n : notices)
        if (engine::GameObject* o = n.get()) o->transform().setLocalScale({0, 0, 0});
}

// Exact comparison works because hiding writes literal zeros instead of shrinking gradually. A
// notice that has begun to grow already counts as shown.
bool isHidden(const engine::GameObject& obj) { return obj.transform().localScale() == engine::Vec3{0, 0, 0}; }

} // namespace actions
