/*
 * Keeps the state of the one-scene flow by building fresh catalogs and laying the saved keys over
 * them. Start() resets the flags, fills both lists, calls SetSavedStates() and then applies the
 * saved controls, in that order, because the overlay works on the lists already in place. The
 * quitting flag and the level-map request sit in an engine service shared by all copies, and
 * OnDisable() consults both. Balance changes go through UpdateCurrencyStatus(), which keeps the
 * member and the store equal.
 */
#include "core/game_manager.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "core/control_choice.h"
#include "core/data_provider.h"
#include "core/game_utils.h"
#include "core/prefs.h"
#include "core/saved_keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/single_live.h"

namespace {

using Single = engine::SingleLive<GameManager, engine::FirstClaimWins>;

// The flag and the level-map request live with the run (one engine is one
// run of the game), so a second run in the same process starts with the flag
// cleared, as a fresh start does, and shows its own level map.
struct RunFlags {
    bool applicationIsQuitting = false;
    std::function<void()> levelMapRequest;
};

RunFlags& runFlags(engine::Engine& e) { return e.ensureService<RunFlags>(); }

template <class T>
nlohmann::json listJson(const std::vector<T>& items) {
    // Starts as an array, because a default json value is null and an empty list would then read
    // as null instead of [].
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : items) out.push_back(toJson(item));
    return out;
}

template <class T>
nlohmann::json itemJson(const T* item) {
    return item ? toJson(*item) : nlohmann::json(nullptr);
}

void say(const GameManager& gm, const std::string& line) { gm.engine().log().info(line); }

} // namespace

// The catalogs and the selected items are exposed as JSON built on each read, so they can be
// inspected but not set from here. applicationIsQuitting needs a getter and setter pair because it
// lives in the run's flags and not in a member.
CONVOY_REFLECT(GameManager) {
    r.field("ShowDebugLogs", &GameManager::ShowDebugLogs)
        .computed("carsDataList", [](const GameManager& g) { return listJson(g.carsDataList); })
        .computed("levelsDataList", [](const GameManager& g) { return listJson(g.levelsDataList); })
        .state("isRewardedVideoAvailable", &GameManager::isRewardedVideoAvailable)
        .state("isVideoRewardEarned", &GameManager::isVideoRewardEarned)
        .state("isMainScene", &GameManager::isMainScene)
        .state("curreny", &GameManager::curreny)
        .computed("selectedLevel", [](const GameManager& g) { return itemJson(g.selectedLevel); })
        .computed("selectedCar", [](const GameManager& g) { return itemJson(g.selectedCar); })
        .state("isGamePaused", &GameManager::isGamePaused)
        .state("isGameEnded", &GameManager::isGameEnded)
        .state("isLoadingComplete", &GameManager::isLoadingComplete)
        .property<bool>(
            "applicationIsQuitting", [](const GameManager& g) { return GameManager::applicationIsQuitting(g.engine()); },
            [](GameManager& g, bool v) { GameManager::setApplicationIsQuitting(g.engine(), v); }, false)
        .method("SetData", &GameManager::SetData)
        .method("SetSavedStates", &GameManager::SetSavedStates)
        .method("UpdateCurrencyStatus", &GameManager::UpdateCurrencyStatus);
}

bool GameManager::applicationIsQuitting(engine::Engine& e) { return runFlags(e).applicationIsQuitting; }
void GameManager::setApplicationIsQuitting(engine::Engine& e, bool quitting) {
    runFlags(e).applicationIsQuitting = quitting;
}

void GameManager::setLevelMapRequest(engine::Engine& e, std::function<void()> request) {
    runFlags(e).levelMapRequest = std::move(request);
}

GameManager* GameManager::instance(engine::Engine& e) { return Single::instance(e); }

void GameManager::LogDebug(const std::string& message) const {
    if (ShowDebugLogs) engine().log().info("GameManager >> " + message);
}

// ---- lifecycle ------------------------------------------------------------------

void GameManager::Awake() {
    say(*this, "Awake Called");
    Single::claim(this);
}

void GameManager::OnEnable() { say(*this, "OnEnable Called"); }

// isMainScene is the one state flag not reset here, so its value survives. The two selected
// pointers are cleared before the lists are replaced, since assigning a vector invalidates
// pointers into it.
void GameManager::Start() {
    say(*this, "Start Called");
    isGamePaused = false;
    isGameEnded = false;
    isRewardedVideoAvailable = false;
    isVideoRewardEarned = false;
    isLoadingComplete = false;
    selectedLevel = nullptr;
    selectedCar = nullptr;
    carsDataList = DataProvider::GetCarsDataList();
    levelsDataList = DataProvider::GetLevelsDataList();
    SetSavedStates();
    // The saved driving controls hold from the start, garage visited or not.
    control_choice::applySavedAtStartUp(engine(), control_choice::Flow::OneScene);
}

