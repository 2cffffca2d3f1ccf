/*
 * Keeps both volumes as step counts in the preference store and sets the audio mix from them. A
 * setter clamps and saves, then apply() reads both counts back, so the store stays the one source
 * of the mix.
 */
#include "options/sound_settings.h"

#include <algorithm>

#include "core/saved_keys.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/store/pref_store.h"

namespace options {

namespace {

int saved(engine::Engine& e, const char* key) {
    const engine::PrefStore* store = e.prefs();
    // A missing store or key means full volume. The clamp comes last so that it also covers a
    // damaged saved number.
    return std::clamp(store ? store->getInt(key, keys::kVolumeSteps) : keys::kVolumeSteps, 0, keys::kVolumeSteps);
}

float share(int steps) { return static_cast<float>(steps) / static_cast<float>(keys::kVolumeSteps); }

void apply(engine::Engine& e) {
    engine::setAudioVolume(e, engine::AudioCategory::Music, share(musicSteps(e)));
    const float sound = share(soundSteps(e));
    // Effects and vehicle engines share the one sound setting.
    engine::setAudioVolume(e, engine::AudioCategory::Effects, sound);
    engine::setAudioVolume(e, engine::AudioCategory::Engine, sound);
}

} // namespace

int musicSteps(engine::Engine& e) { return saved(e, keys::kMusicVolume); }
int soundSteps(engine::Engine& e) { return saved(e, keys::kSoundVolume); }

void setMusicSteps(engine::Engine& e, int steps) {
    if (engine::PrefStore* store = e.prefs()) store->setInt(keys::kMusicVolume, std::clamp(steps, 0, keys::kVolumeSteps));
    apply(e);
}

void setSoundSteps(engine::Engine& e, int steps) {
    if (engine::PrefStore* store = e.prefs()) store->setInt(keys::kSoundVolume, std::clamp(steps, 0, keys::kVolumeSteps));
    apply(e);
}

void followSavedVolumes(engine::Engine& e) {
    // The hook keeps a reference to the same engine it is registered with.
    e.addPhaseHook(engine::FramePhase::Input, [&e] { apply(e); }, "saved volumes");
}

} // namespace options
