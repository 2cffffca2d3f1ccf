#pragma once

// Sound through SDL2_mixer. Every voice (a source's clip, or a one-shot
// over it) plays on a mixer channel of its own, so one-shots mix on top of
// each other; each voice is resampled as it plays, so pitch follows the
// source continuously (a car's engine rising with speed), and volume
// follows the source every frame.

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio.h"

struct Mix_Chunk;

namespace backend {

class MixerAudio : public engine::AudioBackend {
public:
    // Opens the default audio device. Null, with the reason in `why`, when
    // there is none (a server, CI) or it is turned off with CONVOY_AUDIO=off.
    static std::shared_ptr<MixerAudio> open(engine::Engine& engine, std::string& why);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void play(const engine::AudioSource& source, const engine::AudioClip& clip) override;
    void playOneShot(const engine::AudioSource& source, const engine::AudioClip& clip, float volumeScale) override;
    void stop(const engine::AudioSource& source) override;

    // Once per frame: volumes and pitches follow their sources; voices whose
    // sound ended, or whose source is gone, give their channel back.
    void update();
    void setPaused(bool paused);
    int voices() const;
    int deviceRate() const { return rate_; }

    struct Sound; // decoded samples at the device's rate
    struct Voice;

private:
    explicit MixerAudio(engine::Engine& engine);
    std::shared_ptr<Sound> load(const engine::AudioClip& clip);
    void start(const engine::AudioSource& source, const engine::AudioClip& clip, bool oneShot, float volumeScale);
    void halt(int channel);

    engine::Engine& engine_;
    int rate_ = 44100;
    int channels_ = 32;
    Mix_Chunk* silence_ = nullptr;
    std::vector<std::uint8_t> silenceBytes_;
    std::vector<std::unique_ptr<Voice>> voices_; // by channel
    std::map<std::string, std::shared_ptr<Sound>> sounds_;
    bool warnedFull_ = false;
};

} // namespace backend
