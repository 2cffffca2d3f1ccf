// The game state: saved progress laid over the catalog at start, the
// currency, and what its copies do when they come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "game/game.h"
#include "platform/engine/engine.h"
#include "platform/engine/store/pref_store.h"
#include "screens/navigation_manager.h"
#include "unit/showroom/showroom_fixture.h"

namespace {

// One run with a game state on an object of its own, started from `saved`.
struct StartedGame {
    // The saved values go into the store, and the store onto the engine, before the component is
    // added, so its start-up code can read them. The frame at the end runs before a test looks at
    // the state.
    explicit StartedGame(const std::map<std::string, int>& saved) {
        game::registerTypes();
        store = engine::PrefStore::openInMemory();
        for (const auto& [k, v] : saved) store->setInt(k, v);
        eng = std::make_unique<engine::Engine>();
        eng->setPrefs(store.get());
        gm = eng->createObject("GameManager")->addComponent<GameManager>();
        eng->frame(showroom::kFrame);
    }
    // The engine was given a raw pointer to the store, so it quits and is destroyed while the
    // store still exists.
    ~StartedGame() {
        eng->quit();
        eng.reset();
    }
    bool has(const std::string& key) const { return store->hasKey(key); }
    // A missing key reads as -1, which keeps it apart from a saved 0.
    int get(const std::string& key) const { return store->getInt(key, -1); }

