#pragma once

#include <memory>

#include "platform/web/client.h"

namespace engine {
class Engine;
}

namespace web {

// Installs one download client into `engine`: the engine keeps it as a
// service (released after its objects) and pumps it at the start of every
// frame (FramePhase::Input), so finished downloads are published and their
// callbacks run on the frame thread before any game code of that frame.
// The client uses the safe default limits. Installing again into the same
// engine returns the client already there.
std::shared_ptr<Client> install(engine::Engine& engine);

// The client installed into `engine`, or nullptr.
Client* client(const engine::Engine& engine);

} // namespace web
