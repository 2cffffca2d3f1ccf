/*
 * Holds the starting state of the vehicles and levels and copies it into new lists on request.
 * Vehicles are written out call by call through a small helper, while levels come from a constant
 * table that is turned into records row by row. No saved progress is read here, so locks, stars
 * and the purchase offer have their first-run values until the caller applies the player's data.
 * List order matters, because GameManager finds the first and second entries by position.
 */
#include "core/data_provider.h"

#include <iterator>

namespace {

// The three powers are neighbouring floats, so two swapped arguments would still compile; keep the
// order handling, grip, suspension. The text pointers must not be null, since each one is copied
// into a std::string.
CarItem car(const char* id, const char* baseName, const char* imageName, bool isLocked, int price, float handling,
            float grip, float suspension, bool isUpgradeAble) {
    CarItem c;
    c.id = id;
    c.baseName = baseName;
    c.imageName = imageName;
    c.isLocked = isLocked;
    c.price = price;
    c.handlingPower = handling;
    c.gripPower = grip;
    c.suspensionPower = suspension;
    c.isUpgradeAble = isUpgradeAble;
    return c;
}

// Rows are filled by position, so the member order must match the table below. In the row for
// level 4, the numbers 60, 70, 70, 2500, 1, 2, 40, 50, 45 are the three checkpoint times, the
// reward 2500, cargo 1, vehicle 2, then handling 40, grip 50 and suspension 45.
struct LevelRow {
    const char* id;
    const char* baseName;
    const char* imageName;
    bool isLocked;
    // The last three are whole numbers, while a vehicle's powers are fractions from 0 to 1. Level
    // 4 asks for 40, 50 and 45, and Truck2 has 0.4, 0.5 and 0.45, so the two scales differ by a
    // factor of 100.
    int cp1, cp2, cp3, maxReward, cargo, vehicle, handling, grip, suspension;
    const char* description;
};

// Level numbers, checkpoint times, rewards and requirements, with each
// mission's briefing: a heading line, a line break, then the text.
const LevelRow kLevels[] = {
    {"1", "Stage1", "level_1", false, 80, 80, 70, 1000, 1, 1, 35, 40, 40,
     "Level 01\n Deliver the cargo crates to the destination through dangerous routes!"},
    {"2", "Stage2", "level_2", true, 70, 60, 70, 1500, 2, 1, 35, 40, 40,
     "Level 02\n Deliver the cargo to the destination. Follow the checkpoints on radar!"},
    {"3", "Stage3", "level_3", true, 50, 40, 70, 2000, 3, 1, 35, 40, 40,
     "Level 03\n Deliver the oil barrels to the destination by careful drive!"},
    {"4", "Stage4", "level_4", true, 60, 70, 70, 2500, 1, 2, 40, 50, 45,
     "Level 04\n Roads are slippery and dangerous. Drive with care!"},
    {"5", "Stage5", "level_5", true, 70, 50, 50, 3000, 2, 2, 40, 50, 45,
     "Level 05\n Follow the checkpoints on radar and deliver the bales on times!"},
    {"6", "Stage6", "level_6", true, 70, 60, 60, 3500, 3, 2, 40, 50, 45,
     "Level 06\n Drive the truck and deliver the water cans to the destination!"},
    {"7", "Stage7", "level_7", true, 60, 50, 50, 4000, 1, 3, 50, 60, 55,
     "Level 07\n Deliver the gas cylinders to the destination. Drive through slippery roads!"},
    {"8", "Stage8", "level_8", true, 70, 80, 70, 4500, 2, 3, 50, 60, 55,
     "Level 08\n Deliver the cargo crates to the destination through dangerous routes!"},
    {"9", "Stage9", "level_9", true, 50, 70, 90, 5000, 3, 3, 50, 60, 55,
     "Level 09\n Follow the checkpoints from radar and deliver the oil barrels on time!"},
    {"10", "Stage10", "level_10", true, 60, 40, 60, 5500, 1, 4, 60, 70, 65,
     "Level 10\n Drive the truck on slippery roads and deliver the cargo crates!"},
    {"11", "Stage11", "level_11", true, 40, 60, 70, 6000, 2, 4, 60, 70, 65,
     "Level 11\n Grab the wheel and deliver the cargo to the destination on time!"},
    {"12", "Stage12", "level_12", true, 70, 70, 60, 6500, 3, 4, 60, 70, 65,
     "Level 12\n Deliver the oil barrels to the destination on a zigzag route!"},
    {"13", "Stage13", "level_13", true, 110, 60, 70, 7000, 1, 4, 70, 75, 75,
     "Level 13\n Follow the checkpoints from radar and deliver the cargo to the destination!"},
    {"14", "Stage14", "level_14", true, 70, 60, 80, 7500, 2, 4, 70, 75, 75,
     "Level 14\n Deliver the gas cylinders to the destination through dangerous route!"},
    {"15", "Stage15", "level_15", true, 80, 80, 70, 8000, 3, 4, 70, 75, 75,
     "Level 15\n Deliver the cargo to the destination. Follow the checkpoints on radar!"},
};

} // namespace

std::vector<CarItem> DataProvider::GetCarsDataList() {
    std::vector<CarItem> cars;
    cars.reserve(5);
    // The first vehicle starts unlocked at price 0. GameManager skips it when it reads the saved
    // locks, so this value is what makes it owned.
    cars.push_back(car("1", "Truck1", "car_1", false, 0, 0.35f, 0.4f, 0.4f, false));
    // The purchase offer starts on this entry, at index 1. GameManager moves it along the list
    // from here, so no other entry may start with the flag set.
    cars.push_back(car("2", "Truck2", "car_2", true, 3000, 0.4f, 0.5f, 0.45f, true));
    cars.push_back(car("3", "Truck3", "car_3", true, 8000, 0.5f, 0.6f, 0.55f, false));
    // Truck4 uses the image name of Truck2, and Truck5 that of Truck3. The base name is part of
    // the path, so "GridItems/Truck2/car_2" and "GridItems/Truck4/car_2" remain distinct.
    cars.push_back(car("4", "Truck4", "car_2", true, 11000, 0.6f, 0.7f, 0.65f, false));
    cars.push_back(car("5", "Truck5", "car_3", true, 15000, 0.7f, 0.75f, 0.75f, false));
    return cars;
}

std::vector<LevelItem> DataProvider::GetLevelsDataList() {
    std::vector<LevelItem> levels;
    // The size comes from the table, so adding a row needs no change here.
    levels.reserve(std::size(kLevels));
    // Table order becomes list order, which puts level n at index n - 1.
    for (const LevelRow& row : kLevels) {
        LevelItem l;
        l.id = row.id;
        l.baseName = row.baseName;
        l.imageName = row.imageName;
        l.isLocked = row.isLocked;
        // Stars are not in the table because they are progress, not catalog data; GameManager
        // fills them in from the saved keys.
        l.earnedStars = 0;
        l.cp1Time = row.cp1;
        l.cp2Time = row.cp2;
        l.cp3Time = row.cp3;
        l.maxReward = row.maxReward;
        l.cargoNumber = row.cargo;
        l.vehicleRequired = row.vehicle;
        l.handlingRequired = row.handling;
        l.gripRequired = row.grip;
        l.suspensionRequired = row.suspension;
        l.description = row.description;
        // The record is rebuilt on each pass, so its strings can be moved into the list instead of
        // copied.
        levels.push_back(std::move(l));
    }
    return levels;
}
