// The mission's set-up on every level of the real scene: where the vehicle
// stands, the weather, the level's extra vehicles, the gate opened at the
// start, the objective; and the rain with its lightning.

#include <cmath>

#include <gtest/gtest.h>

#include "gameplay/game_play.h"
#include "gameplay/play_ui.h"
#include "mission_fixture.h"
#include "platform/engine/audio.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"

using gameplaytest::Mission;

namespace {

enum class Weather { Day, Night, Rain };

Weather weatherOf(int level) {
    switch (level % 3) {
    case 0: return Weather::Day;
    case 1: return Weather::Rain;
    default: return Weather::Night;
    }
}

float yawOf(const engine::GameObject& o) {
    const engine::Vec3 f = o.transform().forward();
    return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

float angleBetween(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180 ? 360 - d : d;
}

class LevelSetUp : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(LevelSetUp, PlacesTheVehicleShowsTheObjectiveAndSetsTheLevelUp) {
    const int level = GetParam();
    const int vehicle = level % 5;
    Mission m;
    ASSERT_TRUE(m.start(level, vehicle));
    ASSERT_TRUE(m.untilObjective());
    PlayUI& ui = m.ui();

    // Only the chosen level and vehicle are live, placed at the level's start.
    for (std::size_t i = 0; i < ui.Levels.size(); ++i)
        EXPECT_EQ(ui.Levels[i]->activeSelf(), static_cast<int>(i) == level) << "level root " << i;
    for (std::size_t i = 0; i < ui.Vehicles.size(); ++i)
        EXPECT_EQ(ui.Vehicles[i]->activeSelf(), static_cast<int>(i) == vehicle) << "vehicle " << i;
    engine::GameObject& root = *ui.Levels[static_cast<std::size_t>(level)];
    engine::GameObject& car = *ui.Vehicles[static_cast<std::size_t>(vehicle)];
    const engine::GameObject& start = *root.findChild("LevelStartPos");
    const engine::Vec3 at = car.transform().position(), want = start.transform().position();
    EXPECT_NEAR(at.x, want.x, 0.05);
    EXPECT_NEAR(at.z, want.z, 0.05);
    EXPECT_NEAR(at.y, want.y, 0.3);
    EXPECT_LT(angleBetween(yawOf(car), yawOf(start)), 0.5f);

    // The story is gone (skipped, so destroyed) or at least switched off.
    const engine::GameObject* story = root.findChild("CutScene");
    EXPECT_TRUE(story == nullptr || !story->activeSelf());
    EXPECT_TRUE(root.findChild("CheckPoint")->activeSelf());
    EXPECT_EQ(ui.descriptionText->text, ui.levelDescriptions[static_cast<std::size_t>(level)]);
    EXPECT_FALSE(ui.descriptionText->text.empty());
    EXPECT_FALSE(ui.controlButtons->activeSelf());

    // Weather at set-up.
    const bool sun = ui.DirectionalLight->gameObject().activeSelf();
    switch (weatherOf(level)) {
    case Weather::Day:
        EXPECT_TRUE(sun);
        EXPECT_FLOAT_EQ(m.exposure(), 0.45f);
        break;
    case Weather::Night:
        EXPECT_FALSE(sun);
        EXPECT_FLOAT_EQ(m.exposure(), 0.04f);
        break;
    case Weather::Rain: // the storm's sky and dimmed sun from the story on
        EXPECT_TRUE(sun);
        EXPECT_FLOAT_EQ(m.exposure(), 0.2f);
        EXPECT_FLOAT_EQ(ui.DirectionalLight->intensity, 0.3f);
        break;
    }

    // Extra vehicles on levels 2 and 3 only; the City Jail's gate opens at the start on 1 and 8 only.
    engine::GameObject* traffic = root.findChild("Vehicles");
    if (level == 2 || level == 3) {
        ASSERT_NE(traffic, nullptr);
        EXPECT_TRUE(traffic->activeInHierarchy());
    } else if (traffic) {
        EXPECT_FALSE(traffic->activeInHierarchy());
    }
    auto* gate = ui.level1gate->getComponent<engine::Animator>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->lastPlayedState(), (level == 1 || level == 8) ? "GateOpenAnimation" : "");
    for (const auto& g : {ui.level2gate, ui.level3gate, ui.level4gate, ui.level6gate})
        EXPECT_EQ(g->getComponent<engine::Animator>()->lastPlayedState(), "") << g->path();

    // Two seconds on: the rain has started on levels 1, 4 and 7 only.
    m.seconds(2);
    engine::GameObject* rain = GamePlay::instance(m.engine()) ? GamePlay::instance(m.engine())->rain.get() : nullptr;
    ASSERT_NE(rain, nullptr);
    const bool raining = weatherOf(level) == Weather::Rain;
    EXPECT_EQ(rain->activeSelf(), raining);
    EXPECT_EQ(ui.RainAudioSource->enabled(), raining);
    if (raining) {
        EXPECT_FLOAT_EQ(m.exposure(), 0.2f);
        EXPECT_TRUE(ui.RainAudioSource->isPlaying());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelSetUp, ::testing::Range(0, 10));

TEST(Rain, LightningCyclesThroughItsIntensities) {
    Mission m;
    ASSERT_TRUE(m.start(4, 3));
    ASSERT_TRUE(m.untilObjective());
    PlayUI& ui = m.ui();
    const engine::Light& sun = *ui.DirectionalLight;
    // Rain starts 1.5 s after the hand-over; samples in the middle of each hold.
    const double at[] = {1.75, 2.25, 2.75, 3.25, 3.75, 18.25, 18.75, 19.25};
    const float want[] = {0.8f, 1.3f, 0.5f, 0.8f, 0.3f, 0.3f, 0.8f, 1.3f};
    double t = 0;
    for (std::size_t i = 0; i < std::size(at); ++i) {
        m.seconds(at[i] - t);
        t = at[i];
        EXPECT_FLOAT_EQ(sun.intensity, want[i]) << "at " << at[i] << " s";
        EXPECT_TRUE(sun.gameObject().activeSelf());
    }
}

TEST(BadSavedLevel, IsClampedWithAWarning) {
    for (int saved : {99, -1}) {
        Mission m;
        ASSERT_TRUE(m.start(saved, 7));
        ASSERT_TRUE(m.untilObjective()) << "saved level " << saved;
        PlayUI& ui = m.ui();
        const int used = saved < 0 ? 0 : static_cast<int>(ui.Levels.size()) - 1;
        EXPECT_TRUE(ui.Levels[static_cast<std::size_t>(used)]->activeSelf());
        EXPECT_TRUE(ui.Vehicles.back()->activeSelf()); // vehicle 7 is clamped too
        bool warned = false;
        for (const auto& line : m.engine().log().lines())
            if (line.level == engine::LogLevel::Warning && line.text.find("LevelSelected") != std::string::npos)
                warned = true;
        EXPECT_TRUE(warned);
    }
}