    // Declared before the engine, because members are destroyed in reverse order: the store
    // outlives the engine even if the constructor throws and the destructor body never runs.
    std::unique_ptr<engine::PrefStore> store;
    std::unique_ptr<engine::Engine> eng;
    // Not owned here; it points at a component inside the engine and is invalid once the engine is
    // gone.
    GameManager* gm = nullptr;
};

using Bits = std::array<bool, 5>;

// Each row seeds a store, starts a game on it and compares the whole resulting state, so a row
// also shows what its saved keys must leave untouched.
TEST(GameManagerStart, SavedStatesTable) {
    struct Case {
        const char* what;
        std::map<std::string, int> saved;
        int currency;
        // Keys count from 1 and the list from 0: Truck2_isLocked decides index 1. Index 0 is open
        // in all rows.
        Bits locked;  // vehicles
        // At most one vehicle is on offer, at index _UpgradeCount + 1. With a count of 2 that is
        // index 3; a count of 4 gives index 5, past the five vehicles, so nothing is offered. A
        // fresh store offers index 1, as a count of 0 would.
        Bits offered; // vehicles
        // Stage2_isLocked is the gate for all level progress. Only when it is saved as 0 do the
        // other level keys count, so Stage3_isLocked 0 opens index 2 in one row and does nothing
        // in the last one.
        std::vector<int> openLevels; // level indices unlocked
        // Stars do not depend on the level's own lock: Stage5_earnedStars 2 arrives at index 4
        // although that level is still locked.
        std::map<int, int> stars;    // level index -> stars (others 0)
    };
    const Case cases[] = {
        {"fresh installation", {}, 2000, {false, true, true, true, true}, {false, true, false, false, false}, {0}, {}},
        {"a saved balance of 0 stays 0", {{"RIRA_Curreny", 0}}, 0, {false, true, true, true, true},
         {false, true, false, false, false}, {0}, {}},
        {"a stored balance is kept", {{"RIRA_Curreny", 450}}, 450, {false, true, true, true, true},
         {false, true, false, false, false}, {0}, {}},
        {"two bought", {{"_UpgradeCount", 2}, {"Truck2_isLocked", 0}, {"Truck3_isLocked", 0}}, 2000,
         {false, false, false, true, true}, {false, false, false, true, false}, {0}, {}},
        {"all bought, levels still applied",
         {{"_UpgradeCount", 4}, {"Truck2_isLocked", 0}, {"Truck3_isLocked", 0}, {"Truck4_isLocked", 0},
          {"Truck5_isLocked", 0}, {"Stage2_isLocked", 0}, {"Stage2_earnedStars", 1}},
         2000, {false, false, false, false, false}, {false, false, false, false, false}, {0, 1}, {{1, 1}}},
        {"a lock value other than 0 stays locked", {{"Truck2_isLocked", 2}}, 2000, {false, true, true, true, true},
         {false, true, false, false, false}, {0}, {}},
        {"a count past the list offers nothing", {{"_UpgradeCount", 9}}, 2000, {false, true, true, true, true},
         {false, false, false, false, false}, {0}, {}},
        {"stars of every level once level 2 is open",
         {{"Stage2_isLocked", 0}, {"Stage5_earnedStars", 2}, {"Stage3_isLocked", 0}, {"Stage1_earnedStars", 3},
          {"Stage15_earnedStars", 1}},
         2000, {false, true, true, true, true}, {false, true, false, false, false}, {0, 1, 2},
         {{0, 3}, {4, 2}, {14, 1}}},
        {"saved stars are ignored while level 2 is locked",
         {{"Stage2_isLocked", 1}, {"Stage5_earnedStars", 2}, {"Stage3_isLocked", 0}}, 2000,
         {false, true, true, true, true}, {false, true, false, false, false}, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store and engine for every row, so no progress carries over from the row before.
        StartedGame run(c.saved);
        GameManager& gm = *run.gm;
        EXPECT_EQ(gm.curreny, c.currency);
        // The starting 2000 must also be written back, or the next start would find no balance and
        // grant it again.
        EXPECT_EQ(run.get("RIRA_Curreny"), c.currency);
        // The grant hangs on the key being absent, not on the amount: a saved balance of 0 is no
        // grant and leaves the flag down.
        const bool granted = !c.saved.contains("RIRA_Curreny");
        EXPECT_EQ(gm.isVideoRewardEarned, granted) << "raised by the grant only";
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(gm.carsDataList[i].isLocked, c.locked[i]) << "vehicle index " << i;
            EXPECT_EQ(gm.carsDataList[i].isUpgradeAble, c.offered[i]) << "vehicle index " << i;
        }
        for (std::size_t k = 0; k < 15; ++k) {
            const bool open = std::find(c.openLevels.begin(), c.openLevels.end(), static_cast<int>(k)) !=
                              c.openLevels.end();
            EXPECT_EQ(gm.levelsDataList[k].isLocked, !open) << "level index " << k;
            // Levels without an entry must show 0 stars, which is how the last row proves that
            // saved stars were ignored.
            const auto s = c.stars.find(static_cast<int>(k));
            EXPECT_EQ(gm.levelsDataList[k].earnedStars, s == c.stars.end() ? 0 : s->second) << "level index " << k;
        }
        EXPECT_EQ(gm.selectedLevel, nullptr);
        EXPECT_EQ(gm.selectedCar, nullptr);
        EXPECT_FALSE(gm.isRewardedVideoAvailable);
    }
}

TEST(GameManagerStart, FirstLevelKeysAreRewrittenWhileLevelTwoIsLocked) {
    {
        // Both saved values contradict a fresh first level, so reading 0 for each afterwards
        // proves that the start overwrote them.
        StartedGame run({{"Stage1_earnedStars", 3}, {"Stage1_isLocked", 1}});
        EXPECT_EQ(run.get("Stage1_isLocked"), 0);
        EXPECT_EQ(run.get("Stage1_earnedStars"), 0);
    }
    {
        // The store holds nothing but this key, so a Stage1 key found later could only have been
        // written by the start.
        StartedGame run({{"Stage2_isLocked", 0}});
        EXPECT_FALSE(run.has("Stage1_isLocked")) << "written only while level 2 is locked";
        EXPECT_FALSE(run.has("Stage1_earnedStars"));
    }
}

TEST(GameManagerStart, LogsItsLifecycleAndTheUpgradeCount) {
    StartedGame run({{"_UpgradeCount", 3}});
    std::vector<std::string> texts;
    for (const auto& l : run.eng->log().lines()) texts.push_back(l.text);
    // The whole log is compared, so one extra line or a changed order during start-up fails the
    // test.
    const std::vector<std::string> want = {"Awake Called", "OnEnable Called", "Start Called", "3"};
    EXPECT_EQ(texts, want);
}

TEST(GameManagerCurrency, ChangesAreSavedAndRaiseTheRewardFlag) {
    // With a balance already saved there is no grant, so the flag starts down and the later raise
    // must come from the update.
    StartedGame run({{"RIRA_Curreny", 5000}});
    GameManager& gm = *run.gm;
    EXPECT_FALSE(gm.isVideoRewardEarned);
    // The argument is a signed change, not a new balance: 5000 - 3000 = 2000. The flag goes up
    // even though this is a spend.
    gm.UpdateCurrencyStatus(-3000);
    EXPECT_EQ(gm.curreny, 2000);
    EXPECT_EQ(run.get("RIRA_Curreny"), 2000);
    EXPECT_TRUE(gm.isVideoRewardEarned);
}

TEST(GameManagerLog, DebugLinesOnlyWithTheFlag) {
    StartedGame run({});
    // Drops the start-up lines, so that what is counted below comes from LogDebug alone.
    run.eng->log().clear();
    run.gm->LogDebug("Play Clicked");
    EXPECT_TRUE(run.eng->log().lines().empty());
    run.gm->ShowDebugLogs = true;
    run.gm->LogDebug("Play Clicked");
    ASSERT_EQ(run.eng->log().lines().size(), 1u);
    EXPECT_EQ(run.eng->log().lines()[0].text, "GameManager >> Play Clicked");
}

TEST(GameManagerData, SetDataBuildsFreshListsWithoutSavedProgress) {
    StartedGame run({{"Truck2_isLocked", 0}, {"_UpgradeCount", 1}});
    GameManager& gm = *run.gm;
    // Confirms that the saved unlock was applied; otherwise the locked state after SetData would
    // prove nothing.
    EXPECT_FALSE(gm.carsDataList[1].isLocked);
    // Points into the vehicle list that SetData is about to replace.
    gm.selectedCar = &gm.carsDataList[1];
    gm.SetData();
    EXPECT_TRUE(gm.carsDataList[1].isLocked);
    // The catalog's own offer is back at index 1, where the saved count of 1 would have offered
    // index 2.
    EXPECT_TRUE(gm.carsDataList[1].isUpgradeAble);
    EXPECT_EQ(gm.selectedCar, nullptr) << "a selection into the old list would dangle";
}

TEST(GameManagerInstance, NoneInAnyLoadedSceneIsNull) {
    auto store = engine::PrefStore::openInMemory();
    engine::Engine eng;
    eng.setPrefs(store.get());
    EXPECT_EQ(GameManager::instance(eng), nullptr);
    // Must cope with the missing game state by logging a warning instead of using the null
    // instance.
    game_state::logDebug(eng, "Play Clicked"); // callers warn and go on
    ASSERT_FALSE(eng.log().lines().empty());
    EXPECT_EQ(eng.log().lines().back().level, engine::LogLevel::Warning);
    // An object that carries one is adopted and kept across scene loads.
    auto* gm = eng.createObject("State")->addComponent<GameManager>();
    // No frame has run since the component was added, so the lookup has to find it without waiting
    // for start-up.
    EXPECT_EQ(GameManager::instance(eng), gm);
    EXPECT_TRUE(gm->gameObject().surviveSceneLoads());
}

// ---- copies in later scenes ---------------------------------------------------------

constexpr const char* kMissionWithCopy = R"({
  "objects": [
    {"name": "Ground", "components": [{"type": "MeshRenderer", "shape": "plane", "material": "gamePlayTerrainTreeMat"}]},
    {"name": "StrayState", "components": [{"type": "GameManager"}]}
  ]
})";

