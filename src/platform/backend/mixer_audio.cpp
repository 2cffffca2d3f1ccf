/*
 * Plays each sound by running a looped silent chunk on a mixer channel and letting an effect
 * callback write the real samples over it. Starting a sound finds its decoded frames in a cache,
 * fills a voice in a free channel's slot, registers the callback and then starts the channel. From
 * there the audio thread advances the position, while the per-frame update passes pitch and volume
 * across and frees ended voices. The callback holds a raw pointer to its voice, so a channel must
 * be halted before its voice is destroyed.
 */
#include "platform/backend/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/engine/engine.h"

namespace backend {

struct MixerAudio::Sound {
    std::vector<std::int16_t> frames; // stereo, interleaved
    std::size_t frameCount() const { return frames.size() / 2; }
};

// Shared by two threads: `step` goes to the audio thread and `finished` comes back, both atomic.
// The sound and the loop flag are set before the channel starts and stay fixed, so changing the
// source's loop setting takes effect at the next play.
struct MixerAudio::Voice {
    std::weak_ptr<const engine::Component> source;
    const engine::AudioSource* raw = nullptr;
    std::shared_ptr<Sound> sound;
    bool oneShot = false;
    bool loop = false;
    float volumeScale = 1;
    std::atomic<float> step{1};
    std::atomic<bool> finished{false};
    double position = 0; // frames; touched by the audio thread only
};

namespace {

// Runs on the audio thread: the channel plays silence, and this writes the
// voice's own samples over it at the voice's rate.
void renderVoice(int, void* stream, int len, void* udata) {
    auto* v = static_cast<MixerAudio::Voice*>(udata);
    auto* out = static_cast<std::int16_t*>(stream);
    // Four bytes per frame: two channels of 16 bits, the format the device was opened with.
    const int frames = len / 4;
    const auto& data = v->sound->frames;
    const auto n = static_cast<double>(v->sound->frameCount());
    const double step = v->step.load(std::memory_order_relaxed);
    double pos = v->position;
    for (int i = 0; i < frames; ++i) {
        if (pos >= n) {
            // The remainder keeps the fraction, so a loop does not drift: 1000.5 in a sound of
            // 1000 frames resumes at 0.5.
            if (v->loop && n > 0) {
                pos = std::fmod(pos, n);
            } else {
                // The rest of the buffer is silenced, and the position stays past the end, so
                // later callbacks write silence too until the update halts the channel.
                std::memset(out + i * 2, 0, static_cast<std::size_t>(frames - i) * 4);
                v->finished.store(true, std::memory_order_relaxed);
                break;
            }
        }
        const auto i0 = static_cast<std::size_t>(pos);
        // The last frame blends into the first when looping; otherwise it is held, as there is no
        // frame after it.
        const std::size_t i1 = i0 + 1 < static_cast<std::size_t>(n) ? i0 + 1 : (v->loop ? 0 : i0);
        const double f = pos - static_cast<double>(i0);
        for (int c = 0; c < 2; ++c) {
            const double s = data[i0 * 2 + static_cast<std::size_t>(c)] * (1 - f) + data[i1 * 2 + static_cast<std::size_t>(c)] * f;
            out[i * 2 + c] = static_cast<std::int16_t>(std::clamp(s, -32768.0, 32767.0));
        }
        pos += step;
    }
    v->position = pos;
}

// The sign is dropped, so a negative pitch plays forwards. The floor keeps the position moving:
// pitch 0 still advances 0.05 frames per output frame, so a sound that does not loop comes to its
// end.
float stepFor(float pitch) {
    if (!std::isfinite(pitch)) return 1;
    return std::clamp(std::fabs(pitch), 0.05f, 4.0f);
}

} // namespace

MixerAudio::MixerAudio(engine::Engine& engine) : engine_(engine) {}

std::shared_ptr<MixerAudio> MixerAudio::open(engine::Engine& engine, std::string& why) {
    if (const char* env = std::getenv("CONVOY_AUDIO"); env && std::string(env) == "off") {
        why = "turned off (CONVOY_AUDIO=off)";
        return nullptr;
    }
    if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    // No format changes are allowed (the final 0), so SDL converts for the hardware and the
    // callback can count on 16-bit stereo.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::shared_ptr<MixerAudio> a(new MixerAudio(engine));
    int freq = 44100, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&freq, &format, &channels);
    a->rate_ = freq;
    a->channels_ = Mix_AllocateChannels(32);
    a->voices_.resize(static_cast<std::size_t>(a->channels_));
    // The quick-loaded chunk points into this buffer instead of copying it, so the vector must not
    // be resized or freed while the chunk is in use.
    a->silenceBytes_.assign(4096, 0);
    a->silence_ = Mix_QuickLoad_RAW(a->silenceBytes_.data(), static_cast<Uint32>(a->silenceBytes_.size()));
    return a;
}

// Halting comes first because the callbacks read the voices; the chunk is freed once no channel
// plays it, and before the mixer closes.
MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1); // effects are removed with the channels
    voices_.clear();
    if (silence_) Mix_FreeChunk(silence_);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Decoded sounds are cached by path for the life of this object. A failed load is cached as null,
