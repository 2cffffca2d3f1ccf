/*
 * Builds the image paths and the JSON form of the catalog records. The path methods of the three
 * record types forward to two shared helpers, so a change to the path layout reaches them all at
 * once. The toJson overloads copy a record field by field and keep no link to it, so a field added
 * to a struct stays out of the JSON until it is added here too.
 */
#include <nlohmann/json.hpp>

#include "core/base_item.h"
#include "core/car_item.h"
#include "core/level_item.h"

namespace {
// For example, "Truck2" and "car_2" give "GridItems/Truck2/car_2". Nothing is checked, so an empty
// image name leaves a trailing slash.
std::string gridImagePath(const std::string& baseName, const std::string& imageName) {
    return "GridItems/" + baseName + "/" + imageName;
}
std::string inGameImageName(const std::string& baseName, const std::string& imageName) {
    return baseName + "/" + imageName;
}
} // namespace

std::string BaseItem::getGridImagePath() const { return gridImagePath(baseName, imageName); }
std::string BaseItem::getInGameImageName() const { return inGameImageName(baseName, imageName); }
std::string CarItem::getGridImagePath() const { return gridImagePath(baseName, imageName); }
std::string CarItem::getInGameImageName() const { return inGameImageName(baseName, imageName); }
std::string LevelItem::getGridImagePath() const { return gridImagePath(baseName, imageName); }
std::string LevelItem::getInGameImageName() const { return inGameImageName(baseName, imageName); }

// A braced list of pairs that each start with a string becomes a JSON object, not an array. The
// float powers widen to double, so 0.35f is held as about 0.34999999 and should not be compared
// exactly with 0.35.
nlohmann::json toJson(const CarItem& c) {
    return {{"id", c.id},
            {"baseName", c.baseName},
            {"imageName", c.imageName},
            {"isLocked", c.isLocked},
            {"price", c.price},
            {"handlingPower", c.handlingPower},
            {"gripPower", c.gripPower},
            {"suspensionPower", c.suspensionPower},
            {"isUpgradeAble", c.isUpgradeAble}};
}

nlohmann::json toJson(const LevelItem& l) {
    return {{"id", l.id},
            {"baseName", l.baseName},
            {"imageName", l.imageName},
            {"isLocked", l.isLocked},
            {"earnedStars", l.earnedStars},
            {"cp1Time", l.cp1Time},
            {"cp2Time", l.cp2Time},
            {"cp3Time", l.cp3Time},
            {"maxReward", l.maxReward},
            {"cargoNumber", l.cargoNumber},
            {"vehicleRequired", l.vehicleRequired},
            {"handlingRequired", l.handlingRequired},
            {"gripRequired", l.gripRequired},
            {"suspensionRequired", l.suspensionRequired},
            {"description", l.description}};
}
