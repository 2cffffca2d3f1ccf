// The committed demo scene loads and its buttons work.

#include <gmock/gmock.h>

#include "game/demo/demo.h"
#include "platform/engine/animation.h"
#include "unit/scene/scene_fixture.h"

namespace scenetest {
namespace {

// Loads the demo scene from the source tree, found through an environment variable or else the
// current directory, validates it and then presses its buttons in a live engine.
std::filesystem::path sourceAssets() {
    const char* dir = std::getenv("CONVOY_SOURCE_DIR");
    return std::filesystem::path(dir ? dir : ".") / "assets";
}

TEST(DemoScene, LoadsAndItsButtonsCount) {
    // Both sets of types are registered before validation, since the scene's components are looked
    // up by type name.
    engine::registerBuiltinTypes();
    demo::registerDemoTypes();
    std::string error;
    ASSERT_TRUE(engine::validateSceneFile(sourceAssets() / "scenes" / "Demo.json", error)) << error;

    engine::Engine eng;
    engine::installSceneLoader(eng, sourceAssets());
    ASSERT_TRUE(eng.loadSceneNow("Demo", error)) << error;
    // One frame runs before the first reading, and it also starts the crate's default animation.
    eng.frame(1.0 / 60);
    auto* count = eng.findPath("/Canvas/Count")->getComponent<engine::Text>();
    EXPECT_EQ(count->text, "Presses: 0");
    auto* press = eng.findPath("/Canvas/PressButton")->getComponent<engine::Button>();
    auto* five = eng.findPath("/Canvas/AddFiveButton")->getComponent<engine::Button>();
    ASSERT_TRUE(press->canBePressed());
    press->press();
    five->press();
    // The two presses together take the count from 0 to 6.
    EXPECT_EQ(count->text, "Presses: 6");
    EXPECT_EQ(eng.findPath("/Crate")->getComponent<engine::Animator>()->lastPlayedState(), "Spin");
}

} // namespace
} // namespace scenetest