// so a bad file is tried and logged once.
std::shared_ptr<MixerAudio::Sound> MixerAudio::load(const engine::AudioClip& clip) {
    if (clip.file.empty()) return nullptr; // a clip made in code has a length but no sound
    const std::string key = clip.file.string();
    auto it = sounds_.find(key);
    if (it != sounds_.end()) return it->second;
    std::shared_ptr<Sound> s;
    if (Mix_Chunk* chunk = Mix_LoadWAV(key.c_str())) {
        s = std::make_shared<Sound>();
        s->frames.assign(reinterpret_cast<const std::int16_t*>(chunk->abuf),
                         reinterpret_cast<const std::int16_t*>(chunk->abuf) + chunk->alen / 2);
        // Keeps whole left and right pairs.
        if (s->frames.size() % 2) s->frames.pop_back();
        Mix_FreeChunk(chunk);
    } else {
        engine_.log().warning("Audio: cannot play the sound \"" + clip.name + "\" (" + key + "): " + Mix_GetError());
    }
    sounds_[key] = s;
    return s;
}

void MixerAudio::halt(int channel) {
    if (channel < 0 || channel >= static_cast<int>(voices_.size()) || !voices_[static_cast<std::size_t>(channel)]) return;
    // Removes the effect along with the channel, so the callback no longer uses the voice when it
    // is freed below.
    Mix_HaltChannel(channel);
    voices_[static_cast<std::size_t>(channel)].reset();
}

void MixerAudio::start(const engine::AudioSource& source, const engine::AudioClip& clip, bool oneShot, float scale) {
    auto sound = load(clip);
    if (!sound || sound->frameCount() == 0) return;
    // A free channel, so that the voice is in place before the channel runs.
    int channel = -1;
    for (int c = 0; c < channels_; ++c)
        if (!voices_[static_cast<std::size_t>(c)] && !Mix_Playing(c)) {
            channel = c;
            break;
        }
    if (channel < 0) {
        if (!warnedFull_) engine_.log().warning("Audio: every channel is busy; a sound is dropped");
        warnedFull_ = true;
        return;
    }
    auto v = std::make_unique<Voice>();
    v->source = source.weak_from_this();
    v->raw = &source;
    v->sound = std::move(sound);
    v->oneShot = oneShot;
    v->loop = !oneShot && source.loop;
    v->volumeScale = scale;
    v->step.store(stepFor(source.pitch));
    Voice* raw = v.get();
    voices_[static_cast<std::size_t>(channel)] = std::move(v);
    // Set before the channel runs, so the first buffer does not play at the volume of the
    // channel's previous voice.
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(source.heardVolume() * scale, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    // The channel is named explicitly because the effect has to be on it before it plays; the
    // silent chunk then repeats (-1) until halted.
    Mix_RegisterEffect(channel, renderVoice, nullptr, raw);
    if (Mix_PlayChannel(channel, silence_, -1) < 0) {
        Mix_UnregisterAllEffects(channel);
        voices_[static_cast<std::size_t>(channel)].reset();
    }
}

void MixerAudio::play(const engine::AudioSource& source, const engine::AudioClip& clip) {
    stop(source);
    start(source, clip, false, 1);
}

// The scale has no upper limit here, since the product with the source's volume is clamped later:
// 0.4 scaled by 2 plays at 0.8.
void MixerAudio::playOneShot(const engine::AudioSource& source, const engine::AudioClip& clip, float volumeScale) {
    start(source, clip, true, std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f);
}

// One-shots are passed over and ring out, also when `play` restarts the source's clip.
void MixerAudio::stop(const engine::AudioSource& source) {
    for (int c = 0; c < static_cast<int>(voices_.size()); ++c) {
        const auto& v = voices_[static_cast<std::size_t>(c)];
        if (v && !v->oneShot && v->raw == &source) halt(c);
    }
}

void MixerAudio::update() {
    for (int c = 0; c < static_cast<int>(voices_.size()); ++c) {
        auto& v = voices_[static_cast<std::size_t>(c)];
        if (!v) continue;
        // The lock keeps the source alive while `raw` is read below. Address and lifetime are kept
        // apart because the weak pointer is to the base component type.
        auto src = v->source.lock();
        if (!src || src->destroyPending() || v->finished.load(std::memory_order_relaxed)) {
            halt(c);
            continue;
        }
        const auto* s = v->raw;
        v->step.store(stepFor(s->pitch), std::memory_order_relaxed);
        const float vol = std::clamp(s->heardVolume() * v->volumeScale, 0.0f, 1.0f);
        Mix_Volume(c, static_cast<int>(std::lround(vol * MIX_MAX_VOLUME)));
    }
}

void MixerAudio::setPaused(bool paused) {
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
}

// Ended voices count until the next update frees them.
int MixerAudio::voices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const auto& v) { return v != nullptr; }));
}

} // namespace backend