void GameManager::OnApplicationQuit() {
    say(*this, "OnApplicationQuit Called");
    setApplicationIsQuitting(engine(), true);
}

void GameManager::OnDisable() {
    say(*this, "OnDisable Called");
    // Once the flag is up, from a quit or from a destroyed copy, disabling a copy no longer asks
    // for the level map.
    if (applicationIsQuitting(engine())) return;
    // An empty std::function tests false here; calling one would throw std::bad_function_call.
    if (const auto& request = runFlags(engine()).levelMapRequest) {
        request();
    } else {
        engine().log().warning("GameManager: no navigation is installed; the level map is not shown");
    }
}

void GameManager::OnDestroy() { setApplicationIsQuitting(engine(), true); }

// ---- catalog and saved progress --------------------------------------------------------

void GameManager::SetData() {
    selectedLevel = nullptr;
    selectedCar = nullptr;
    carsDataList = DataProvider::GetCarsDataList();
    levelsDataList = DataProvider::GetLevelsDataList();
}

// Needs freshly built lists: it clears locks but never sets one, so a second call on the same
// lists cannot lock an item again.
void GameManager::SetSavedStates() {
    // Currency: the starting balance is granted to a store that has none. A
    // saved balance, 0 included (everything spent), is the player's.
    const bool hasBalance = keys::isSaved(GameUtils::TAG_CURRENCY);
    // Must be set before the grant, which adds to it: an empty store gives 0 + 2000 = 2000. The
    // grant also raises isVideoRewardEarned, so on a new store that flag is up when Start() ends.
    curreny = prefs::getInt(GameUtils::TAG_CURRENCY, 0);
    if (!hasBalance) UpdateCurrencyStatus(GameUtils::START_CURRENCY);

    // Vehicles bought; the first is always owned.
    for (std::size_t i = 1; i < carsDataList.size(); ++i) {
        // A missing key reads as 1, locked, and leaves the catalog's own value in place.
        CarItem& car = carsDataList[i];
        if (prefs::getInt(car.baseName + GameUtils::TAG_IS_LOCKED, 1) == 0) car.isLocked = false;
    }

    // The vehicle after the last one bought is offered next.
    const int upgrades = prefs::getInt(GameUtils::TAG_UPGRADE_COUNT, 0);
    engine().log().info(std::to_string(upgrades));
    // Each step moves the offer one vehicle on. With 2 upgrades, step 1 clears vehicle 1 and marks
    // 2, then step 2 clears 2 and marks 3, so 3 stays on offer. With five vehicles and 4 upgrades
    // the last step clears 4 and marks none. A count past the end of the list stops at the break,
    // and 0 leaves the catalog's flags untouched.
    for (int i = 1; i <= upgrades; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (at >= carsDataList.size()) break;
        carsDataList[at].isUpgradeAble = false;
        if (at + 1 < carsDataList.size()) carsDataList[at + 1].isUpgradeAble = true;
    }

    // Levels: saved locks and stars count only once the second level is open.
    if (levelsDataList.size() < 2) return;
    const std::string& first = levelsDataList[0].baseName;
    // A missing key reads as 1, so a new store takes the else branch.
    if (prefs::getInt(levelsDataList[1].baseName + GameUtils::TAG_IS_LOCKED, 1) != 1) {
        for (LevelItem& level : levelsDataList) {
            level.earnedStars = prefs::getInt(level.baseName + GameUtils::TAG_EARNED_STARS, 0);
            if (prefs::getInt(level.baseName + GameUtils::TAG_IS_LOCKED, 1) == 0) level.isLocked = false;
        }
    } else {
        // Goes to the store only; the records in levelsDataList keep their catalog values. It runs
        // on each call until the second level is open.
        prefs::setInt(first + GameUtils::TAG_IS_LOCKED, 0);
        prefs::setInt(first + GameUtils::TAG_EARNED_STARS, 0);
        prefs::save();
    }
}

void GameManager::UpdateCurrencyStatus(int value) {
    // Signed overflow would be undefined behaviour, hence the saturating add. The sum is not held
    // at 0: a balance of 300 and a value of -500 give -200, so a caller taking a price has to
    // compare it with the balance first.
    curreny = engine::saturatingAdd(curreny, value);
    prefs::setInt(GameUtils::TAG_CURRENCY, curreny);
    prefs::save();
    isVideoRewardEarned = true;
}

// ---- callers --------------------------------------------------------------------

namespace game_state {

GameManager* require(engine::Engine& e, const std::string& caller) {
    GameManager* gm = GameManager::instance(e);
    if (!gm) e.log().warning(caller + ": no GameManager in any loaded scene; skipped");
    return gm;
}

void logDebug(engine::Engine& e, const std::string& message) {
    // The message is put into the caller's name, so when there is no GameManager its text still
    // shows in the warning.
    if (GameManager* gm = require(e, "log \"" + message + "\"")) gm->LogDebug(message);
}

} // namespace game_state
