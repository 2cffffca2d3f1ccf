#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

// A mission of the level map. The list position is the level index (0..14);
// id is the 1-based level number as decimal text; baseName
// ("Stage1".."Stage15") prefixes its saved keys.
struct LevelItem {
    std::string id;
    std::string baseName;
    std::string imageName;
    bool isLocked = true;
    std::int32_t earnedStars = 0; // 0..3
    std::int32_t cp1Time = 0;
    std::int32_t cp2Time = 0;
    std::int32_t cp3Time = 0;
    std::int32_t maxReward = 0;
    std::int32_t cargoNumber = 0;     // 1..3
    std::int32_t vehicleRequired = 0; // 1..4
    std::int32_t handlingRequired = 0;   // percent
    std::int32_t gripRequired = 0;       // percent
    std::int32_t suspensionRequired = 0; // percent
    std::string description; // heading line with the level number, a line break, then the briefing

    // "GridItems/" + baseName + "/" + imageName
    std::string getGridImagePath() const;
    // baseName + "/" + imageName
    std::string getInGameImageName() const;
};

nlohmann::json toJson(const LevelItem& level);
