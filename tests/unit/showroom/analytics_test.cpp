// The analytics front: one log line per report, and only with its flag set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "platform/engine/engine.h"
#include "services/constants.h"
#include "services/universal_analytics.h"

namespace {

// Gives each test a fresh engine, so there is no front and no log line until the test makes one.
// Expected lines are compared as a complete list, which also catches extra lines and a wrong
// order.
class Analytics : public ::testing::Test {
protected:
    Analytics() { game::registerTypes(); }

    UniversalAnalytics* spawn(bool flag, const std::string& name = "Analytics") {
        // Built off-world so the flag is in place before it wakes, as a scene file sets it.
        auto obj = std::make_shared<engine::GameObject>(name);
        auto* front = obj->addComponent<UniversalAnalytics>();
        front->showDebugLogs = flag;
        // Adopting wakes the component at once, before any frame: a second front is already marked
        // for destruction when spawn returns.
        eng.adopt(obj);
        return front;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& l : eng.log().lines()) out.push_back(l.text);
        return out;
    }
    engine::Engine eng;
};

TEST_F(Analytics, ReportsAreExactLines) {
    spawn(true);
    eng.frame(1.0 / 60);
    // Removes the lines logged by waking and starting, leaving only the reports to compare.
    eng.log().clear();
    UniversalAnalytics::LogScreenView(eng, "Map View");
    // The value, 5 here, does not appear in the line. Empty texts, as in the next call, are not
    // rejected and still give a line with its labels.
    UniversalAnalytics::LogEvent(eng, Constants::GA_CATEGORY_TYPE_ENGAGEMENT, Constants::GA_ACTION_TYPE_BUTTON, "Play", 5);
    UniversalAnalytics::LogEvent(eng, "", "", "", 0);
    const std::vector<std::string> want = {
        "UniversalAnalyticsX >> Screen: Map View",
        "UniversalAnalyticsX >> Category: Engagement | Action: Button | Label: Play",
        "UniversalAnalyticsX >> Category:  | Action:  | Label: ",
    };
    EXPECT_EQ(texts(), want);
}

TEST_F(Analytics, LifecycleLinesFollowTheFlag) {
    UniversalAnalytics* front = spawn(true);
    eng.frame(1.0 / 60);
    // Deactivating logs OnDisable directly; no further frame is run before the comparison.
    front->gameObject().setActive(false);
    const std::vector<std::string> want = {
        "UniversalAnalyticsX >> Awake Called", "UniversalAnalyticsX >> OnEnable Called",
        "UniversalAnalyticsX >> Start Called", "UniversalAnalyticsX >> OnDisable Called"};
    EXPECT_EQ(texts(), want);
}

TEST_F(Analytics, NothingAtAllWithoutTheFlag) {
    UniversalAnalytics* front = spawn(false);
    eng.frame(1.0 / 60);
    UniversalAnalytics::LogScreenView(eng, "Loading View");
    UniversalAnalytics::LogEvent(eng, "Game_Play", "Share", "x", 1);
    // The flag is checked inside LogDebug as well, so a direct call cannot get round it.
    front->LogDebug("anything");
    front->gameObject().setActive(false);
    EXPECT_TRUE(eng.log().lines().empty());
}

TEST_F(Analytics, ALaterCopyTellsItsAwakeAndGoes) {
    UniversalAnalytics* first = spawn(false);
    eng.frame(1.0 / 60);
    UniversalAnalytics* copy = spawn(true, "Copy");
    // The copy is only marked here; the next frame removes it. That is why OnDisable appears below
    // but no Start.
    EXPECT_TRUE(copy->gameObject().destroyPending());
    eng.frame(1.0 / 60);
    EXPECT_EQ(UniversalAnalytics::instance(eng), first);
    UniversalAnalytics::LogScreenView(eng, "Map View"); // the first front has no flag: nothing
    // The first front is silent, so all of these lines come from the copy, whose own flag is set.
    const std::vector<std::string> want = {"UniversalAnalyticsX >> Awake Called",
                                           "UniversalAnalyticsX >> OnEnable Called",
                                           "UniversalAnalyticsX >> OnDisable Called"};
    EXPECT_EQ(texts(), want);
}

TEST_F(Analytics, WithoutAFrontReportsAreDroppedWithAWarning) {
    EXPECT_EQ(UniversalAnalytics::instance(eng), nullptr);
    // Looking up the front does not create one, unlike AdsSDKManager::Instance, so the report is
    // lost and the single warning is its only trace.
    UniversalAnalytics::LogScreenView(eng, "Map View");
    ASSERT_EQ(eng.log().lines().size(), 1u);
    EXPECT_EQ(eng.log().lines()[0].level, engine::LogLevel::Warning);
}

TEST(AnalyticsConstants, CategoryAndActionNames) {
    // These texts end up in the report lines, so changing a constant changes what is logged.
    EXPECT_EQ(Constants::GA_CATEGORY_TYPE_GAMEPLAY, "Game_Play");
    EXPECT_EQ(Constants::GA_CATEGORY_TYPE_CROSSPROMO, "Cross Promotion");
    EXPECT_EQ(Constants::GA_CATEGORY_TYPE_CPX, "CrossPromoX");
    EXPECT_EQ(Constants::GA_ACTION_TYPE_AD_SHOWCALL, "Ad Show Call");
}

} // namespace
