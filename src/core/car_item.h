#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

// A vehicle of the garage. The list position is the vehicle index (0..4);
// baseName ("Truck1".."Truck5") prefixes its saved keys.
struct CarItem {
    std::string id;
    std::string baseName;
    std::string imageName;
    bool isLocked = false;
    std::int32_t price = 0;
    float handlingPower = 0;   // 0..1, the handling bar's fill
    float gripPower = 0;       // 0..1, the grip bar's fill
    float suspensionPower = 0; // 0..1, the suspension bar's fill
    bool isUpgradeAble = false; // the one locked vehicle currently offered for purchase

    // "GridItems/" + baseName + "/" + imageName
    std::string getGridImagePath() const;
    // baseName + "/" + imageName
    std::string getInGameImageName() const;
};

// Every field by its declared name, for scripts and logs.
nlohmann::json toJson(const CarItem& car);
