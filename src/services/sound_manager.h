#pragma once

#include <memory>

#include "platform/engine/audio.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

// Plays the game's interface and event sounds by purpose, on the audio source
// of its own object, and controls the background music. One lives for the
// whole run: the first created serves every scene.
class SoundManager : public engine::Component {
    CONVOY_COMPONENT(SoundManager)
public:
    // Configured
    engine::Ref<engine::AudioSource> backgroundLoop;
    std::shared_ptr<engine::AudioClip> buttonClick;
    std::shared_ptr<engine::AudioClip> failure;
    std::shared_ptr<engine::AudioClip> success;
    std::shared_ptr<engine::AudioClip> popupSound;
    std::shared_ptr<engine::AudioClip> GateOpenSound;

    // The current manager; adopts the first one among loaded objects when
    // none is current. Null when no scene holds one.
    static SoundManager* instance(engine::Engine& engine);

    void PlayButtonClickSound();
    void PlaySuccess();
    void PlayFailure();
    void PlayPopupSound();
    void PlayGateOpenSound();
    void SetBackgroundMusicVolume(float value);
    void SetBackgroundMusicPitch(float value);

    void Awake() override;

private:
    void playOnce(const std::shared_ptr<engine::AudioClip>& clip);
};

// Callers that must not fail without a sound manager: plays the click, or
// nothing when no scene holds one.
namespace sounds {
void click(engine::Engine& engine);
void success(engine::Engine& engine);
void failure(engine::Engine& engine);
void popup(engine::Engine& engine);
void gateOpen(engine::Engine& engine);
} // namespace sounds
