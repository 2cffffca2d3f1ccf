#pragma once

#include <cstdint>

#include "core/saved_keys.h"

// Constants of the one-scene menu flow: its saved keys and its currency.
struct GameUtils {
    static constexpr const char* TAG_CURRENCY = keys::kCurrency;           // "RIRA_Curreny"
    static constexpr const char* TAG_IS_LOCKED = keys::kIsLockedSuffix;    // "_isLocked"
    static constexpr const char* TAG_UPGRADE_COUNT = keys::kUpgradeCount;  // "_UpgradeCount"
    static constexpr const char* TAG_EARNED_STARS = keys::kEarnedStarsSuffix; // "_earnedStars"
    static constexpr std::int32_t START_CURRENCY = 2000; // granted once, to a store without a balance
    static constexpr std::int32_t MAX_STARS_TO_EARN = 3;
    static constexpr std::int32_t VIDEO_AD_REWARD = 250; // nothing credits it yet
    static constexpr const char* SALON_MODE_EXIT = "Exit";
};
