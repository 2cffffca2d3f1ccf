#pragma once

#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// What every story cut-scene shares: the black-screen fade, showing the black
// screen, the skip button and the hand-off to the mission controller.
namespace cutscene {

// Fades `img` out: while its alpha is above 0, removes `step` and waits
// `wait` seconds of game time. An alpha that ends below 0 deactivates the
// image and runs `onEnd`; an alpha of exactly 0 ends with nothing done.
engine::Routine fadeOut(engine::Ref<engine::Image> img, float step, double wait, std::function<void()> onEnd = {});

// Sets the image's alpha to 1, activates it and starts `fade` on `owner`.
void showBlackScreen(engine::Component& owner, engine::Image* img, engine::Routine fade);

// Hands the screen back to the mission controller (PlayUI.instance.SceneStarted()).
void handOff(engine::Engine& engine);

// Delay before the skip button shows, from the cut-scene's first frame.
inline constexpr double kSkipButtonDelay = 3.0;

// The black screen's fade in the stories after the first (CutScene2 to
// CutScene8): `kStoryFadeStep` of alpha every `kStoryFadeWait` seconds.
inline constexpr float kStoryFadeStep = 0.03f;
inline constexpr double kStoryFadeWait = 0.06;

} // namespace cutscene
