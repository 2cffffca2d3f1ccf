// The game's systems within each frame phase, in the order they run.

#include <gmock/gmock.h>

#include "game/game.h"
#include "platform/engine/engine.h"

namespace gameplaytest {
namespace {

using engine::FramePhase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ElementsAre compares number and order as well as names, so adding, removing or moving a system
// in a listed phase fails here until the list is updated.
TEST(FrameSystems, EachPhaseRunsTheGameSystemsInTheirWrittenOrder) {
    engine::Engine e;
    // The result is held in a local so that it outlives every expectation below.
    const auto systems = game::installSystems(e);
    EXPECT_THAT(e.phaseHooks(FramePhase::Input), ElementsAre("ad networks", "downloads", "saved volumes"));
    EXPECT_THAT(e.phaseHooks(FramePhase::AfterStart), IsEmpty());
    EXPECT_THAT(e.phaseHooks(FramePhase::Tweens), ElementsAre("tweens"));
    EXPECT_THAT(e.phaseHooks(FramePhase::Animation), ElementsAre("animation"));
    EXPECT_THAT(e.phaseHooks(FramePhase::Present), IsEmpty());
    EXPECT_THAT(e.phaseHooks(FramePhase::EndOfFrame), ElementsAre("saving notice"));
}

} // namespace
} // namespace gameplaytest
