#pragma once

#include <cstdint>
#include <string>

// The leading fields every catalog record carries: a 1-based id, the base
// name that prefixes its saved keys, the image name and the lock and price.
// The catalog itself builds CarItem and LevelItem, which declare these
// fields themselves; BaseItem is kept for records of other kinds.
struct BaseItem {
    std::string id;
    std::string baseName;
    std::string imageName;
    bool isLocked = false;
    std::int32_t price = 0;

    // "GridItems/" + baseName + "/" + imageName
    std::string getGridImagePath() const;
    // baseName + "/" + imageName
    std::string getInGameImageName() const;
};
