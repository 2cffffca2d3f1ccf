#include "core/prefs.h"

#include "platform/engine/engine.h"
#include "platform/engine/store/pref_store.h"

namespace prefs {

static engine::PrefStore* store() {
    engine::Engine* e = engine::Engine::current();
    return e ? e->prefs() : nullptr;
}

int getInt(const std::string& key, int defaultValue) {
    if (auto* s = store()) return s->getInt(key, defaultValue);
    return defaultValue;
}

void setInt(const std::string& key, int value) {
    if (auto* s = store()) s->setInt(key, value);
    else engine::log().warning("No save store: \"" + key + "\" not kept");
}

void save() {
    if (auto* s = store()) s->flush();
}

void deleteAll() {
    if (auto* s = store()) s->deleteAll();
}

} // namespace prefs
