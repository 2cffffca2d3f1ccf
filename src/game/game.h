#pragma once

#include <memory>

namespace engine {
class Engine;
}

namespace game {

// Registers every component class (platform and game) in the reflection table.
// Safe to call more than once.
void registerTypes();

// Installs the per-run platform systems the game needs into an engine
// (physics world, tweens, animation, downloads, ad networks). The returned
// object owns them; keep it alive as long as the engine runs.
std::shared_ptr<void> installSystems(engine::Engine& engine);

} // namespace game
