// An Animator on a skinned mesh plays the clip of its state: the pose is
// evaluated headless in the Animation phase, cross-fades when the state
// changes, and moves the objects at the joints' paths with the joints.
// The figure is skinned.glb (see pose_test.cpp): its clip "Turn" swings the
// arm's tip from (0, 2, 0) to (1, 2, 0) with Root lifted 1 m at 0.5 s.

#include <gmock/gmock.h>

#include <cmath>

#include "platform/engine/animation.h"
#include "platform/engine/render.h"
#include "platform/mesh/mesh_asset.h"
#include "unit/mesh/fixtures.h"
#include "unit/scene/scene_fixture.h"

namespace meshtest {
namespace {

using engine::Vec3;

constexpr float kFrame = 1.0f / 60;
const float kHalf = std::sqrt(0.5f);

class AnimatorClips : public scenetest::SceneTest {
protected:
    AnimatorClips() {
        writeAsset("resources/meshes/test/figure.glb", fixtureBytes("skinned.glb"));
        load("Story", R"({"objects": [{"name": "Person", "components": [
            {"type": "MeshRenderer", "mesh": "test/figure"},
            {"type": "Animator", "states": [
                {"name": "Turn"},
                {"name": "Spin", "clip": "Turn", "loop": true},
                {"name": "Still", "clip": "Turn", "speed": 0, "duration": 5},
                {"name": "Wave", "duration": 0.5}]}],
            "children": [{"name": "Root", "children": [{"name": "Arm", "children": [
                {"name": "Gun", "position": [0, 1, 0]}]}]}]}]})");
        animator = at("/Person").getComponent<engine::Animator>();
        renderer = at("/Person").getComponent<engine::MeshRenderer>();
    }
    void run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5f); i < n; ++i) eng.frame(kFrame);
    }
    Vec3 tip() const {
        EXPECT_TRUE(renderer->pose);
        return renderer->pose ? mesh::skinnedPosition(*renderer->mesh, renderer->pose->skinning, 0) : Vec3{};
    }
    static void expectNear(const Vec3& got, const Vec3& want, const char* what) {
        EXPECT_LT((got - want).length(), 2e-3f) << what << ": got (" << got.x << ", " << got.y << ", " << got.z << ")";
    }
    engine::Animator* animator = nullptr;
    engine::MeshRenderer* renderer = nullptr;
};

TEST_F(AnimatorClips, AStatePlaysItsClipHeadlessAndWhatHangsFromAJointFollowsIt) {
    EXPECT_EQ(renderer->pose, nullptr); // the rest pose until a state plays
    animator->play("Turn");
    EXPECT_EQ(animator->clip(), "Turn");
    run(0.5f);
    expectNear(tip(), {kHalf, 2 + kHalf, 0}, "tip at 0.5 s");
    EXPECT_TRUE(animator->isPlaying());
    run(0.6f);
    expectNear(tip(), {1, 2, 0}, "tip at the end");
    // Without a duration of its own the state lasts as long as its clip, then holds the last pose.
    EXPECT_FALSE(animator->isPlaying());
    expectNear(at("/Person/Root/Arm/Gun").transform().position(), {1, 2, 0}, "the gun on the arm");
    expectNear(at("/Person/Root").transform().localPosition(), {0, 1, 0}, "Root lifted");
    const auto revision = renderer->pose->revision;
    run(0.5f);
    EXPECT_EQ(renderer->pose->revision, revision); // nothing left to evaluate
}

TEST_F(AnimatorClips, ALoopingStateWrapsItsClipAndAStateMayNameAnotherClip) {
    animator->play("Spin");
    run(1.25f);
    EXPECT_EQ(animator->lastPlayedState(), "Spin");
    EXPECT_EQ(animator->clip(), "Turn");
    const float a = 22.5f * engine::kDeg2Rad;
    expectNear(tip(), {std::sin(a), 1 + std::cos(a), 0}, "tip a quarter into the second loop");
    EXPECT_TRUE(animator->isPlaying());
}

TEST_F(AnimatorClips, ANewStateCrossFadesFromThePoseOnShow) {
    animator->play("Turn");
    run(1.1f);
    // "Still" holds the clip's first pose; the fade takes a fifth of a second.
    animator->play("Still");
    run(engine::kClipFade / 2);
    expectNear(tip(), {kHalf, 1.5f + kHalf, 0}, "half way through the fade");
    run(engine::kClipFade);
    expectNear(tip(), {0, 2, 0}, "faded to the first pose");
    // A state whose clip the mesh lacks holds the pose on show and says so.
    animator->play("Wave");
    run(0.1f);
    expectNear(tip(), {0, 2, 0}, "held");
    EXPECT_EQ(animator->clip(), "");
    bool warned = false;
    for (const auto& line : eng.log().lines()) warned = warned || line.text.find("no clip \"Wave\"") != std::string::npos;
    EXPECT_TRUE(warned);
}

} // namespace
} // namespace meshtest
