// The screens in the Showroom scene, where a scenario script cannot see:
// the main screen's engine sounds and truck animation, and the loading
// screen's tree texture and hand-over to the mission scene.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/game_manager.h"
#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/vehicle/control_mode.h"
#include "game/game.h"
#include "platform/engine/store/pref_store.h"
#include "screens/gdpr_consent.h"
#include "screens/main_view.h"
#include "screens/map_view.h"
#include "screens/navigation_manager.h"
#include "unit/showroom/showroom_fixture.h"

namespace {

// A stand-in for the mission scene: only the trees' shared material.
constexpr const char* kMission = R"({
  "objects": [{"name": "Tree", "components": [{"type": "MeshRenderer", "shape": "cone", "material": "gamePlayTerrainTreeMat"}]}]
})";

class Screens : public showroom::Game {
protected:
    void SetUp() override {
        setPref("GDPR_Consent", 1);
        standIn("GamePlay", kMission);
        start("Showroom");
        frames(1); // the consent screen opens and agrees 0.1 s later
        gm = GameManager::instance(*eng);
        nav = NavigationManager::instance(*eng);
        ASSERT_TRUE(gm && nav);
    }
    engine::AudioSource& engineSource() { return *at("/LiveScene/MainViewTruck").getComponent<engine::AudioSource>(); }
    engine::Animator& truckShow() { return *at("/LiveScene/MainViewTruck").getComponent<engine::Animator>(); }
    // The clips the truck's source was told to play, in order.
    std::vector<std::string> truckClips() {
        std::vector<std::string> out;
        for (const auto& c : engine::headlessAudio(*eng)->calls())
            if (c.objectPath == "/LiveScene/MainViewTruck" && c.kind == engine::AudioCallKind::Play)
                out.push_back(c.clip + (c.loop ? " (loop)" : ""));
        return out;
    }
    GameManager* gm = nullptr;
    NavigationManager* nav = nullptr;
};

TEST_F(Screens, MainScreenStartsTheEngineAfterLoadingAndShowsTheTruckOnce) {
    for (int i = 0; i < 30 && !eng->findPath("/MainView"); ++i) frames(1);
    ASSERT_NE(eng->findPath("/MainView"), nullptr);
    // Times from the main screen's opening.
    run(2.9);
    EXPECT_TRUE(truckClips().empty()) << "nothing plays under the loading image";
    EXPECT_FALSE(gm->isLoadingComplete);
    run(0.2); // 3.1 s
    EXPECT_TRUE(gm->isLoadingComplete);
    EXPECT_EQ(truckClips(), std::vector<std::string>{"engine_start"});
    run(1.0); // 4.1 s
    EXPECT_EQ(truckClips(), (std::vector<std::string>{"engine_start", "engine_idle (loop)"}));
    EXPECT_FALSE(truckShow().enabled());
    run(1.0); // 5.1 s
    EXPECT_TRUE(truckShow().enabled());
    EXPECT_TRUE(gm->isMainScene);
    EXPECT_EQ(engineSource().pitch, 1.0f);
    run(2.7); // 7.8 s
    EXPECT_EQ(engineSource().pitch, 1.0f);
    EXPECT_EQ(truckShow().lastPlayedState(), "TruckShow");
    run(0.3); // 8.1 s
    EXPECT_EQ(engineSource().pitch, 1.25f);
    EXPECT_FALSE(truckShow().enabled());

    // Second visit: the sounds again, the animation not.
    click("OnPlayButtonClicked");
    run(0.5);
    click("OnBackButtonClicked");
    engine::headlessAudio(*eng)->clear();
    run(8.5);
    // The source still loops from the first visit, so the start clip repeats for its second too.
    EXPECT_EQ(truckClips(), (std::vector<std::string>{"engine_start (loop)", "engine_idle (loop)"}));
    EXPECT_FALSE(truckShow().enabled());
    EXPECT_EQ(engineSource().pitch, 1.25f);
}

TEST_F(Screens, MainScreenTurnsTheBackdropForItselfAndHandsItToTheGarage) {
    run(0.4);
    EXPECT_TRUE(at("/LiveScene/Environment").activeInHierarchy());
    EXPECT_TRUE(at("/LiveScene/MainViewCamera").activeInHierarchy());
    EXPECT_FALSE(at("/LiveScene/SelectionViewCamera").activeInHierarchy());
    EXPECT_TRUE(at("/LiveScene/MainViewTruck").activeInHierarchy());
    click("OnPlayButtonClicked");
    EXPECT_FALSE(at("/LiveScene/MainViewTruck").activeInHierarchy());
    EXPECT_FALSE(at("/LiveScene/MainViewCamera").activeInHierarchy());
    EXPECT_TRUE(at("/LiveScene/SelectionViewCamera").activeInHierarchy());
}

