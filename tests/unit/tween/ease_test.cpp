/*
 * Checks the easing curves as plain functions from run time to progress, and the lookup of curves
 * and loop modes by name. One test walks the whole enum for the properties shared by all curves,
 * another samples single curves at points with known values, and the last covers the accepted
 * spellings. No engine or frame is involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/tween/ease.h"

namespace {

using tween::Ease;

TEST(Easing, EveryCurveStartsAtZeroEndsAtOneAndHasItsName) {
    // Relies on the enum values running from 0 to kEaseCount - 1 without gaps.
    for (int i = 0; i < tween::kEaseCount; ++i) {
        const auto e = static_cast<Ease>(i);
        SCOPED_TRACE(tween::easeName(e));
        // The ends are compared exactly because a plain exponential misses them: 2^-10 at time 0
        // is about 0.001, not 0.
        EXPECT_EQ(tween::evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(tween::evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(tween::evaluate(e, -3.0f), 0.0f);
        EXPECT_EQ(tween::evaluate(e, 7.0f), 1.0f);
        // NaN fails every ordered comparison, so a clamp written with < and > alone would let it
        // through.
        EXPECT_EQ(tween::evaluate(e, NAN), 0.0f);
        // No jump at either end of the run.
        EXPECT_NEAR(tween::evaluate(e, 1e-4f), 0.0f, 0.02f);
        EXPECT_NEAR(tween::evaluate(e, 1.0f - 1e-4f), 1.0f, 0.02f);
        EXPECT_EQ(tween::easeFromName(tween::easeName(e)), e);
    }
}

TEST(Easing, CurvesHaveTheirShapes) {
    // Values follow from the formulas: EaseInOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125,
    // EaseOutExpo at 0.5 is 1 - 2^-5 = 0.96875, and EaseInBounce is EaseOutBounce mirrored, so its
    // touch point gives 1 - 1 = 0.
    struct Case {
        Ease e;
        float t, want;
    };
    for (const Case& c : {
             Case{Ease::Linear, 0.3f, 0.3f},
             Case{Ease::EaseInQuad, 0.5f, 0.25f},
             Case{Ease::EaseOutQuad, 0.5f, 0.75f},
             Case{Ease::EaseInOutQuad, 0.25f, 0.125f},
             Case{Ease::EaseInCubic, 0.5f, 0.125f},
             Case{Ease::EaseOutQuart, 0.5f, 0.9375f},
             Case{Ease::EaseInQuint, 0.5f, 0.03125f},
             Case{Ease::EaseInOutSine, 0.5f, 0.5f},
             Case{Ease::EaseOutSine, 1.0f / 3.0f, 0.5f},
             Case{Ease::EaseOutExpo, 0.5f, 0.96875f},
             Case{Ease::EaseInExpo, 0.5f, 0.03125f},
             Case{Ease::EaseInOutExpo, 0.5f, 0.5f},
             Case{Ease::EaseOutCirc, 0.5f, std::sqrt(0.75f)},
             Case{Ease::EaseOutBounce, 1.0f / 2.75f, 1.0f}, // the first landing
             Case{Ease::EaseInBounce, 1.0f - 1.0f / 2.75f, 0.0f},
             Case{Ease::EaseInOutBounce, 0.5f, 0.5f},
             Case{Ease::EaseInOutElastic, 0.5f, 0.5f},
         }) {
        SCOPED_TRACE(tween::easeName(c.e));
        EXPECT_NEAR(tween::evaluate(c.e, c.t), c.want, 1e-5f);
    }
    // Back dips below 0 before it goes; elastic and spring overshoot 1.
    EXPECT_LT(tween::evaluate(Ease::EaseInBack, 0.3f), 0.0f);
    EXPECT_GT(tween::evaluate(Ease::EaseOutBack, 0.7f), 1.0f);
    EXPECT_GT(tween::evaluate(Ease::EaseOutElastic, 0.1f), 1.0f);
    EXPECT_GT(tween::evaluate(Ease::Spring, 0.2f), 1.0f);
}

TEST(Easing, NamesAsTheGameWritesThem) {
    EXPECT_EQ(tween::easeFromName("easeOutExpo"), Ease::EaseOutExpo);
    EXPECT_EQ(tween::easeFromName("easeInOutBounce"), Ease::EaseInOutBounce);
    EXPECT_EQ(tween::easeFromName("linear"), Ease::Linear);
    EXPECT_EQ(tween::easeFromName("EASEINCUBIC"), Ease::EaseInCubic);
    EXPECT_EQ(tween::easeFromName("spring"), Ease::Spring);
    // A shortened name is no match, although upper and lower case are treated alike.
    EXPECT_EQ(tween::easeFromName("easeOutExp"), std::nullopt);
    EXPECT_EQ(tween::easeFromName(""), std::nullopt);
    EXPECT_EQ(tween::loopFromName("pingPong"), tween::LoopMode::PingPong);
    EXPECT_EQ(tween::loopFromName("loop"), tween::LoopMode::Loop);
    EXPECT_EQ(tween::loopFromName("none"), tween::LoopMode::None);
    EXPECT_EQ(tween::loopFromName("bounce"), std::nullopt);
}

} // namespace
