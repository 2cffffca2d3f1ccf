/*
 * Asks the current engine's store for the key itself, so a saved 0 still counts as saved.
 */
#include "core/saved_keys.h"

#include "platform/engine/engine.h"
#include "platform/engine/store/pref_store.h"

namespace keys {

bool isSaved(const std::string& key) {
    engine::Engine* e = engine::Engine::current();
    engine::PrefStore* store = e ? e->prefs() : nullptr;
    return store && store->hasKey(key);
}

} // namespace keys
