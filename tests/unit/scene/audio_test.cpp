// Audio sources send their calls to the engine's backend; the headless one
// records them with time, object, clip, kind, volume and pitch.

#include <cmath>
#include <fstream>

#include <gmock/gmock.h>

#include "platform/engine/audio.h"
#include "unit/scene/scene_fixture.h"

namespace scenetest {
namespace {

using engine::AudioCallKind;

// A mono 8-bit WAV of `seconds` at 8000 Hz.
std::string wav(double seconds) {
    // One byte per sample, so this is both the sample count and the size of the data: 0.5 s gives
    // 4000.
    const auto n = static_cast<std::uint32_t>(seconds * 8000);
    // Writes the low byte first, as WAV requires: 8000 is 0x1F40, so four bytes come out as 40 1F
    // 00 00.
    auto le = [](std::uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    // PCM, one channel, 8000 samples and 8000 bytes a second, 1 byte per frame, 8 bits per sample:
    // 16 bytes in all, the size given for the chunk below.
    std::string fmt = le(1, 2) + le(1, 2) + le(8000, 4) + le(8000, 4) + le(1, 2) + le(8, 2);
    // The LIST chunk has an odd size of 3, so a padding byte follows that its size does not count.
    // A reader that skips just 3 bytes would miss the data chunk. 0x80 is silence in unsigned
    // 8-bit sound.
    std::string body = "WAVEfmt " + le(16, 4) + fmt + "LIST" + le(3, 4) + "abc" + std::string(1, '\0') + "data" + le(n, 4) +
                       std::string(n, '\x80');
    return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

TEST_F(SceneTest, SourcesPlayStopAndPlayOnceThroughTheBackend) {
    writeAsset("resources/sounds/engine.wav", wav(0.5));
    load("Garage", R"({"objects": [{"name": "Truck", "children": [
        {"name": "Horn", "components": [{"type": "AudioSource", "clip": "engine", "loop": false, "volume": 0.5, "pitch": 2}]},
        {"name": "Radio", "active": false, "components": [{"type": "AudioSource", "clip": "engine", "playOnAwake": false}]}]}]})");
    engine::HeadlessAudio* audio = engine::headlessAudio(eng);
    ASSERT_NE(audio, nullptr);
    // Only Horn has played: Radio is inactive and has playOnAwake off.
    ASSERT_EQ(audio->calls().size(), 1u) << "playOnAwake plays when the source is enabled";
    const engine::AudioCall first = audio->calls()[0]; // a copy: the list grows
    EXPECT_EQ(first.objectPath, "/Truck/Horn");
    EXPECT_EQ(first.clip, "engine");
    EXPECT_EQ(first.kind, AudioCallKind::Play);
    EXPECT_FLOAT_EQ(first.volume, 0.5f);
    EXPECT_FLOAT_EQ(first.pitch, 2);

    auto* horn = at("/Truck/Horn").getComponent<engine::AudioSource>();
    EXPECT_NEAR(horn->clip->duration(), 0.5, 1e-6);
    EXPECT_TRUE(horn->isPlaying());
    // At pitch 2 a half-second clip is over after a quarter of a second of real time.
    for (int i = 0; i < 20; ++i) eng.frame(1.0 / 60);
    // The 20 frames make about 0.33 s, past the 0.25 s the clip lasts at this pitch.
    EXPECT_FALSE(horn->isPlaying());

    horn->playOneShot(eng.resources().audioClip("engine"), 0.5f);
    horn->play();
    horn->stop();
    auto* radio = at("/Truck/Radio").getComponent<engine::AudioSource>();
    radio->play(); // inactive: refused with a warning
    // The first play plus the three calls on Horn. Radio's refused play must not reach the
    // backend.
    ASSERT_EQ(audio->calls().size(), 4u);
    EXPECT_EQ(audio->calls()[1].kind, AudioCallKind::OneShot);
    // The one-shot's scale times the source's own volume: 0.5 * 0.5.
    EXPECT_FLOAT_EQ(audio->calls()[1].volume, 0.25f);
    EXPECT_EQ(audio->calls()[2].kind, AudioCallKind::Play);
    EXPECT_EQ(audio->calls()[3].kind, AudioCallKind::Stop);
    EXPECT_GT(audio->calls()[3].time, first.time);

