/*
 * Measures sound files, passes what AudioSources do to a backend, and keeps a volume per category.
 * A source tracks its own playing state and sends plays, stops and level changes to
 * audioBackend(), which installs HeadlessAudio, a recorder of calls, when no backend is set. What
 * is reported as volume starts from heardVolume(), the source's volume times its category's.
 * setAudioVolume() changes that factor and tells the backend about the playing sources it affects,
 * found through the set that OnEnable and OnDisable maintain.
 */
#include "platform/engine/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/engine/enabled_set.h"
#include "platform/engine/engine.h"

namespace engine {

// ---- clips -----------------------------------------------------------------------

namespace {
// Little-endian read; the caller makes sure that four bytes exist at `at`. The cast to unsigned
// char comes first because char may be signed, and a byte of 0x80 or more would otherwise fill the
// higher bits with ones.
std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
} // namespace

std::optional<double> wavDuration(const std::string& b, std::size_t totalSize) {
    if (totalSize < b.size()) totalSize = b.size();
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
    std::uint32_t byteRate = 0;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = le32(b, at + 4);
        const std::size_t body = at + 8;
        if (b.compare(at, 4, "fmt ") == 0 && size >= 16 && body + 16 <= b.size()) byteRate = le32(b, body + 8);
        if (b.compare(at, 4, "data") == 0) {
            if (!byteRate) return std::nullopt;
            // A streamed file may leave the size open (0 or too large): count what is there.
            const std::size_t available = totalSize - body;
            // 352800 bytes of data at 176400 bytes per second give 2 seconds. A size larger than
            // the file is cut to the bytes that follow the chunk header.
            return static_cast<double>(std::min<std::size_t>(size, available)) / byteRate;
        }
        // Chunks are padded to an even length: one of size 5 takes 8 + 5 + 1 = 14 bytes.
        at = body + size + (size & 1u);
    }
    return std::nullopt;
}

double AudioClip::duration() const {
    if (duration_) return *duration_;
    // Stored before the file is tried, so a failure is remembered as 0 too: the file is read once
    // and the warning below is written once per clip.
    duration_ = 0.0;
    if (file.empty()) return 0.0;
    std::ifstream in(file, std::ios::binary);
    if (in) {
        std::string head(64 * 1024, '\0'); // the chunks before the sound data
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
        std::error_code ec;
        // The sound data usually runs past the part read above, so its length is measured against
        // the whole file, or against that part if the size cannot be had.
        const auto total = std::filesystem::file_size(file, ec);
        if (auto d = wavDuration(head, ec ? head.size() : static_cast<std::size_t>(total))) duration_ = *d;
    }
    if (*duration_ <= 0) log().warning("Sound " + name + ": " + file.generic_string() + " is missing or not a WAV file");
    return *duration_;
}

// ---- backends ---------------------------------------------------------------------

const char* audioCallKindName(AudioCallKind k) {
    switch (k) {
    case AudioCallKind::Play: return "play";
    case AudioCallKind::OneShot: return "oneshot";
    case AudioCallKind::Stop: return "stop";
    case AudioCallKind::Level: return "level";
    }
    return "?";
}

void HeadlessAudio::record(const AudioSource& source, const AudioClip* clip, AudioCallKind kind, float volume) {
    AudioCall c;
    c.time = engine_.time().time;
    c.realTime = engine_.time().realTime;
    c.objectPath = source.hasObject() ? source.gameObject().path() : std::string();
    c.clip = clip ? clip->name : std::string();
    c.kind = kind;
    c.volume = volume;
    c.pitch = source.pitch;
    c.loop = kind == AudioCallKind::Play && source.loop;
    calls_.push_back(std::move(c));
}

namespace {
// Quarter-octave steps relative to pitch 1: pitch 1 is band 0, 1.5 is band 2 (4 * 0.585 = 2.34,
// rounded down) and 0.5 is band -4. The lower limit keeps zero and negative pitches out of the
// logarithm.
int pitchBand(float pitch) { return static_cast<int>(std::floor(4.0f * std::log2(std::max(pitch, 1e-3f)))); }
} // namespace

void HeadlessAudio::play(const AudioSource& s, const AudioClip& clip) {
    record(s, &clip, AudioCallKind::Play, s.heardVolume());
    const std::string path = s.hasObject() ? s.gameObject().path() : std::string();
    heard_[path] = {s.heardVolume(), s.pitch, pitchBand(s.pitch)};
}
void HeadlessAudio::playOneShot(const AudioSource& s, const AudioClip& clip, float volumeScale) {
    record(s, &clip, AudioCallKind::OneShot, s.heardVolume() * volumeScale);
}
void HeadlessAudio::stop(const AudioSource& s) { record(s, nullptr, AudioCallKind::Stop, s.heardVolume()); }

void HeadlessAudio::noteBand(const std::string& path, float pitch, float volume) {
    Heard& h = heard_[path];
    const int band = pitchBand(pitch);
    if (band != h.band) {
        char line[160];
        std::snprintf(line, sizeof line, "Audio: %s pitch band %+.2f octave (%.2f), volume %.2f", path.c_str(),
                      band / 4.0, static_cast<double>(pitch), static_cast<double>(volume));
        engine_.log().info(line);
    }
    h = {volume, pitch, band};
}

