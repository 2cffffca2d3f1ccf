/*
 * Passes reads and writes to the current engine's save store, looked up again on every call so
 * that no pointer is kept between calls; watchSaving instead takes its engine as an argument and
 * polls that engine's store at the end of each frame.
 */
#include "core/prefs.h"

#include <memory>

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

void progressMade() {
    if (auto* s = store()) s->askToKeep();
}

void watchSaving(engine::Engine& e) {
    auto shown = std::make_shared<std::string>();
    e.addPhaseHook(engine::FramePhase::EndOfFrame, [&e, shown] {
        const engine::PrefStore* s = e.prefs();
        std::string now = s ? s->problem() : std::string();
        // The remembered text starts empty, so a first frame without a problem returns here and
        // logs nothing. A change from one problem to another goes straight to showNotice, with no
        // clearNotice between.
        if (now == *shown) return;
        if (now.empty()) {
            e.app().clearNotice(kSavingNotice);
            if (s) e.log().info("Progress is being saved again to " + s->path().string());
        } else {
            if (!s->lastError().empty()) e.log().warning(s->lastError());
            e.app().showNotice(kSavingNotice, now, true);
        }
        *shown = std::move(now);
    }, "saving notice");
}

} // namespace prefs
