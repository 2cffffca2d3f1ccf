#pragma once

#include <string_view>

// The studio's own games, which the simulated networks advertise on their
// banners and cards in place of a paid campaign: a picture (a texture drawn by
// tools/make_ad_art.py), the game's title, a line about it and the button's
// word. Nothing of an ad unit (its id, its network) ever shows on screen; the
// ids stay in the log.
namespace ads {

struct HouseAd {
    std::string_view title;   // "Tow Truck Rescue"
    std::string_view line;    // one sentence
    std::string_view picture; // texture name, 16:9
    std::string_view action;  // the button's word: "Play", "Install"
};

inline constexpr std::string_view kStudioName = "Bluelight Games";

int houseAdCount();
// The house ad for any serial (wraps round the table; negative ones too).
const HouseAd& houseAd(int serial);
// The house ad a banner of this ad unit shows: the same one for the same unit.
const HouseAd& houseAdForUnit(std::string_view unitId);

} // namespace ads
