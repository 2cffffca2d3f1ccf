// What the window draws for the simulated networks' banners and cards: a
// house ad of the studio (a picture that exists among the game's textures, a
// title, a line, a button), never the ad unit's id, which stays in the log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/ads/house_ads.h"
#include "platform/ads/simulated_ads.h"
#include "platform/backend/adapters.h"

namespace {

std::filesystem::path texturesDir() {
    const char* root = std::getenv("CONVOY_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "assets" / "resources" / "textures";
}

void expectHouseAd(const backend::AdCreative& a, const std::string& unitId) {
    EXPECT_FALSE(a.title.empty());
    EXPECT_FALSE(a.line.empty());
    EXPECT_FALSE(a.action.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(texturesDir() / (a.picture + ".png"))) << a.picture;
    for (const std::string* text : {&a.title, &a.line, &a.action, &a.studio}) {
        if (!unitId.empty()) {
            EXPECT_EQ(text->find(unitId), std::string::npos) << *text;
        }
        EXPECT_EQ(text->find("Test"), std::string::npos) << *text;
    }
}

TEST(AdView, BannersAndCardsShowHouseAdsNotUnitIds) {
    const char* units[] = {"ca-app-pub-3940256099942544/6300978111", "convoy-test-unit/banner-0001", "rewardedVideo", ""};
    std::set<std::string> cardTitles;
    for (const char* unit : units) {
        ads::AdDisplay d;
        d.bannerShowing = true;
        d.bannerUnitId = unit;
        d.banners.push_back({ads::BannerPosition::Top, unit});
        d.interstitialShowing = true;
        d.interstitialUnitId = unit;
        for (int serial = 0; serial < ads::houseAdCount(); ++serial) {
            d.cardCreative = serial;
            const backend::AdView v = backend::adViewOf(d);
            SCOPED_TRACE(std::string(unit) + " #" + std::to_string(serial));
            expectHouseAd(v.bannerAd, unit);
            expectHouseAd(v.cardAd, unit);
            if (*unit) {
                EXPECT_EQ(v.cardTitle.find(unit), std::string::npos);
            }
            cardTitles.insert(v.cardAd.title);
        }
        // A unit's banner keeps its ad from frame to frame.
        EXPECT_EQ(backend::adViewOf(d).bannerAd.title, backend::adViewOf(d).bannerAd.title);
    }
    // Successive cards go round every house ad.
    EXPECT_EQ(cardTitles.size(), static_cast<std::size_t>(ads::houseAdCount()));
}

TEST(AdView, EachCardShownTakesTheNextHouseAd) {
    ads::SimulationSettings settings;
    ads::SimulatedAds sim(settings);
    std::set<int> seen;
    for (int k = 0; k < 2 * ads::houseAdCount(); ++k) {
        auto inter = sim.unitNetwork().createInterstitial("unit-" + std::to_string(k));
        inter->loadAd({});
        sim.update(10);
        ASSERT_TRUE(inter->isLoaded());
        inter->show();
        sim.update(0.1);
        const ads::AdDisplay d = sim.display();
        ASSERT_TRUE(d.interstitialShowing);
        EXPECT_EQ(d.cardCreative, k);
        seen.insert(d.cardCreative % ads::houseAdCount());
        sim.closeInterstitial();
        sim.update(0.1);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(ads::houseAdCount()));
}

} // namespace
