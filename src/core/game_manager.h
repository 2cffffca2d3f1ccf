#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/car_item.h"
#include "core/level_item.h"
#include "platform/engine/component.h"

// The game state of the one-scene menu flow: this run's vehicle and level
// catalogs with the saved progress laid over them, the currency, the picked
// vehicle and level, and the flags through which the screens talk to each
// other. One lives for the whole run (the first created); every caller
// reaches it through instance(engine).
class GameManager : public engine::Component {
    CONVOY_COMPONENT(GameManager)
public:
    // Configured
    bool ShowDebugLogs = false;

    // State, in declaration order
    std::vector<CarItem> carsDataList;
    std::vector<LevelItem> levelsDataList;
    bool isRewardedVideoAvailable = false; // nothing sets it: no reward video is ever offered
    bool isVideoRewardEarned = false;      // raised by every currency change, cleared by the screens
    bool isMainScene = false;              // the main screen's truck has played its animation this run
    std::int32_t curreny = 0;              // mirror of "RIRA_Curreny"
    LevelItem* selectedLevel = nullptr;    // into levelsDataList, or none
    CarItem* selectedCar = nullptr;        // into carsDataList, or none
    bool isGamePaused = false;
    bool isGameEnded = false;
    bool isLoadingComplete = false; // the main screen's loading image is gone

    // Shared by every copy, for the whole run (false when a run starts).
    // Raised at quit and when a copy is destroyed; the loading screen clears
    // it just before it enters the mission.
    static bool applicationIsQuitting(engine::Engine& engine);
    static void setApplicationIsQuitting(engine::Engine& engine, bool quitting);

    // The current game state; adopts the first GameManager among the loaded
    // objects when none is current. Null when no loaded scene holds one.
    static GameManager* instance(engine::Engine& engine);

    // Fresh catalogs from DataProvider, without saved progress (the selected
    // vehicle and level, which pointed into the old lists, become none).
    void SetData();
    // Lays the saved keys over the catalogs.
    void SetSavedStates();
    // Adds `value` (negative for a purchase) to the balance, saves it at once
    // and raises isVideoRewardEarned.
    void UpdateCurrencyStatus(int value);
    // "GameManager >> " + message, when ShowDebugLogs is set.
    void LogDebug(const std::string& message) const;

    // How a duplicate's disable brings up the level map in `engine`'s run.
    // The run's navigation manager installs it when it wakes; without it
    // the request is logged and dropped.
    static void setLevelMapRequest(engine::Engine& engine, std::function<void()> request);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnApplicationQuit() override;
    void OnDisable() override;
    void OnDestroy() override;
};

namespace game_state {
// The current game state for a caller that cannot work without it: null,
// with a warning naming `caller`, when no loaded scene holds one.
GameManager* require(engine::Engine& engine, const std::string& caller);
// GameManager::instance(engine())->LogDebug(message), skipped (with a warning) when there is none.
void logDebug(engine::Engine& engine, const std::string& message);
} // namespace game_state
