/*
 * Holds a fixed table of house ads and picks one by serial number or by a hash of the ad unit's
 * id.
 */
#include "platform/ads/house_ads.h"

#include <array>
#include <cstdint>

namespace ads {

namespace {

constexpr std::array<HouseAd, 3> kHouseAds{{
    {"Tow Truck Rescue", "Haul the wrecks off the harbour road before the tide.", "ad_tow_truck", "Play"},
    {"Sky Parcel", "Fly the fastest parcel deliveries in town.", "ad_sky_parcel", "Install"},
    {"Fire Dash 3D", "Race the fire engine through rush hour.", "ad_fire_dash", "Play"},
}};

} // namespace

int houseAdCount() { return static_cast<int>(kHouseAds.size()); }

const HouseAd& houseAd(int serial) {
    const int n = houseAdCount();
    // The second step lifts negative remainders: with 3 ads, serial -1 gives -1, then 2, then
    // index 2.
    return kHouseAds[static_cast<std::size_t>(((serial % n) + n) % n)];
}

const HouseAd& houseAdForUnit(std::string_view unitId) {
    std::uint32_t h = 2166136261u; // FNV-1a: stable across runs and builds
    for (const char c : unitId) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // The remainder is taken unsigned, so large hashes cannot turn negative.
    return houseAd(static_cast<int>(h % static_cast<std::uint32_t>(houseAdCount())));
}

} // namespace ads
