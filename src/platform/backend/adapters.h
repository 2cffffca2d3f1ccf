#pragma once

// The backend's views filled from the platform systems that feed them: the
// radar minimap and the simulated ad networks.

#include "platform/backend/window.h"

namespace ads {
struct AdDisplay;
}

namespace engine {
class Engine;
}

namespace backend {

// The minimap of `engine`'s loaded scene (radar::MinimapController::instance):
// shown while it is active, enabled and has a player.
RadarView radarFromMinimap(engine::Engine& engine);

AdView adViewOf(const ads::AdDisplay& display);

} // namespace backend
