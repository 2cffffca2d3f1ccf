/*
 * Enters the two game-state components in the engine's reflection table, ResetPrefScript before
 * GameManager.
 */
#include "core/register.h"

#include "core/game_manager.h"
#include "core/reset_pref_script.h"
#include "platform/engine/reflection.h"

namespace core {
void registerTypes() {
    engine::registerClasses<ResetPrefScript>();
    engine::registerClasses<GameManager>();
}
}
