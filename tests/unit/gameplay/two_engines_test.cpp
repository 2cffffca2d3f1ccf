// Two missions in one process, stepped alternately: each engine owns its
// run's state (objects, physics world, tweens, ad networks, downloads, the
// autopilot maker, the single live managers), so neither run sees the other
// and each plays exactly as it plays alone.

#include <gtest/gtest.h>

#include <vector>

#include "core/game_manager.h"
#include "gameplay/game_play.h"
#include "gameplay/play_ui.h"
#include "mission_fixture.h"
#include "platform/ads/ads_runtime.h"
#include "platform/physics/world.h"
#include "platform/radar/minimap.h"
#include "platform/runner/autopilot.h"
#include "platform/tween/tween.h"
#include "platform/vehicle/control_mode.h"
#include "platform/vehicle/follow_camera.h"
#include "platform/web/web_runtime.h"
#include "screens/navigation_manager.h"
#include "services/ads_sdk_manager.h"
#include "services/rate_us_script.h"
#include "services/sound_manager.h"
#include "services/universal_analytics.h"

namespace gameplaytest {
namespace {

constexpr int kDriveFrames = 150;

// The player's vehicle, once the level has given one. Read with its engine
// current, as its frames run: the game's save-store shorthands read the
// current engine's store.
engine::Vec3 vehiclePosition(Mission& m) {
    const engine::Engine::CurrentScope reading(m.engine());
    PlayUI* ui = PlayUI::instance(m.engine());
    engine::GameObject* car = ui ? ui->vehicle() : nullptr;
    return car ? car->transform().position() : engine::Vec3{};
}

bool objectiveShown(Mission& m) {
    PlayUI* ui = PlayUI::instance(m.engine());
    return ui && ui->objectivePanel && ui->objectivePanel->activeInHierarchy();
}

// Presses the story's skip button when it shows, as Mission::untilObjective does.
void skipStory(Mission& m) {
    engine::Button* skip = nullptr;
    m.engine().forEachObject([&](engine::GameObject& o) {
        if (auto* b = o.getComponent<engine::Button>())
            if (!skip && b->boundTo("OnClickSkipButton") && b->canBePressed()) skip = b;
    }, false);
    if (skip) skip->press();
}

// One frame of a mission: skip the story until the objective shows, then drive.
void step(Mission& m, const engine::DriveInput& drive) {
    if (!objectiveShown(m)) skipStory(m);
    else m.engine().input().setDrive(drive);
    m.frame();
}

struct Trace {
    std::vector<engine::Vec3> bus;
    int time = 0;
};

void record(Mission& m, Trace& t) {
    t.bus.push_back(vehiclePosition(m));
    const PlayUI* ui = PlayUI::instance(m.engine());
    t.time = ui ? ui->min * 60 + ui->sec : -1;
}

const engine::DriveInput kAhead{1.0f, 0.0f, 0.0f, false};
const engine::DriveInput kTurning{0.8f, -1.0f, 0.0f, false};

TEST(TwoEngines, MissionsSteppedAlternatelyStayApartAndPlayAsTheyDoAlone) {
    Trace alone;
    {
        Mission solo;
        ASSERT_TRUE(solo.start(0, 0));
        for (int i = 0; i < kDriveFrames * 3; ++i) {
            step(solo, kAhead);
            record(solo, alone);
        }
        ASSERT_TRUE(objectiveShown(solo));
    }

    Mission first;
    Mission second;
    ASSERT_TRUE(first.start(0, 0));
    ASSERT_TRUE(second.start(2, 1));
    engine::Engine& a = first.engine();
    engine::Engine& b = second.engine();

    // Every system is the engine's own.
    ASSERT_NE(physics::world(a), nullptr);
    EXPECT_NE(physics::world(a), physics::world(b));
    EXPECT_EQ(&physics::world(a)->engine(), &a);
    ASSERT_NE(tween::of(a), nullptr);
    EXPECT_NE(tween::of(a), tween::of(b));
    EXPECT_EQ(&tween::of(a)->engine(), &a);
    ASSERT_NE(ads::runtime(a), nullptr);
    EXPECT_NE(ads::runtime(a), ads::runtime(b));
    ASSERT_NE(web::client(a), nullptr);
    EXPECT_NE(web::client(a), web::client(b));
    EXPECT_TRUE(runner::autopilot(a));
    EXPECT_TRUE(runner::autopilot(b));

    Trace together;
    Trace other;
    for (int i = 0; i < kDriveFrames * 3; ++i) {
        step(first, kAhead);
        record(first, together);
        step(second, kTurning);
        record(second, other);
    }
    ASSERT_TRUE(objectiveShown(first));
    ASSERT_TRUE(objectiveShown(second));

    // Each run's single live objects, found from either side, are its own.
    PlayUI* uiA = PlayUI::instance(a);
    PlayUI* uiB = PlayUI::instance(b);
    ASSERT_NE(uiA, nullptr);
    ASSERT_NE(uiB, nullptr);
    EXPECT_NE(uiA, uiB);
    EXPECT_EQ(uiA->gameObject().engine(), &a);
    EXPECT_EQ(uiB->gameObject().engine(), &b);
    for (engine::Engine* e : {&a, &b}) {
        SCOPED_TRACE(e == &a ? "first run" : "second run");
        GamePlay* gp = GamePlay::instance(*e);
        vehicle::FollowCamera* camera = vehicle::FollowCamera::instance(*e);
        radar::MinimapController* map = radar::MinimapController::instance(*e);
        ASSERT_TRUE(gp && camera && map);
        EXPECT_EQ(gp->gameObject().engine(), e);
        EXPECT_EQ(camera->gameObject().engine(), e);
        EXPECT_EQ(map->gameObject().engine(), e);
    }
    EXPECT_EQ(GameManager::instance(a), nullptr) << "the mission scene alone has no manager";
    engine::GameObject* keeper = a.createObject("Manager");
    keeper->addComponent<GameManager>();
    EXPECT_EQ(GameManager::instance(a), keeper->getComponent<GameManager>());
    EXPECT_EQ(GameManager::instance(b), nullptr);

    // The first run, interleaved with a run of another level driven another
    // way, plays frame for frame as it played alone.
    ASSERT_EQ(together.bus.size(), alone.bus.size());
    for (std::size_t i = 0; i < alone.bus.size(); ++i) {
        ASSERT_NEAR(together.bus[i].x, alone.bus[i].x, 1e-4f) << "frame " << i;
        ASSERT_NEAR(together.bus[i].y, alone.bus[i].y, 1e-4f) << "frame " << i;
        ASSERT_NEAR(together.bus[i].z, alone.bus[i].z, 1e-4f) << "frame " << i;
    }
    EXPECT_EQ(together.time, alone.time);
    // And the runs did differ: the second vehicle went its own way.
    const engine::Vec3 d = other.bus.back() - together.bus.back();
    EXPECT_GT(d.length(), 1.0f);
}

// What a run keeps besides its objects: the driving controls, the game
// state's quitting flag, the rewarded-video and rating notifications and the
// single live managers. Each engine has its own.
TEST(TwoEngines, RunStateIsPerEngine) {
    engine::Engine a;
    engine::Engine b;

    vehicle::setControlMode(a, vehicle::ControlMode::Joystick);
    EXPECT_EQ(vehicle::controlMode(a), vehicle::ControlMode::Joystick);
    EXPECT_EQ(vehicle::controlMode(b), vehicle::ControlMode::TouchButtons) << "a fresh run starts with the default";

    GameManager::setApplicationIsQuitting(a, true);
    EXPECT_TRUE(GameManager::applicationIsQuitting(a));
    EXPECT_FALSE(GameManager::applicationIsQuitting(b));

    int toldA = 0;
    int toldB = 0;
    AdsSDKManager::RewardedVideo(a).add([&](VideoResult) { ++toldA; });
    AdsSDKManager::RewardedVideo(b).add([&](VideoResult) { ++toldB; });
    AdsSDKManager::RewardedVideo(a).raise(VideoResult::success);
    EXPECT_EQ(toldA, 1);
    EXPECT_EQ(toldB, 0);
    int asked = 0;
    RateUsScript::ShowRateDailogue(b).add([&] { ++asked; });
    RateUsScript::ShowRateDailogue(a).raise();
    EXPECT_EQ(asked, 0);

    // The managers of one run are not found from the other; the first of each
    // run is its own, and a copy in the same run destroys itself.
    struct Managers {
        GameManager* state;
        NavigationManager* navigation;
        SoundManager* sound;
        UniversalAnalytics* analytics;
    };
    auto place = [](engine::Engine& e) {
        engine::GameObject* o = e.createObject("Managers");
        return Managers{o->addComponent<GameManager>(), o->addComponent<NavigationManager>(),
                        o->addComponent<SoundManager>(), o->addComponent<UniversalAnalytics>()};
    };
    const Managers inA = place(a);
    EXPECT_EQ(GameManager::instance(b), nullptr);
    EXPECT_EQ(NavigationManager::instance(b), nullptr);
    EXPECT_EQ(SoundManager::instance(b), nullptr);
    EXPECT_EQ(UniversalAnalytics::instance(b), nullptr);
    EXPECT_EQ(AdsSDKManager::instance(b), nullptr);
    const Managers inB = place(b);
    EXPECT_EQ(GameManager::instance(a), inA.state);
    EXPECT_EQ(GameManager::instance(b), inB.state);
    EXPECT_EQ(NavigationManager::instance(b), inB.navigation);
    EXPECT_EQ(SoundManager::instance(b), inB.sound);
    EXPECT_EQ(UniversalAnalytics::instance(b), inB.analytics);
    AdsSDKManager* adsA = AdsSDKManager::Instance(a);
    ASSERT_NE(adsA, nullptr);
    EXPECT_EQ(adsA->gameObject().engine(), &a);
    EXPECT_EQ(AdsSDKManager::instance(b), nullptr) << "made in the run that asked";
    EXPECT_NE(AdsSDKManager::Instance(b), adsA);

    GameManager* copy = b.createObject("Copy")->addComponent<GameManager>();
    EXPECT_TRUE(copy->gameObject().destroyPending());
    EXPECT_EQ(GameManager::instance(b), inB.state);
    EXPECT_EQ(GameManager::instance(a), inA.state);
}

} // namespace
} // namespace gameplaytest
