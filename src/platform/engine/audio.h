#pragma once

// Sound: clips (named resources), sources on scene objects, and the backend
// that makes them heard. The engine's default backend is headless: it
// records every call so tests and scripts can see what played.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/named_enum.h"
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

// What a source plays, for the player's volume of each kind: interface and
// event sounds, music, and the engine and tyre noise of vehicles.
enum class AudioCategory { Effects, Music, Engine };
CONVOY_NAMED_ENUM(AudioCategory, "audio category", {AudioCategory::Effects, "effects"},
                  {AudioCategory::Music, "music"}, {AudioCategory::Engine, "engine"});
inline constexpr int kAudioCategories = 3;

// The engine's volume per category, 0..1 (all 1 until set). A change is heard
// at once: the backend hears of every playing source's new level, and the log
// says "Audio: music volume 0.40".
float audioVolume(const Engine& engine, AudioCategory c);
void setAudioVolume(Engine& engine, AudioCategory c, float volume);

enum class AudioCallKind { Play, OneShot, Stop, Level };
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
    // The playing source's volume or pitch changed (setLevel). A backend
    // that reads them every frame anyway need not listen.
    virtual void level(const AudioSource& source) { (void)source; }
};

// Records the calls; plays nothing. Level changes are recorded when the
// pitch has moved by at least kPitchStep (as a ratio) or the volume by
// kVolumeStep since the source's last recorded call, and the log says when
// a source's pitch enters another quarter-octave band ("Audio: /Car pitch
// band +0.50 octave (1.52), volume 0.80"; the band of pitch p is
// floor(4 log2 p) / 4).
class HeadlessAudio : public AudioBackend {
public:
    static constexpr float kPitchStep = 1.03f;
    static constexpr float kVolumeStep = 0.05f;

    explicit HeadlessAudio(Engine& engine) : engine_(engine) {}
    void play(const AudioSource& source, const AudioClip& clip) override;
    void playOneShot(const AudioSource& source, const AudioClip& clip, float volumeScale) override;
    void stop(const AudioSource& source) override;
    void level(const AudioSource& source) override;

    const std::vector<AudioCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    void record(const AudioSource& source, const AudioClip* clip, AudioCallKind kind, float volume);
    void noteBand(const std::string& path, float pitch, float volume);
    struct Heard {
        float volume = 0, pitch = 0;
        int band = 0;
    };
    Engine& engine_;
    std::vector<AudioCall> calls_;
    std::map<std::string, Heard> heard_; // by object path: the last recorded level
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
    AudioCategory category = AudioCategory::Effects;

    // What the player hears: the source's volume times its category's.
    float heardVolume() const;

    void play();
    void stop();
    void playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    bool isPlaying() const;
    // Sets volume and pitch while it plays (an engine following its revs);
    // the backend hears of it when they changed.
    void setLevel(float newVolume, float newPitch);

    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    double startedAt_ = 0; // real time
    std::shared_ptr<AudioClip> playingClip_;
};

} // namespace engine
