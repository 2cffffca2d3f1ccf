// Sound through SDL2_mixer, on SDL's "disk" audio driver: what the mixer
// plays is written to a file, and the test reads it back.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/backend/mixer_audio.h"
#include "platform/engine/engine.h"

namespace {

namespace fs = std::filesystem;

void writeSineWav(const fs::path& file, double hz, double seconds, int rate = 44100) {
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::int16_t> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(20000 * std::sin(2 * M_PI * hz * i / rate));
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(frames * 2));
}

struct MixerFixture : ::testing::Test {
    fs::path dir, output;
    engine::Engine e;
    std::shared_ptr<backend::MixerAudio> audio;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("convoy-mixer-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        output = dir / "out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        unsetenv("CONVOY_AUDIO");
        std::string why;
        audio = backend::MixerAudio::open(e, why);
        if (!audio) GTEST_SKIP() << "no disk audio driver: " << why;
        writeSineWav(dir / "tone.wav", 441, 0.5);
    }
    void TearDown() override {
        audio.reset();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    engine::AudioSource* source(float volume, float pitch, bool loop) {
        auto* s = e.createObject("Speaker")->addComponent<engine::AudioSource>();
        s->playOnAwake = false;
        s->volume = volume;
        s->pitch = pitch;
        s->loop = loop;
        return s;
    }
    // Lets the device play for a while, keeping the voices up to date.
    void play(int ms) {
        for (int t = 0; t < ms; t += 10) {
            audio->update();
            SDL_Delay(10);
        }
    }
    // The left channel of everything the device wrote so far.
    std::vector<std::int16_t> written() {
        audio.reset(); // closes the device, flushing the file
        std::ifstream in(output, std::ios::binary);
        std::vector<std::int16_t> all;
        std::int16_t frame[2];
        while (in.read(reinterpret_cast<char*>(frame), 4)) all.push_back(frame[0]);
        return all;
    }
    static double frequency(const std::vector<std::int16_t>& s, int rate) {
        // Rising zero crossings over the part that is not silent.
        std::size_t first = 0, last = 0, crossings = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            if (s[i - 1] < 0 && s[i] >= 0) {
                if (!crossings) first = i;
                last = i;
                ++crossings;
            }
        return crossings > 2 ? (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first) : 0;
    }
    static int peak(const std::vector<std::int16_t>& s) {
        int p = 0;
        for (auto v : s) p = std::max(p, std::abs(static_cast<int>(v)));
        return p;
    }
};

TEST_F(MixerFixture, PitchResamplesAndVolumeScales) {
    auto clip = std::make_shared<engine::AudioClip>("tone", dir / "tone.wav");
    engine::AudioSource* s = source(0.5f, 2.0f, true);
    audio->play(*s, *clip);
    EXPECT_EQ(audio->voices(), 1);
    play(400);
    const int rate = audio->deviceRate();
    const auto out = written();
    ASSERT_GT(out.size(), 2000u);
    EXPECT_NEAR(frequency(out, rate), 882, 30); // an octave up
    EXPECT_NEAR(peak(out), 10000, 1500);        // half of the clip's level
}

TEST_F(MixerFixture, OneShotsLayerAndStopLeavesThemPlaying) {
    auto clip = std::make_shared<engine::AudioClip>("tone", dir / "tone.wav");
    engine::AudioSource* s = source(1, 1, true);
    audio->play(*s, *clip);
    audio->playOneShot(*s, *clip, 0.5f);
    audio->playOneShot(*s, *clip, 0.5f);
    EXPECT_EQ(audio->voices(), 3);
    audio->stop(*s); // the source's own clip only
    EXPECT_EQ(audio->voices(), 2);
    play(800); // past the clip's end: the one-shots are done
    EXPECT_EQ(audio->voices(), 0);
    // A clip with no file, or a missing one, plays nothing and breaks nothing.
    audio->play(*s, engine::AudioClip("made", 1.0));
    audio->play(*s, engine::AudioClip("gone", dir / "missing.wav"));
    EXPECT_EQ(audio->voices(), 0);
    // Destroyed sources' voices end.
    audio->play(*s, *clip);
    e.destroy(&s->gameObject());
    e.frame(0.01);
    audio->update();
    EXPECT_EQ(audio->voices(), 0);
    const auto out = written();
    EXPECT_GT(peak(out), 15000); // the two one-shots over each other
}

TEST(MixerAudio, TurnedOffLeavesTheRecordingBackend) {
    setenv("CONVOY_AUDIO", "off", 1);
    engine::Engine e;
    std::string why;
    EXPECT_EQ(backend::MixerAudio::open(e, why), nullptr);
    EXPECT_NE(why.find("off"), std::string::npos);
    unsetenv("CONVOY_AUDIO");
}

} // namespace