    // Deactivating a playing source stops it.
    horn->loop = true;
    // With loop on, the clip cannot run out by itself, so a stop below can only come from the
    // deactivation.
    horn->play();
    EXPECT_TRUE(horn->isPlaying());
    // The parent is switched off, not Horn itself, so the change has to reach sources further down
    // the tree.
    at("/Truck").setActive(false);
    EXPECT_FALSE(horn->isPlaying());
    EXPECT_EQ(audio->calls().back().kind, AudioCallKind::Stop);
}

// A missing file is no load error. Its duration of 0 means the end is unknown, not that the clip
// is over at once: the source still plays after 120 frames, or 2 s.
TEST_F(SceneTest, ClipsWhoseFileIsMissingPlayUntilStopped) {
    load("Quiet", R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", "clip": "nothing"}]}]})");
    auto* s = at("/S").getComponent<engine::AudioSource>();
    EXPECT_EQ(s->clip->duration(), 0);
    for (int i = 0; i < 120; ++i) eng.frame(1.0 / 60);
    EXPECT_TRUE(s->isPlaying());
    // A clip name that climbs out of its folder is different and fails the load.
    EXPECT_NE(loadError("Bad", R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", "clip": "../x"}]}]})"), "");
}

TEST(WavDuration, ReadsTheDataChunkAndRefusesOtherBytes) {
    EXPECT_NEAR(*engine::wavDuration(wav(1.25), wav(1.25).size()), 1.25, 1e-9);
    // A header read alone, with the file's size known, still measures the whole clip.
    const std::string full = wav(2);
    // The header made by wav() is 56 bytes, so the first 64 hold it and 8 samples. The length must
    // come from the data chunk's size, not from the bytes at hand.
    EXPECT_NEAR(*engine::wavDuration(full.substr(0, 64), full.size()), 2, 1e-9);
    // Has the right opening marks but ends inside its first chunk header, so there is no length to
    // read.
    EXPECT_FALSE(engine::wavDuration("RIFF....WAVEjunk", 16));
    EXPECT_FALSE(engine::wavDuration("", 0));
}

TEST_F(SceneTest, CategoryVolumesScaleWhatIsHeardAndReachPlayingSourcesAtOnce) {
    writeAsset("resources/sounds/engine.wav", wav(0.5));
    load("Street", R"({"objects": [
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "engine", "loop": true, "volume": 0.8,
                                          "category": "music"}]},
        {"name": "Motor", "components": [{"type": "AudioSource", "clip": "engine", "loop": true, "volume": 0.5,
                                          "category": "engine"}]},
        {"name": "Click", "components": [{"type": "AudioSource", "clip": "engine", "playOnAwake": false}]}]})");
    engine::HeadlessAudio* audio = engine::headlessAudio(eng);
    ASSERT_NE(audio, nullptr);
    // Drops the play calls made while loading, so the counts below start from zero.
    audio->clear();

    engine::setAudioVolume(eng, engine::AudioCategory::Music, 0.5f);
    ASSERT_EQ(audio->calls().size(), 1u) << "only the music source hears of the music's volume";
    EXPECT_EQ(audio->calls()[0].objectPath, "/Music");
    EXPECT_EQ(audio->calls()[0].kind, AudioCallKind::Level);
    // The source's 0.8 times the category's 0.5. It arrives as a Level call, so the playing clip
    // is adjusted and not started again.
    EXPECT_FLOAT_EQ(audio->calls()[0].volume, 0.4f);

    engine::setAudioVolume(eng, engine::AudioCategory::Effects, 0.25f);
    auto* click = at("/Click").getComponent<engine::AudioSource>();
    click->playOneShot(eng.resources().audioClip("engine"), 0.8f);
    // Click names no category and follows the effects volume: 0.8 * 0.25 = 0.2, with its own
    // volume left at full.
    EXPECT_FLOAT_EQ(audio->calls().back().volume, 0.2f);
    EXPECT_FLOAT_EQ(at("/Motor").getComponent<engine::AudioSource>()->heardVolume(), 0.5f) << "engines are apart";

    engine::setAudioVolume(eng, engine::AudioCategory::Engine, 7.0f); // clamped
    EXPECT_FLOAT_EQ(engine::audioVolume(eng, engine::AudioCategory::Engine), 1.0f);
    // Clamping alone does not stop NaN, as both of its comparisons are false. The volume must
    // still read 1 afterwards.
    engine::setAudioVolume(eng, engine::AudioCategory::Engine, std::nanf(""));
    EXPECT_FLOAT_EQ(engine::audioVolume(eng, engine::AudioCategory::Engine), 1.0f);
}

} // namespace
} // namespace scenetest
