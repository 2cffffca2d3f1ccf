// Screen navigation: fresh copies of templates, the history, and requests
// across scene loads.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "screens/navigation_manager.h"
#include "unit/showroom/showroom_fixture.h"

namespace {

// Holds neither a screen nor a navigation manager, so whatever navigation is left after loading it
// came from the earlier scene.
constexpr const char* kBareScene = R"({"objects": [{"name": "Crate", "components": [{"type": "MeshRenderer"}]}]})";
// The launch screen differs from the GDPR one the first manager shows, so a copy that wrongly
// showed its own would leave MAP in the history.
constexpr const char* kSceneWithNavigation = R"({
  "objects": [{"name": "OtherNavigation", "components": [{"type": "NavigationManager", "launchScene": "MAP"}]}]
})";

class Navigation : public showroom::Game {
protected:
    void SetUp() override {
        start("Showroom");
        // The launch screen appears during the first frame, so the tests begin with one screen
        // shown and one history entry.
        frames(1);
        nav = NavigationManager::instance(*eng);
        ASSERT_NE(nav, nullptr);
    }
    // Returns a copy, so a result taken earlier does not change with later requests.
    std::vector<GameScene> history() const { return nav->navigationStack; }
    NavigationManager* nav = nullptr;
};

TEST_F(Navigation, FirstFrameShowsTheLaunchScreenAsACopyNamedLikeItsTemplate) {
    EXPECT_EQ(history(), std::vector<GameScene>{GameScene::GDPR});
    engine::GameObject* shown = nav->runningScene.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name(), "GDPR");
    EXPECT_EQ(shown->parent(), nullptr) << "screens are copied at the top level";
    EXPECT_TRUE(shown->activeInHierarchy());
    auto* canvas = shown->getComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->camera.get(), nullptr);
    EXPECT_EQ(canvas->camera->gameObject().tag(), "MainCamera");
}

TEST_F(Navigation, ShowingTheShownScreenBuildsAFreshCopy) {
    engine::GameObject* first = nav->runningScene.get();
    // Opening the screen may already have logged this line, so the test compares against the count
    // so far instead of expecting exactly one.
    const auto views = lines("UniversalAnalyticsX >> Screen: Main Menu");
    nav->ReplaceScene(GameScene::GDPR);
    engine::GameObject* second = nav->runningScene.get();
    EXPECT_NE(first, second);
    // The old copy may still be read here because destruction waits for the end of the frame;
    // after the next frame `first` must not be used.
    EXPECT_TRUE(first->destroyPending()) << "the old copy goes at the end of the frame";
    frames(1);
    EXPECT_EQ(eng->findPath("/GDPR"), second);
    EXPECT_EQ(lines("UniversalAnalyticsX >> Screen: Main Menu"), views + 1) << "the copy opens again";
    EXPECT_EQ(history(), (std::vector<GameScene>{GameScene::GDPR, GameScene::GDPR}));
}

TEST_F(Navigation, HistoryAfterReplaceWithClearHoldsOneEntry) {
    nav->ReplaceScene(GameScene::MAINMENU);
    nav->ReplaceScene(GameScene::SELECTION);
    // The launch screen counts too: GDPR, MAINMENU and SELECTION make three.
    EXPECT_EQ(history().size(), 3u);
    nav->ReplaceSceneWithClear(GameScene::MAINMENU);
    EXPECT_EQ(history(), std::vector<GameScene>{GameScene::MAINMENU});
    // Lets the replaced copies go before the roots are counted.
    frames(1);
    std::size_t screens = 0;
    for (auto& r : eng->roots())
        if (r->getComponent<engine::Canvas>() && !r->destroyPending()) ++screens;
    EXPECT_EQ(screens, 1u) << "one screen at a time";
    EXPECT_NE(eng->findPath("/MainView"), nullptr);
}

TEST_F(Navigation, AScreenGoneWithItsSceneIsReplacedWithoutError) {
    standIn("Bare", kBareScene);
    eng->loadScene("Bare");
    frames(1);
    // The screen was an ordinary object of the old scene and went with it; the reference then
    // reads as null instead of dangling.
    EXPECT_EQ(nav->runningScene.get(), nullptr);
    ASSERT_EQ(NavigationManager::instance(*eng), nav) << "the manager survives the load";
    // There is no old screen to destroy this time. The history still keeps the GDPR entry of the
    // vanished one and adds MAINMENU behind it.
    nav->ReplaceScene(GameScene::MAINMENU);
    frames(1);
    EXPECT_NE(eng->findPath("/MainView"), nullptr);
    EXPECT_EQ(history(), (std::vector<GameScene>{GameScene::GDPR, GameScene::MAINMENU}));
}

TEST_F(Navigation, ALaterCopyDestroysItselfAndRequestsReachTheFirst) {
    standIn("Second", kSceneWithNavigation);
    const auto awakes = lines("Awake Called");
    eng->loadScene("Second");
    frames(2);
    EXPECT_EQ(lines("Awake Called"), awakes + 1);
    EXPECT_EQ(eng->findPath("/OtherNavigation"), nullptr);
    EXPECT_EQ(NavigationManager::instance(*eng), nav);
    EXPECT_EQ(history(), std::vector<GameScene>{GameScene::GDPR}) << "the copy never showed its launch screen";
}

TEST_F(Navigation, AScreenWithoutATemplateKeepsTheShownOne) {
    engine::GameObject* shown = nav->runningScene.get();
    // 7 is a value without a template. The request must be refused before the shown screen is
    // destroyed or the history grows, or the player would be left with no screen.
    nav->ReplaceScene(static_cast<GameScene>(7));
    EXPECT_EQ(nav->runningScene.get(), shown);
    EXPECT_FALSE(shown->destroyPending());
    EXPECT_EQ(history().size(), 1u);
    EXPECT_EQ(linesWith("no screen template for ? (7)"), 1u);
}

TEST(NavigationInstance, NoneInAnyLoadedSceneIsNull) {
    engine::Engine eng;
    EXPECT_EQ(NavigationManager::instance(eng), nullptr);
}

} // namespace
