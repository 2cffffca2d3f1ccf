// The compiled-in catalog: what the screens and the saved keys rely on.
#include <gtest/gtest.h>

#include <string>

#include "core/base_item.h"
#include "core/data_provider.h"

namespace {

// Reads the vehicle and level lists from DataProvider and pins their contents: order, starting
// locks, prices, ratings, requirements and the paths built from the names. Much follows from the
// position: index i carries the id i + 1 and a base name of Truck or Stage with that same number.
// Those base names are also the stems of saved keys such as Truck2_isLocked, so renaming or
// reordering entries would detach progress already stored. Each call hands out separate records,
// which lets a caller change its list freely.
TEST(Catalog, ListsAreFreshRecordsInIndexOrder) {
    auto a = DataProvider::GetCarsDataList();
    auto b = DataProvider::GetCarsDataList();
    ASSERT_EQ(a.size(), 5u);
    // Both lists exist before these writes, so records shared between them would show the change
    // in b.
    a[1].isLocked = false;
    a[2].isUpgradeAble = true;
    EXPECT_TRUE(b[1].isLocked) << "a change to one list shows in another";
    EXPECT_FALSE(b[2].isUpgradeAble);
    EXPECT_NE(&a[0], &b[0]);

    const auto levels = DataProvider::GetLevelsDataList();
    ASSERT_EQ(levels.size(), 15u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(levels[i].id, n);
        EXPECT_EQ(levels[i].baseName, "Stage" + n);
        EXPECT_EQ(levels[i].imageName, "level_" + n);
        EXPECT_EQ(levels[i].isLocked, i != 0) << "only the first level starts open";
        EXPECT_EQ(levels[i].earnedStars, 0);
    }
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(b[i].baseName, "Truck" + std::to_string(i + 1));
}

TEST(Catalog, VehiclesOwnedOfferedAndPriced) {
    struct Row {
        const char* image;
        bool locked;
        int price;
        float handling, grip, suspension;
        bool offered;
    };
    // Rows stand in catalog order and are matched by index, so a new vehicle needs a row here too.
    // The image does not identify a vehicle: car_2 and car_3 each serve two of them, and only the
    // base name tells those apart.
    const Row rows[] = {
        {"car_1", false, 0, 0.35f, 0.4f, 0.4f, false},   {"car_2", true, 3000, 0.4f, 0.5f, 0.45f, true},
        {"car_3", true, 8000, 0.5f, 0.6f, 0.55f, false}, {"car_2", true, 11000, 0.6f, 0.7f, 0.65f, false},
        {"car_3", true, 15000, 0.7f, 0.75f, 0.75f, false},
    };
    const auto cars = DataProvider::GetCarsDataList();
    for (std::size_t i = 0; i < cars.size(); ++i) {
        SCOPED_TRACE("vehicle index " + std::to_string(i));
        EXPECT_EQ(cars[i].id, std::to_string(i + 1));
        EXPECT_EQ(cars[i].imageName, rows[i].image);
        EXPECT_EQ(cars[i].isLocked, rows[i].locked);
        EXPECT_EQ(cars[i].price, rows[i].price);
        // Single precision, exactly: the bars and the percentages are computed from these.
        EXPECT_EQ(cars[i].handlingPower, rows[i].handling);
        EXPECT_EQ(cars[i].gripPower, rows[i].grip);
        EXPECT_EQ(cars[i].suspensionPower, rows[i].suspension);
        EXPECT_EQ(cars[i].isUpgradeAble, rows[i].offered);
    }
}

// In the first four groups the requirements are the ratings of the required vehicle times 100.
// Vehicle 2 is rated 0.4, 0.5 and 0.45, and levels 4 to 6 ask for 40, 50 and 45.
TEST(Catalog, LevelGroupsRequireMoreOfTheVehicle) {
    // Shown on the level map as percentages; three levels per group, the last group six.
    struct Group {
        int first, last, vehicle, handling, grip, suspension;
    };
    const Group groups[] = {{1, 3, 1, 35, 40, 40},   {4, 6, 2, 40, 50, 45},    {7, 9, 3, 50, 60, 55},
                            {10, 12, 4, 60, 70, 65}, {13, 15, 4, 70, 75, 75}};
    const auto levels = DataProvider::GetLevelsDataList();
    for (const Group& g : groups) {
        for (int n = g.first; n <= g.last; ++n) {
            // Groups count levels from 1 and the list from 0, hence the step back by one.
            const LevelItem& l = levels[static_cast<std::size_t>(n - 1)];
            SCOPED_TRACE("level " + l.id);
            EXPECT_EQ(l.vehicleRequired, g.vehicle);
            EXPECT_EQ(l.handlingRequired, g.handling);
            EXPECT_EQ(l.gripRequired, g.grip);
            EXPECT_EQ(l.suspensionRequired, g.suspension);
            // Cargo runs 1, 2, 3 and starts over in each group: level 6 gives 5 % 3 + 1 = 3 and
            // level 7 gives 6 % 3 + 1 = 1.
            EXPECT_EQ(l.cargoNumber, (n - 1) % 3 + 1);
            // The reward climbs by 500 a level, from 1000 at level 1 to 8000 at level 15.
            EXPECT_EQ(l.maxReward, 500 + 500 * n);
        }
    }
    // Indices again: 12 is level 13, and 8 below is level 9.
    EXPECT_EQ(levels[12].cp1Time, 110);
    EXPECT_EQ(levels[8].cp3Time, 90);
}

TEST(Catalog, IdsParseAndBriefingsSplitIntoHeadingAndText) {
    const auto levels = DataProvider::GetLevelsDataList();
    EXPECT_EQ(std::stoi(levels[9].id), 10);
    const std::string& d = levels[0].description;
    const auto br = d.find('\n');
    // Without a break the test must stop here, since npos + 1 wraps to 0 and the text below would
    // be the whole description.
    ASSERT_NE(br, std::string::npos);
    EXPECT_EQ(d.substr(0, br), "Level 01");
    // The blank after the line break belongs to the stored text.
    EXPECT_EQ(d.substr(br + 1), " Deliver the cargo crates to the destination through dangerous routes!");
    for (const auto& l : levels) {
        const std::string heading = l.description.substr(0, l.description.find('\n'));
        // One-digit numbers are padded in the heading but not in the id: id 9 goes with "Level
        // 09", id 10 with "Level 10".
        EXPECT_EQ(heading, "Level " + std::string(l.id.size() == 1 ? "0" : "") + l.id);
    }
}

TEST(Catalog, PathOperations) {
    const auto cars = DataProvider::GetCarsDataList();
    const auto levels = DataProvider::GetLevelsDataList();
    EXPECT_EQ(cars[1].getGridImagePath(), "GridItems/Truck2/car_2");
    EXPECT_EQ(cars[3].getGridImagePath(), "GridItems/Truck4/car_2");
    EXPECT_EQ(cars[4].getInGameImageName(), "Truck5/car_3");
    EXPECT_EQ(levels[2].getInGameImageName(), "Stage3/level_3");
    EXPECT_EQ(levels[14].getInGameImageName(), "Stage15/level_15");
    EXPECT_EQ(levels[14].getGridImagePath(), "GridItems/Stage15/level_15");
    // A bare item with just its two names set gives full paths, so nothing else in the record
    // feeds them.
    BaseItem item;
    item.baseName = "Truck3";
    item.imageName = "car_3";
    EXPECT_EQ(item.getGridImagePath(), "GridItems/Truck3/car_3");
    EXPECT_EQ(item.getInGameImageName(), "Truck3/car_3");
}

} // namespace
