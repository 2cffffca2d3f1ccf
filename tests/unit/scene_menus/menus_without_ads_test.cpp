#include <gtest/gtest.h>

#include <string>

#include "unit/scene_menus/menu_harness.h"

namespace {

using menutest::MenuHarness;

// Each menu, with and without an ad manager, runs its first 4 s (past the
// interstitial request) without a warning or an error, and advertises only
// when a manager is there.
TEST(MenusAndAds, EveryMenuRunsCleanWithOrWithoutAnAdManager) {
    struct Case {
        const char* scene;
        bool ads;
        bool banner;
    };
    const Case cases[] = {
        {"MainMenu", true, true},      {"TruckSelection", true, false},      {"LevelSelection", true, false},
        {"MainMenuNoAds", false, false}, {"TruckSelectionNoAds", false, false}, {"LevelSelectionNoAds", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        MenuHarness h;
        if (c.ads) h.load(c.scene);
        else h.loadFixture(c.scene);
        h.run(2.95);
        EXPECT_EQ(h.count("showAdmobInter"), 0u);
        h.run(0.1);
        EXPECT_EQ(h.count("showAdmobInter"), c.ads ? 1u : 0u);
        h.run(1.0);
        EXPECT_EQ(h.count("Ads: banner loading at top"), c.banner ? 1u : 0u);
        if (!c.ads) {
            EXPECT_EQ(h.count("Ads:"), 0u);
        }
        EXPECT_EQ(h.lines(engine::LogLevel::Warning), std::vector<std::string>{});
    }
}

} // namespace
