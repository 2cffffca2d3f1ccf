/*
 * Runs the level selection scene through the harness and checks what the map shows, what it stores
 * and when it moves to another scene. Saved values go into the store before the scene loads, and
 * one frame then lets Start build the map from them. After that the tests call the map's click
 * methods directly, or press the back key, and run enough frames for slides or delays to play out.
 * Every test builds its own harness, so no saved progress or chosen level passes between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "scene_menus/level_selection_script.h"
#include "unit/scene_menus/menu_harness.h"

namespace {

using menutest::MenuHarness;

// The child must exist, since the result of the lookup is used without a check.
bool on(const engine::GameObject& button, const char* child) { return button.findChild(child)->activeSelf(); }

// What the map opens for a saved "LevelPlayed" (absent, ordinary values, one
// past the last button after the last mission, and values no mission writes).
TEST(LevelMap, UnlocksAndChoosesFromTheSavedProgress) {
    struct Case {
        std::optional<int> saved;
        int top;   // highest open level
        bool warn; // a value no mission writes
    };
    // Levels count from 0, so 9 is the last of the ten buttons. A saved 10 still opens only up to
    // 9 but is no cause for a warning, while 57 and -4 are pulled to 9 and 0 with one.
    const Case cases[] = {{std::nullopt, 0, false}, {0, 0, false}, {3, 3, false}, {9, 9, false},
                          {10, 9, false},          {57, 9, true},  {-4, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("LevelPlayed " + (c.saved ? std::to_string(*c.saved) : std::string("absent")));
        MenuHarness h;
        if (c.saved) h.store().setInt("LevelPlayed", *c.saved);
        h.load("LevelSelection");
        h.frame();
        auto& map = h.first<levelSelectionScript>();
        ASSERT_EQ(map.mapButtons.size(), 10u);
        EXPECT_EQ(map.totalUnlockedLevel, c.top);
        for (int k = 0; k < 10; ++k) {
            SCOPED_TRACE("button " + std::to_string(k));
            const engine::GameObject& b = *map.mapButtons[k];
            EXPECT_EQ(on(b, "Lock"), k > c.top);
            EXPECT_EQ(b.getComponent<engine::Button>()->enabled(), k <= c.top);
            EXPECT_EQ(on(b, "Glow"), k == c.top);
        }
        // The highest open level is also stored as the chosen one before any click.
        EXPECT_EQ(h.store().getInt("LevelSelected", -1), c.top);
        EXPECT_EQ(h.store().hasKey("LevelPlayed"), c.saved.has_value()) << "the saved progress is left alone";
        if (c.saved) {
            EXPECT_EQ(h.store().getInt("LevelPlayed"), *c.saved);
        }
        EXPECT_EQ(h.lines(engine::LogLevel::Warning).size(), c.warn ? 1u : 0u);
    }
}

// After every page step the four buttons j..j+3 stand on end-points 1..4 and
// the one that just left stands on end-point 0 (forward) or 5 (back).
TEST(LevelMap, PagingKeepsFourButtonsInTheWindow) {
    MenuHarness h;
    h.load("LevelSelection");
    h.frame();
    auto& map = h.first<levelSelectionScript>();
    ASSERT_EQ(map.positions.size(), 6u);
    auto standsOn = [&](int button, int position) {
        const engine::Vec3 b = map.mapButtons[button]->transform().position();
        const engine::Vec3 p = map.positions[position]->gameObject().transform().position();
        return std::hypot(b.x - p.x, b.y - p.y) < 1e-3f;
    };
    // With ten buttons and four places, j runs from 0 to 6; at 6 the window holds buttons 6 to 9.
    auto window = [&](int j) {
        for (int m = 0; m < 4; ++m) EXPECT_TRUE(standsOn(j + m, 1 + m)) << "button " << j + m << " at window " << j;
    };
    window(0);
    for (int k = 4; k < 10; ++k) EXPECT_TRUE(standsOn(k, 5)) << "button " << k << " waits off to the right";

    for (int j = 1; j <= 6; ++j) {
        map.onClickLeftButton();
        h.run(0.2);
        EXPECT_EQ(map.j, j);
        window(j);
        EXPECT_TRUE(standsOn(j - 1, 0));
    }
    map.onClickLeftButton(); // the window ends at 6: nothing moves
    h.run(0.2);
    EXPECT_EQ(map.j, 6);
    window(6);
    // Going from 6 back to 5 shows buttons 5 to 8, so button 9, which is j + 4, is the one that
    // leaves.
    for (int j = 5; j >= 0; --j) {
        map.onClickRightButton();
        h.run(0.2);
        EXPECT_EQ(map.j, j);
        window(j);
        EXPECT_TRUE(standsOn(j + 4, 5));
    }
}

TEST(LevelMap, PlayLoadsTheMissionTwoSecondsLater) {
    MenuHarness h;
    h.store().setInt("LevelPlayed", 2);
    h.load("LevelSelection");
    h.frame();
    auto& map = h.first<levelSelectionScript>();
    // The map starts with level 2 chosen from the saved progress, so the 1 in the log line shows
    // that the click replaced it.
    map.OnClickLevelButton(1);
    map.gameplayScene();
    EXPECT_EQ(h.count("which level is going to played1"), 1u);
    EXPECT_TRUE(map.Loading->activeInHierarchy());
    // 1.95 s is 117 frames, just short of the delay, so no switch may even be queued yet.
    h.run(1.95);
    EXPECT_EQ(h.eng().sceneName(), "LevelSelection");
    EXPECT_FALSE(h.eng().sceneSwitchPending());
}

TEST(LevelMap, BackKeyOpensTheTitle) {
    MenuHarness h;
    h.load("LevelSelection");
    h.frame();
    h.eng().input().pressBack();
    h.frame();
    EXPECT_EQ(h.eng().sceneName(), "MainMenu");
    EXPECT_FALSE(h.eng().app().quitRequested());
}

} // namespace
