#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/tween/tween.h"

// The tween helpers every menu and the mission controller use. They keep no
// state of their own: each starts one tween on its target and returns.
namespace actions {

using tween::Ease;
using tween::LoopMode;

// Scale-to (scaleval, scaleval, 0): the depth component is 0.
tween::TweenHandle ScaleAction(engine::GameObject& obj, float scaleval, float time, Ease type, LoopMode loopType);
// Move-to the world x and y of `pos` (read once, now); z stays.
tween::TweenHandle MoveAction(engine::GameObject& obj, const engine::GameObject& pos, float time, Ease actionType,
                              LoopMode loopType);
// Rotate-to an absolute z angle in degrees.
tween::TweenHandle RotateAction(engine::GameObject& obj, float rotationAmout, float time, Ease actionType,
                                LoopMode loopType);

// The forms with a start delay and a completion method called on `owner`
// (the caller's own object). A completion name that names no method, such
// as " ", calls nothing. ScaleAction here scales all three axes.
tween::TweenHandle ScaleAction(engine::GameObject& obj, float amount, float time, Ease actionType, LoopMode loopType,
                               float delayTime, const std::string& onCompleteFunction, engine::GameObject& owner);
tween::TweenHandle MoveAction(engine::GameObject& obj, const engine::GameObject& location, float time,
                              Ease actionType, LoopMode loopType, float delayTime,
                              const std::string& onCompleteFunction, engine::GameObject& owner);
tween::TweenHandle RotateAction(engine::GameObject& obj, float amount, float time, Ease actionType,
                                LoopMode loopType, float delayTime, const std::string& onCompleteFunction,
                                engine::GameObject& owner);

// A tween that changes nothing visible and calls `method` on `target` after
// `seconds` of game time.
tween::TweenHandle TimedStep(engine::GameObject& obj, float seconds, const std::string& method,
                             engine::GameObject& target);

// Pop-up notice: grows `notification` to (1, 1, 1) over 0.25 s and, 1.0 s
// after the call, runs "HideNotifications" on `screen`.
void ShowNotificationWithScaleAction(engine::GameObject& notification, engine::GameObject& screen);
// The same growth without the timed hide.
void ShowNotificationWithScale(engine::GameObject& notification);
// Snaps every notice of the list to scale (0, 0, 0).
void HideNotifications(const std::vector<engine::Ref<engine::GameObject>>& notices);

// A notice or panel counts as hidden exactly at local scale (0, 0, 0).
bool isHidden(const engine::GameObject& obj);

} // namespace actions
