#pragma once

#include <vector>

#include "core/car_item.h"
#include "core/level_item.h"

// The compiled-in catalog: five vehicles and fifteen levels. Every call
// builds fresh records, so changes to one list never show in another.
class DataProvider {
public:
    static std::vector<CarItem> GetCarsDataList();
    static std::vector<LevelItem> GetLevelsDataList();
};
