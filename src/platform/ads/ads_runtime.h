#pragma once

#include <memory>

#include "platform/ads/sim_settings.h"
#include "platform/ads/simulated_ads.h"

namespace engine {
class Engine;
}

namespace ads {

// Installs the simulated ad networks into `engine`: one SimulatedAds per
// engine, advanced at the start of every frame (FramePhase::Input) by the
// frame's real duration, so that loads, viewers and result callbacks all run
// on the frame thread. Its log lines go to that engine's log. While a
// full-screen card is up, the back key closes it and the game does not see
// that press.
//
// The caller owns the returned networks; they stop running when the caller
// releases them or when the engine goes away, whichever comes first.
// Installing again into the same engine returns the networks already there,
// with `settings` applied to what starts afterwards.
std::shared_ptr<SimulatedAds> install(engine::Engine& engine, SimulationSettings settings = {});

// The networks installed into `engine` (a service of the engine), or nullptr
// when there are none.
SimulatedAds* runtime(const engine::Engine& engine);
// For code with no object: the networks of the current engine, or nullptr.
SimulatedAds* runtime();

} // namespace ads
