#include "game/game.h"

#include "core/register.h"
#include "platform/engine/engine.h"

namespace game {

void registerTypes() {
    core::registerTypes();
}

std::shared_ptr<void> installSystems(engine::Engine&) { return std::make_shared<int>(0); }

} // namespace game
