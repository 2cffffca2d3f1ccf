#pragma once

// Sound: clips (named resources), sources on scene objects, and the backend
// that makes them heard. The engine's default backend is headless: it
// records every call so tests and scripts can see what played.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/resource_codecs.h"

namespace engine {

class Engine;

// A sound resource: resources/sounds/<name>.wav, opened only when its length
// is first needed. Clips made in code give their duration instead of a file.
struct AudioClip {
    AudioClip(std::string clipName, std::filesystem::path wavFile) : name(std::move(clipName)), file(std::move(wavFile)) {}
    AudioClip(std::string clipName, double seconds) : name(std::move(clipName)), duration_(seconds) {}

    std::string name;
    std::filesystem::path file;

    // Seconds, from the WAV header; 0 when the file is missing or unreadable.
    double duration() const;
    // Whether the length is known (a clip made in code, or a readable file).
    bool known() const { return duration() > 0; }

private:
    mutable std::optional<double> duration_;
};

// Seconds of sound in a WAV file (RIFF/WAVE with "fmt " and "data" chunks)
// from its first bytes and its size, or nullopt when it is not one.
std::optional<double> wavDuration(const std::string& head, std::size_t fileSize);

class AudioSource;

enum class AudioCallKind { Play, OneShot, Stop };
const char* audioCallKindName(AudioCallKind k);

// One call to the backend, as the headless backend records it.
struct AudioCall {
    double time = 0;     // game time
    double realTime = 0; // real time
    std::string objectPath;
    std::string clip; // empty for a stop
    AudioCallKind kind = AudioCallKind::Play;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
};

// Where sources send their sound. One per engine (setAudioBackend).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The source starts `clip` from the beginning, replacing what it played.
    virtual void play(const AudioSource& source, const AudioClip& clip) = 0;
    // `clip` plays once over whatever the source plays, at source volume x volumeScale.
    virtual void playOneShot(const AudioSource& source, const AudioClip& clip, float volumeScale) = 0;
    // The source's clip stops (its one-shots play out).
    virtual void stop(const AudioSource& source) = 0;
};

// Records the calls; plays nothing.
class HeadlessAudio : public AudioBackend {
public:
    explicit HeadlessAudio(Engine& engine) : engine_(engine) {}
    void play(const AudioSource& source, const AudioClip& clip) override;
    void playOneShot(const AudioSource& source, const AudioClip& clip, float volumeScale) override;
    void stop(const AudioSource& source) override;

    const std::vector<AudioCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    void record(const AudioSource& source, const AudioClip* clip, AudioCallKind kind, float volume);
    Engine& engine_;
    std::vector<AudioCall> calls_;
};

void setAudioBackend(Engine& engine, std::shared_ptr<AudioBackend> backend);
// The engine's backend; a HeadlessAudio is installed on first use when none was set.
AudioBackend& audioBackend(Engine& engine);
// The engine's backend when it is the headless one (installing it when none was set), else nullptr.
HeadlessAudio* headlessAudio(Engine& engine);

// A sound source on a scene object. isPlaying() holds from play() until
// stop(), until the source is disabled, or until a clip that does not loop
// has played for duration / pitch seconds of real time (a clip whose length
// is unknown counts as playing until stopped).
class AudioSource : public Component {
    CONVOY_COMPONENT(AudioSource)
public:
    std::shared_ptr<AudioClip> clip;
    bool playOnAwake = true; // plays each time the source becomes active and enabled
    bool loop = false;
    float volume = 1; // 0..1
    float pitch = 1;

    void play();
    void stop();
    void playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    double startedAt_ = 0; // real time
    std::shared_ptr<AudioClip> playingClip_;
};

} // namespace engine