TEST_F(Screens, LoadingDressesTheTreesForEachLevelAndLoadsTheMission) {
    engine::Resources& res = eng->resources();
    auto material = res.material("gamePlayTerrainTreeMat");
    auto snow = res.texture("snowTex");
    auto green = res.texture("greenTex");
    ASSERT_TRUE(material && snow && green);
    EXPECT_EQ(material->getTexture("_MainTex"), green) << "the material's own texture";
    run(0.2);
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const bool snowy = level == 2 || level == 6 || level == 10 || level == 14;
        // Start from the other texture, so that every level sets its own.
        material->setTexture("_MainTex", snowy ? green : snow);
        gm->selectedLevel = &gm->levelsDataList[static_cast<std::size_t>(level - 1)];
        GameManager::setApplicationIsQuitting(*eng, true);
        const auto logged = lines(std::to_string(level));
        nav->ReplaceScene(GameScene::LOADING);
        run(0.55);
        EXPECT_NE(eng->findPath("/LoadingView"), nullptr) << "still loading";
        EXPECT_EQ(material->getTexture("_MainTex"), snowy ? green : snow);
        run(0.1); // about 0.6 s after the screen opened
        EXPECT_EQ(eng->findPath("/LoadingView"), nullptr);
        EXPECT_NE(eng->findPath("/Tree"), nullptr) << "the mission scene is loaded";
        EXPECT_EQ(material->getTexture("_MainTex"), snowy ? snow : green);
        EXPECT_EQ(lines(std::to_string(level)), logged + (snowy ? 0 : 1));
        EXPECT_FALSE(GameManager::applicationIsQuitting(*eng));
        // The mission's trees wear the very same material.
        auto* tree = at("/Tree").getComponent<engine::MeshRenderer>();
        EXPECT_EQ(tree->material, material);
    }
}

TEST_F(Screens, LoadingWithoutAChosenLevelStillLoadsTheMission) {
    run(0.2);
    gm->selectedLevel = nullptr;
    nav->ReplaceScene(GameScene::LOADING);
    run(0.7);
    EXPECT_NE(eng->findPath("/Tree"), nullptr);
    EXPECT_EQ(linesWith("no level with a number is chosen"), 1u);
}

TEST_F(Screens, GarageSetsTheDrivingControlsOfTheMission) {
    run(3.6);
    vehicle::setControlMode(*eng, vehicle::ControlMode::TouchButtons);
    click("OnPlayButtonClicked");
    frames(2);
    EXPECT_EQ(vehicle::controlMode(*eng), vehicle::ControlMode::Joystick) << "the consent's code 2";
    const std::pair<int, vehicle::ControlMode> choices[] = {{0, vehicle::ControlMode::SteeringWheel},
                                                            {1, vehicle::ControlMode::TouchButtons},
                                                            {2, vehicle::ControlMode::Joystick}};
    for (const auto& [code, mode] : choices) {
        click("OnControlSelectionButtonClick");
        run(0.3);
        click("OnArrowSteerClick", code);
        EXPECT_EQ(vehicle::controlMode(*eng), mode) << "code " << code;
        EXPECT_EQ(pref("ControlSelection"), code);
    }
    // A saved code outside the three leaves the mode alone.
    setPref("ControlSelection", 7);
    vehicle::setControlMode(*eng, vehicle::ControlMode::SteeringWheel);
    click("OnBackButtonClicked");
    run(3.6);
    click("OnPlayButtonClicked");
    frames(2);
    EXPECT_EQ(vehicle::controlMode(*eng), vehicle::ControlMode::SteeringWheel);
}

TEST_F(Screens, ConsentPanelDropsToItsEndPoint) {
    store->deleteAll();
    nav->ReplaceScene(GameScene::GDPR);
    engine::GameObject& panel = at("/GDPR/Popup");
    const float startY = panel.transform().position().y;
    run(0.6);
    EXPECT_NE(panel.transform().position().y, startY) << "dropping";
    run(0.7);
    EXPECT_FLOAT_EQ(panel.transform().position().y, at("/GDPR/PopupEndPoint").transform().position().y);
}

TEST_F(Screens, PagingPutsTheWindowOnTheMiddleEndPoints) {
    run(3.6);
    click("OnPlayButtonClicked");
    run(0.3);
    click("OnPlayButtonClicked");
    run(0.5);
    auto* map = eng->findObjectOfType<MapView>();
    ASSERT_NE(map, nullptr);
    auto x = [](const engine::Ref<engine::GameObject>& o) { return o->transform().position().x; };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const int j = map->j;
        for (int m = 0; m < 4; ++m)
            EXPECT_FLOAT_EQ(x(map->mapButtons[static_cast<std::size_t>(j + m)]), x(map->positions[1 + m]));
    };
    check("at entry");
    for (int i = 0; i < 3; ++i) {
        click("onClickLeftButton");
        run(0.2);
    }
    ASSERT_EQ(map->j, 3);
    check("three steps left");
    EXPECT_FLOAT_EQ(x(map->mapButtons[2]), x(map->positions[0])) << "the button that left the window";
    click("onClickRightButton");
    run(0.2);
    ASSERT_EQ(map->j, 2);
    check("one step back");
    EXPECT_FLOAT_EQ(x(map->mapButtons[6]), x(map->positions[5]));
    // Both controls pause for 0.15 s after a step, whether or not anything moved.
    click("onClickRightButton");
    EXPECT_FALSE(map->leftButton->enabled());
    EXPECT_FALSE(map->rightButton->enabled());
    run(0.2);
    EXPECT_TRUE(map->leftButton->enabled());
}

