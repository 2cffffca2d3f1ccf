#pragma once

#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// The full-screen black image that the mission controller and every story
// fade out at camera cuts. Each caller passes its own step and wait.
namespace black_screen {

// While the image's alpha is above 0: removes `step` and waits `wait`
// seconds of game time. An alpha that ends below 0 deactivates the image and
// runs `onEnd`; an alpha of exactly 0 ends with nothing done. The alpha is
// never clamped.
engine::Routine fadeOut(engine::Ref<engine::Image> img, float step, double wait, std::function<void()> onEnd = {});

// Sets the image's alpha to 1, activates it and starts `fade` on `owner`
// under the routine name "FadeOutAction".
void show(engine::Component& owner, engine::Image* img, engine::Routine fade);

} // namespace black_screen