void HeadlessAudio::level(const AudioSource& s) {
    const std::string path = s.hasObject() ? s.gameObject().path() : std::string();
    auto it = heard_.find(path);
    if (it != heard_.end()) {
        const Heard& h = it->second;
        const float ratio = std::max(s.pitch, 1e-3f) / std::max(h.pitch, 1e-3f);
        // Compares with the last level recorded, not the last one asked for, so a slow glide of
        // small steps is still recorded once they add up. Pitch is compared as a ratio, so a step
        // means the same interval at high and low pitches.
        if (ratio < kPitchStep && ratio > 1 / kPitchStep && std::fabs(s.heardVolume() - h.volume) < kVolumeStep) return;
    }
    record(s, nullptr, AudioCallKind::Level, s.heardVolume());
    noteBand(path, s.pitch, s.heardVolume());
}

namespace {
// Services are looked up by type, and the backend's concrete type varies; this wrapper gives it
// one fixed type to be found under.
struct AudioSlot {
    std::shared_ptr<AudioBackend> backend;
};
} // namespace

void setAudioBackend(Engine& engine, std::shared_ptr<AudioBackend> backend) {
    auto slot = std::make_shared<AudioSlot>();
    slot->backend = std::move(backend);
    engine.setService(std::move(slot));
}

AudioBackend& audioBackend(Engine& engine) {
    AudioSlot* slot = engine.service<AudioSlot>();
    if (!slot || !slot->backend) {
        setAudioBackend(engine, std::make_shared<HeadlessAudio>(engine));
        slot = engine.service<AudioSlot>();
    }
    return *slot->backend;
}

// Null when another kind of backend is set. With none set, the call itself installs the headless
// one.
HeadlessAudio* headlessAudio(Engine& engine) { return dynamic_cast<HeadlessAudio*>(&audioBackend(engine)); }

// ---- sources ----------------------------------------------------------------------

CONVOY_REFLECT(AudioSource) {
    r.field("clip", &AudioSource::clip)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("category", &AudioSource::category)
        .computed("heardVolume", [](const AudioSource& s) { return Json(s.heardVolume()); })
        .computed("isPlaying", [](const AudioSource& s) { return Json(s.isPlaying()); })
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        engine().log().warning("AudioSource " + (hasObject() ? gameObject().path() : std::string("?")) +
                      ": cannot play while it is inactive or disabled");
        return;
    }
    if (!clip) return;
    Engine& e = engine();
    playing_ = true;
    // Held apart from `clip`, so giving the source another clip during playback does not change
    // the length isPlaying() measures against.
    playingClip_ = clip;
    startedAt_ = e.time().realTime;
    audioBackend(e).play(*this, *clip);
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    playingClip_.reset();
    if (Engine* e = findEngine()) audioBackend(*e).stop(*this);
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        engine().log().warning("AudioSource " + (hasObject() ? gameObject().path() : std::string("?")) +
                      ": playOneShot without a clip");
        return;
    }
    // Does not touch playing_, so a one-shot is neither seen by isPlaying() nor ended by stop().
    // Unlike play(), an inactive source is ignored without a warning.
    if (!isActiveAndEnabled()) return;
    audioBackend(engine()).playOneShot(*this, *oneShot, volumeScale);
}

void AudioSource::setLevel(float newVolume, float newPitch) {
    const bool changed = newVolume != volume || newPitch != pitch;
    volume = newVolume;
    pitch = newPitch;
    if (!changed || !playing_) return;
    if (Engine* e = findEngine()) audioBackend(*e).level(*this);
}

// Works the end out from the clock instead of being told: a 3 second clip at pitch 1.5 is over 2
// seconds of real time after play(). A loop, or a clip of unknown length (0), counts as playing
// until stop(). playing_ stays true after the end, so a later stop() still reaches the backend.
bool AudioSource::isPlaying() const {
    if (!playing_ || !playingClip_) return false;
    if (loop) return true;
    const double length = playingClip_->duration();
    if (length <= 0) return true;
    const Engine* e = findEngine();
    const double p = pitch > 0.01f ? pitch : 0.01;
    return !e || e->time().realTime - startedAt_ < length / p;
}

void AudioSource::OnEnable() {
    EnabledSet<AudioSource>::add(*this);
    if (playOnAwake && clip) play();
}

void AudioSource::OnDisable() {
    EnabledSet<AudioSource>::remove(*this);
    stop();
}

float AudioSource::heardVolume() const {
    const Engine* e = findEngine();
    return e ? volume * audioVolume(*e, category) : volume;
}

// ---- the mix ------------------------------------------------------------------------

namespace {
struct AudioMix {
    // Indexed by the category's number. If kAudioCategories grows, this list has to grow with it:
    // entries without an initialiser are 0, which is silence.
    float volumes[kAudioCategories] = {1, 1, 1};
};
} // namespace

float audioVolume(const Engine& engine, AudioCategory c) {
    const AudioMix* mix = engine.service<AudioMix>();
    return mix ? mix->volumes[static_cast<int>(c)] : 1.0f;
}

void setAudioVolume(Engine& engine, AudioCategory c, float v) {
    // 1.7 becomes 1 and -0.2 becomes 0; NaN and infinities give full volume.
    v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
    float& slot = engine.ensureService<AudioMix>().volumes[static_cast<int>(c)];
    if (slot == v) return;
    // Stored before the sources are told, because level() is given the source and heardVolume()
    // reads the new value from here.
    slot = v;
    char line[96];
    std::snprintf(line, sizeof line, "Audio: %s volume %.2f", FieldCodec<AudioCategory>::nameOf(c),
                  static_cast<double>(v));
    engine.log().info(line);
    AudioBackend& backend = audioBackend(engine);
    for (AudioSource* s : EnabledSet<AudioSource>::of(engine))
        if (s->category == c && s->isPlaying()) backend.level(*s);
}

} // namespace engine
