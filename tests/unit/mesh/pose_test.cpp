// The headless pose of skinned.glb: Root at the origin, Arm 1 m above it; a
// vertex 2 m up hangs from Arm, one at 0.5 m from Root. The clip "Turn"
// turns Arm 90 degrees about glTF +z over 1 s (linear) and lifts Root 1 m
// at 0.5 s (step). glTF's +z turn, seen in the engine's mirrored x, swings
// the arm's tip towards engine +x.

#include <gmock/gmock.h>

#include <cmath>

#include "platform/mesh/mesh_asset.h"
#include "unit/mesh/fixtures.h"

namespace meshtest {
namespace {

using engine::Vec3;

constexpr float kEps = 1e-4f;
const float kHalf = std::sqrt(0.5f);

void expectNear(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_LT((got - want).length(), kEps) << what << ": got (" << got.x << ", " << got.y << ", " << got.z
                                           << "), want (" << want.x << ", " << want.y << ", " << want.z << ")";
}

class SkinnedPose : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        asset = loadFixture("skinned.glb", "", error);
        ASSERT_NE(asset, nullptr) << error;
        ASSERT_TRUE(asset->skinned());
        clip = asset->clip("Turn");
        ASSERT_NE(clip, nullptr);
    }
    // Where the arm's tip (vertex 0) and the low vertex (1) are with the clip at `t`.
    std::vector<Vec3> at(float t) const {
        mesh::Pose pose = mesh::restPose(*asset->skeleton);
        mesh::sampleClip(*clip, t, pose);
        return skin(pose);
    }
    std::vector<Vec3> skin(const mesh::Pose& pose) const {
        const auto m = mesh::skinningMatrices(*asset->skeleton, pose);
        return {mesh::skinnedPosition(*asset, m, 0), mesh::skinnedPosition(*asset, m, 1)};
    }
    std::shared_ptr<const mesh::MeshAsset> asset;
    const mesh::Clip* clip = nullptr;
};

TEST_F(SkinnedPose, TheSkeletonKeepsTheFilesJointsWithPathsParentsFirst) {
    const mesh::Skeleton& s = *asset->skeleton;
    ASSERT_EQ(s.joints.size(), 2u);
    EXPECT_EQ(s.joints[0].path, "Root");
    EXPECT_EQ(s.joints[1].path, "Root/Arm");
    EXPECT_EQ(s.joints[1].parent, 0);
    EXPECT_EQ(s.find("Arm"), 1);
    EXPECT_EQ(s.find("Root/Arm"), 1);
    EXPECT_FLOAT_EQ(clip->duration, 1);
    // The rest pose is the bind pose: vertices stay where the file has them.
    const auto rest = skin(mesh::restPose(s));
    expectNear(rest[0], {0, 2, 0}, "tip at rest");
    expectNear(rest[1], {0, 0.5f, 0}, "low vertex at rest");
    ASSERT_EQ(s.restSkinning.size(), 2u);
    expectNear(mesh::skinnedPosition(*asset, s.restSkinning, 0), {0, 2, 0}, "tip by the rest matrices");
}

TEST_F(SkinnedPose, AJointTurnedNinetyDegreesMovesItsVerticesWhereExpected) {
    // At 1 s: the arm lies flat, its tip 1 m out from the elbow at (0, 1, 0); Root has been lifted 1 m.
    auto p = at(1);
    expectNear(p[0], {1, 2, 0}, "tip at 1 s");
    expectNear(p[1], {0, 1.5f, 0}, "low vertex at 1 s");
    // Halfway (linear): 45 degrees, and the step key has just been reached.
    p = at(0.5f);
    expectNear(p[0], {kHalf, 2 + kHalf, 0}, "tip at 0.5 s");
    // Just before the step key the lift has not happened; the turn has.
    p = at(0.25f);
    expectNear(p[1], {0, 0.5f, 0}, "low vertex at 0.25 s");
    const float a = 22.5f * engine::kDeg2Rad;
    expectNear(p[0], {std::sin(a), 1 + std::cos(a), 0}, "tip at 0.25 s");
    // Times past the end hold the last keys.
    expectNear(at(7)[0], {1, 2, 0}, "tip past the end");
}

TEST_F(SkinnedPose, BlendingTwoPosesMixesTheirJoints) {
    mesh::Pose rest = mesh::restPose(*asset->skeleton), turned = rest;
    mesh::sampleClip(*clip, 1, turned);
    // Half way between rest and the end: the arm at 45 degrees, Root lifted half a metre.
    const auto p = skin(mesh::blend(rest, turned, 0.5f));
    expectNear(p[0], {kHalf, 1.5f + kHalf, 0}, "tip blended");
    expectNear(p[1], {0, 1, 0}, "low vertex blended");
    expectNear(skin(mesh::blend(rest, turned, 0))[0], {0, 2, 0}, "all rest");
    expectNear(skin(mesh::blend(rest, turned, 1))[0], {1, 2, 0}, "all turned");
}

} // namespace
} // namespace meshtest