// Screens copied into a scene that lacks the run-wide components go on
// without them: each missing piece is named once in a warning.
TEST(ScreensAlone, WithoutGameStateOrNavigationTheyWarnAndCarryOn) {
    game::registerTypes();
    auto store = engine::PrefStore::openInMemory();
    store->setInt("GDPR_Consent", 1);
    engine::Engine eng;
    eng.setPrefs(store.get());
    eng.createObject("Consent")->addComponent<GDPRConsent>();
    eng.createObject("Main")->addComponent<MainView>();
    for (int i = 0; i < 30; ++i) eng.frame(showroom::kFrame);
    EXPECT_EQ(store->getInt("ControlSelection", -1), 2) << "the agreement is still kept";
    std::size_t warnings = 0, stateWarnings = 0;
    for (const auto& l : eng.log().lines()) {
        if (l.level != engine::LogLevel::Warning) continue;
        ++warnings;
        if (l.text.find("no GameManager") != std::string::npos) ++stateWarnings;
    }
    EXPECT_GE(stateWarnings, 2u);
    EXPECT_LT(warnings, 10u) << "not one per frame";
    eng.quit();
}

// The saved driving controls are read once, by the flow the run starts in:
// the title flow's menus, reached after a mission of the one-scene flow, do
// not read the same code with their own meaning.
class SavedControls : public showroom::Game {};

TEST_F(SavedControls, AreReadOnceARunByTheFlowThatStarts) {
    vehicle::setControlMode(*eng, vehicle::ControlMode::TouchButtons);
    setPref("GDPR_Consent", 1);
    setPref("ControlSelection", 0); // the steering wheel here, the arrow buttons in the title flow
    start("Showroom");
    frames(1);
    EXPECT_EQ(vehicle::controlMode(*eng), vehicle::ControlMode::SteeringWheel);
    start("LevelSelection");
    frames(2);
    start("TruckSelection");
    frames(2);
    EXPECT_EQ(vehicle::controlMode(*eng), vehicle::ControlMode::SteeringWheel);
    EXPECT_EQ(pref("ControlSelection"), 0);
}

// The mission scene as shipped: every tree's crown wears the shared material,
// so the foliage the loading screen picks is the one the player sees, and it
// is still on when the mission has loaded.
class MissionTrees : public showroom::Game {
protected:
    // Enters the mission through the loading screen with level number `level`.
    void enter(int level) {
        setPref("GDPR_Consent", 1);
        start("Showroom");
        run(0.2);
        GameManager* gm = GameManager::instance(*eng);
        NavigationManager* nav = NavigationManager::instance(*eng);
        ASSERT_TRUE(gm && nav);
        gm->selectedLevel = &gm->levelsDataList[static_cast<std::size_t>(level - 1)];
        nav->ReplaceScene(GameScene::LOADING);
        run(0.7);
        ASSERT_NE(eng->findPath("/SolidScenery"), nullptr) << "the mission scene is loaded";
    }
    // The textures the crowns show, with how many show each.
    std::map<std::shared_ptr<engine::Texture>, int> crownTextures() {
        auto material = eng->resources().material("gamePlayTerrainTreeMat");
        std::map<std::shared_ptr<engine::Texture>, int> out;
        // The trees stand among the solid scenery, named "Trees_" + their own name.
        engine::GameObject& solids = at("/SolidScenery");
        for (std::size_t i = 0; i < solids.childCount(); ++i) {
            engine::GameObject* tree = solids.child(i);
            if (tree->name().rfind("Trees_", 0) != 0) continue;
            engine::GameObject* crown = tree->findChild("Crown");
            auto* r = crown ? crown->getComponent<engine::MeshRenderer>() : nullptr;
            EXPECT_TRUE(r && r->material == material) << tree->name() << " wears the trees' material";
            if (r && r->material) ++out[r->material->getTexture("_MainTex")];
        }
        return out;
    }
    // Every crown shows `texture`.
    void expectFoliage(const char* texture) {
        const auto shown = crownTextures();
        ASSERT_EQ(shown.size(), 1u) << "one foliage for the whole town";
        EXPECT_EQ(shown.begin()->first, eng->resources().texture(texture));
        EXPECT_GT(shown.begin()->second, 50);
    }
};

TEST_F(MissionTrees, SnowOnASnowLevel) {
    enter(6);
    expectFoliage("snowTex");
}

TEST_F(MissionTrees, GreenElsewhere) {
    eng->resources().material("gamePlayTerrainTreeMat")->setTexture("_MainTex", eng->resources().texture("snowTex"));
    enter(3);
    expectFoliage("greenTex");
}

} // namespace
