#include <gtest/gtest.h>

#include <string>

#include "platform/engine/audio.h"
#include "platform/vehicle/control_mode.h"
#include "scene_menus/truck_selection.h"
#include "services/ads_sdk_manager.h"
#include "services/sound_manager.h"
#include "unit/scene_menus/menu_harness.h"

namespace {

using menutest::MenuHarness;

TEST(Garage, RatingBarsFollowTheShownTruck) {
    MenuHarness h;
    h.load("TruckSelection");
    h.frame();
    auto& garage = h.first<truckSelection>();
    ASSERT_EQ(garage.trucks.size(), 5u);
    bool differ = false;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("truck " + std::to_string(i + 1));
        ASSERT_EQ(garage.selectedTruck, i);
        EXPECT_FLOAT_EQ(garage.speedBar->fillAmount(), garage.speed[i]);
        EXPECT_FLOAT_EQ(garage.brakeBar->fillAmount(), garage.brake[i]);
        EXPECT_FLOAT_EQ(garage.AccelerationBar->fillAmount(), garage.acceleration[i]);
        EXPECT_FLOAT_EQ(garage.stabilityBar->fillAmount(), garage.stability[i]);
        for (float r : {garage.speed[i], garage.brake[i], garage.acceleration[i], garage.stability[i]}) {
            EXPECT_GT(r, 0.0f);
            EXPECT_LE(r, 1.0f);
        }
        if (i > 0 && garage.speed[i] != garage.speed[i - 1]) differ = true;
        garage.RightButtonClicked();
    }
    EXPECT_TRUE(differ) << "the trucks are told apart by their ratings";
}

// One unit of cash per won mission: the first truck is free, and the last one
// can be bought after winning most of the ten missions once.
TEST(Garage, PricesFitOneCashPerWonMission) {
    MenuHarness h;
    h.load("TruckSelection");
    const auto& cost = h.first<truckSelection>().cost;
    ASSERT_EQ(cost.size(), 5u);
    EXPECT_EQ(cost.front(), 0);
    for (std::size_t i = 1; i < cost.size(); ++i) EXPECT_GT(cost[i], cost[i - 1]);
    EXPECT_LE(cost.back(), 9);
}

TEST(Garage, ControlChoicesSetTheDrivingControlMode) {
    MenuHarness h;
    h.load("TruckSelection");
    h.frame();
    auto& garage = h.first<truckSelection>();
    vehicle::setControlMode(h.eng(), vehicle::ControlMode::Joystick);
    garage.onClickControlsButton(1);
    EXPECT_EQ(vehicle::controlMode(h.eng()), vehicle::ControlMode::SteeringWheel);
    EXPECT_EQ(h.store().getInt("ControlSelection", -1), 1);
    garage.onClickControlsButton(0);
    EXPECT_EQ(vehicle::controlMode(h.eng()), vehicle::ControlMode::TouchButtons);
    EXPECT_EQ(h.store().getInt("ControlSelection", -1), 0);
    garage.onClickControlsButton(2); // no such choice here
    EXPECT_EQ(vehicle::controlMode(h.eng()), vehicle::ControlMode::TouchButtons);
    EXPECT_EQ(h.store().getInt("ControlSelection", -1), 0);
}

// Scene content that does not fit (a start index past the trucks, a short
// price list, a lock list of the wrong length) is reported and worked around.
TEST(Garage, MisfittingConfigurationIsReportedNotFatal) {
    MenuHarness h;
    h.store().setInt("Cash", 100);
    h.load("TruckSelection"); // Start has not run yet
    auto& garage = h.first<truckSelection>();
    garage.selectedTruck = 9;
    garage.cost.resize(3);
    garage.lockStatus.clear();
    h.frame();
    EXPECT_EQ(garage.selectedTruck, 0);
    EXPECT_EQ(garage.lockStatus.size(), 5u);
    const auto warnings = h.lines(engine::LogLevel::Warning);
    auto mentions = [&](const std::string& s) {
        for (const auto& w : warnings)
            if (w.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("selectedTruck 9"));
    EXPECT_TRUE(mentions("cost has 3 entries for 5 trucks"));
    EXPECT_TRUE(mentions("lockStatus has 0 entries"));

    garage.LeftButtonClicked(); // truck 5 has no price now
    garage.BuyButtonClicked();
    EXPECT_EQ(h.count("truck 5 has no price"), 1u);
    EXPECT_EQ(h.store().getInt("Cash", 0), 100);
    EXPECT_FALSE(h.store().hasKey("Truck5"));
    EXPECT_TRUE(garage.BuyDialogue->activeSelf());
}

// The title's sound and ad managers serve the garage too: the garage's own
// copies remove themselves, and the music is not started again.
TEST(Garage, ManagersFromTheTitleCarryOver) {
    MenuHarness h;
    h.load("MainMenu");
    h.frame();
    SoundManager* sounds = SoundManager::instance(h.eng());
    ASSERT_NE(sounds, nullptr);
    h.eng().loadScene("TruckSelection");
    h.frame();
    h.frame();
    ASSERT_EQ(h.eng().sceneName(), "TruckSelection");
    EXPECT_EQ(h.eng().findObjectsOfType<SoundManager>().size(), 1u);
    EXPECT_EQ(h.eng().findObjectsOfType<AdsSDKManager>().size(), 1u);
    EXPECT_EQ(SoundManager::instance(h.eng()), sounds);
    int musicStarts = 0;
    for (const auto& c : engine::headlessAudio(h.eng())->calls())
        if (c.kind == engine::AudioCallKind::Play && c.clip == "music") {
            ++musicStarts;
            EXPECT_TRUE(c.loop);
        }
    EXPECT_EQ(musicStarts, 1);
}

} // namespace