class GameStateCopies : public showroom::Game {
protected:
    void SetUp() override {
        // With the consent saved, the consent screen agrees by itself after about 0.1 s, which the
        // 0.3 s run below covers.
        setPref("GDPR_Consent", 1);
        standIn("GamePlay", kMissionWithCopy);
        standIn("Other", kMissionWithCopy);
        start("Showroom");
        run(0.3);
        gm = GameManager::instance(*eng);
        ASSERT_NE(gm, nullptr);
    }
    // Objects waiting for destruction stay among the roots until the end of the frame, so they are
    // left out of the count.
    std::size_t mapScreens() {
        std::size_t n = 0;
        for (auto& r : eng->roots())
            if (r->name() == "MapView" && !r->destroyPending()) ++n;
        return n;
    }
    GameManager* gm = nullptr;
};

TEST_F(GameStateCopies, ACopyAfterTheLoadingScreenBringsUpTheLevelMapOnce) {
    gm->selectedLevel = &gm->levelsDataList[0];
    NavigationManager::instance(*eng)->ReplaceScene(GameScene::LOADING);
    // Longer than the roughly 0.6 s the loading screen takes to hand over to the mission scene.
    run(0.8);
    ASSERT_EQ(eng->sceneName(), "GamePlay");
    EXPECT_EQ(GameManager::instance(*eng), gm) << "the first game state serves the whole run";
    EXPECT_EQ(eng->findPath("/StrayState"), nullptr) << "the copy destroys itself";
    EXPECT_EQ(mapScreens(), 1u);
    EXPECT_EQ(NavigationManager::instance(*eng)->navigationStack.back(), GameScene::MAP);
    EXPECT_TRUE(GameManager::applicationIsQuitting(*eng)) << "the copy's destruction raises the flag";

    // Without the loading screen in between, the next copy shows nothing new.
    const auto shown = NavigationManager::instance(*eng)->navigationStack.size();
    eng->loadScene("Other");
    run(0.3);
    EXPECT_EQ(eng->sceneName(), "Other");
    // An unchanged history length means that this copy requested no screen, although it destroyed
    // itself like the first.
    EXPECT_EQ(NavigationManager::instance(*eng)->navigationStack.size(), shown);
    EXPECT_EQ(mapScreens(), 0u) << "the map of the last scene went with it";
}

TEST_F(GameStateCopies, QuittingRaisesTheFlagBeforeAnythingIsDisabled) {
    // Lowered first, so that the raised flag checked below can only come from quitting.
    GameManager::setApplicationIsQuitting(*eng, false);
    const auto shown = NavigationManager::instance(*eng)->navigationStack.size();
    eng->quit();
    EXPECT_EQ(lines("OnApplicationQuit Called"), 1u);
    EXPECT_TRUE(GameManager::applicationIsQuitting(*eng));
    // Destroying the game state would otherwise be able to bring up the map; after quitting, the
    // history must not grow. The frame that follows lets the destruction take place.
    eng->destroy(&gm->gameObject());
    frames(1);
    EXPECT_EQ(NavigationManager::instance(*eng)->navigationStack.size(), shown);
}

TEST_F(GameStateCopies, EachRunStartsWithTheFlagCleared) {
    GameManager::setApplicationIsQuitting(*eng, true);
    {
        // The flag belongs to an engine, not to the process: a second engine reads it as false
        // while the first one keeps it raised.
        engine::Engine nextRun;
        EXPECT_FALSE(GameManager::applicationIsQuitting(nextRun));
    }
    EXPECT_TRUE(GameManager::applicationIsQuitting(*eng));
}

} // namespace
