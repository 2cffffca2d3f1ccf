/*
 * Routes named sound requests to one shared manager and plays them as one-shots on its object's
 * audio source. The free functions in sounds look the manager up on each call and drop the request
 * when there is none. Music volume and pitch go to a separately configured source, so they leave
 * the one-shot source alone unless both are the same.
 */
#include "services/sound_manager.h"

#include "platform/engine/reflection.h"
#include "platform/engine/single_live.h"

CONVOY_REFLECT(SoundManager) {
    r.field("backgroundLoop", &SoundManager::backgroundLoop)
        .field("buttonClick", &SoundManager::buttonClick)
        .field("failure", &SoundManager::failure)
        .field("success", &SoundManager::success)
        .field("popupSound", &SoundManager::popupSound)
        .field("GateOpenSound", &SoundManager::GateOpenSound)
        .method("PlayButtonClickSound", &SoundManager::PlayButtonClickSound)
        .method("PlaySuccess", &SoundManager::PlaySuccess)
        .method("PlayFailure", &SoundManager::PlayFailure)
        .method("PlayPopupSound", &SoundManager::PlayPopupSound)
        .method("PlayGateOpenSound", &SoundManager::PlayGateOpenSound)
        .method("SetBackgroundMusicVolume", &SoundManager::SetBackgroundMusicVolume)
        .method("SetBackgroundMusicPitch", &SoundManager::SetBackgroundMusicPitch);
}

using Single = engine::SingleLive<SoundManager, engine::FirstClaimWins>;

// The first claim wins, so a manager created by a later scene does not replace the current one.
void SoundManager::Awake() { Single::claim(this); }

// An adopted manager serves the rest of the run, like a created one.
SoundManager* SoundManager::instance(engine::Engine& e) { return Single::instance(e); }

void SoundManager::playOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    // A sound left unconfigured is skipped silently, and so is a request when the object has no
    // audio source.
    if (!clip) return;
    if (auto* source = getComponent<engine::AudioSource>()) source->playOneShot(clip);
}

void SoundManager::PlayButtonClickSound() { playOnce(buttonClick); }
void SoundManager::PlaySuccess() { playOnce(success); }
void SoundManager::PlayFailure() { playOnce(failure); }
void SoundManager::PlayPopupSound() { playOnce(popupSound); }
void SoundManager::PlayGateOpenSound() { playOnce(GateOpenSound); }

void SoundManager::SetBackgroundMusicVolume(float value) {
    // The value is passed on unchanged, with no clamping here; without a background source the
    // call does nothing.
    if (auto* s = backgroundLoop.get()) s->volume = value;
}
void SoundManager::SetBackgroundMusicPitch(float value) {
    if (auto* s = backgroundLoop.get()) s->pitch = value;
}

namespace sounds {
// The lookup may adopt a loaded manager, so a sound can play even before any manager has claimed
// the run.
void click(engine::Engine& e) { if (auto* s = SoundManager::instance(e)) s->PlayButtonClickSound(); }
void success(engine::Engine& e) { if (auto* s = SoundManager::instance(e)) s->PlaySuccess(); }
void failure(engine::Engine& e) { if (auto* s = SoundManager::instance(e)) s->PlayFailure(); }
void popup(engine::Engine& e) { if (auto* s = SoundManager::instance(e)) s->PlayPopupSound(); }
void gateOpen(engine::Engine& e) { if (auto* s = SoundManager::instance(e)) s->PlayGateOpenSound(); }
} // namespace sounds
