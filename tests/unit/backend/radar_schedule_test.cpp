// When the radar's ground is drawn: the shown map always holds the whole
// disc, a new one is drawn a band a frame, and only what leaves nothing
// usable on screen draws a whole map at once.

#include <cmath>

#include <gtest/gtest.h>

#include "platform/backend/radar_schedule.h"

namespace {

using backend::RadarMapRequest;
using backend::RadarMapSchedule;
using engine::Vec3;

constexpr int kBands = RadarMapSchedule::kBands;

RadarMapRequest at(Vec3 p, std::uint64_t frame) {
    RadarMapRequest r;
    r.player = p;
    r.range = 100;
    r.discPixels = 190;
    r.frame = frame;
    r.scene = 1;
    return r;
}

bool holdsDisc(const RadarMapSchedule& s, const RadarMapRequest& r) {
    const auto& m = s.map(s.front());
    return m.valid && std::max(std::fabs(r.player.x - m.centre.x), std::fabs(r.player.z - m.centre.z)) + r.range <=
                          m.halfSide + 1e-3f;
}

TEST(RadarSchedule, DrivingAroundDrawsOneBandAFrameAndTheShownMapAlwaysHoldsTheDisc) {
    RadarMapSchedule s;
    auto w = s.plan(at({0, 0, 0}, 1));
    EXPECT_EQ(w.firstBand, 0); // the first map at once
    EXPECT_EQ(w.lastBand, kBands);
    EXPECT_TRUE(w.clear);
    EXPECT_EQ(w.target, s.front());
    EXPECT_EQ(RadarMapSchedule::pixelsFor(190) % kBands, 0);
    EXPECT_GE(RadarMapSchedule::pixelsFor(190), 190 * 2);

    // A loop at 40 m/s (0.67 m a frame at 60 frames a second) and a
    // straight at 120 m/s, turning every few hundred metres.
    int wholeMaps = 0, bands = 0, swaps = 0, startedAt = -1;
    Vec3 p{0, 0, 0};
    for (std::uint64_t f = 2; f < 6000; ++f) {
        const float speed = f < 3000 ? 0.67f : 2.0f;
        const float a = static_cast<float>(f / 400) * 1.9f;
        p = p + Vec3{std::sin(a) * speed, 0, std::cos(a) * speed};
        const RadarMapRequest r = at(p, f);
        w = s.plan(r);
        ASSERT_TRUE(holdsDisc(s, r)) << "frame " << f;
        if (!w.any()) continue;
        if (w.lastBand - w.firstBand == kBands) {
            ++wholeMaps;
            continue;
        }
        ASSERT_EQ(w.lastBand - w.firstBand, 1) << "frame " << f;
        ASSERT_NE(w.target, w.swap ? 1 - s.front() : s.front()) << "drawn beside the one shown";
        EXPECT_EQ(w.clear, w.firstBand == 0);
        if (w.firstBand == 0) startedAt = static_cast<int>(f);
        EXPECT_EQ(static_cast<int>(f) - startedAt, w.firstBand); // bands in order, a frame each
        ++bands;
        if (w.swap) {
            ++swaps;
            EXPECT_EQ(w.firstBand, kBands - 1);
        }
    }
    EXPECT_EQ(wholeMaps, 0);
    EXPECT_EQ(bands, swaps * kBands);
    // A new map once the player is half way from the centre to where the
    // disc would leave it (50 m here): 8 km of driving, some of it back
    // and forth, takes fewer than one per 50 m, and more than refreshes alone.
    EXPECT_GT(swaps, 6000 / static_cast<int>(RadarMapSchedule::kRefreshFrames));
    EXPECT_LT(swaps, 8000 / 50);
}

TEST(RadarSchedule, StandingStillRefreshesEveryFewSecondsOnly) {
    RadarMapSchedule s;
    s.plan(at({5, 0, 5}, 10));
    std::uint64_t firstBand = 0;
    for (std::uint64_t f = 11; f < 10 + 2 * RadarMapSchedule::kRefreshFrames; ++f) {
        const auto w = s.plan(at({5, 0, 5}, f));
        if (w.any() && firstBand == 0) firstBand = f;
    }
    EXPECT_EQ(firstBand, 10 + RadarMapSchedule::kRefreshFrames);
}

TEST(RadarSchedule, WhatLeavesNothingUsableDrawsAWholeMapAtOnce) {
    struct Case {
        const char* what;
        void (*change)(RadarMapRequest&);
    };
    const Case cases[] = {
        {"a jump across the level", [](RadarMapRequest& r) { r.player = r.player + Vec3{150, 0, 0}; }},
        {"another level", [](RadarMapRequest& r) { r.scene = 2; }},
        {"another range", [](RadarMapRequest& r) { r.range = 60; }},
        {"a larger disc", [](RadarMapRequest& r) { r.discPixels = 300; }},
        {"a game restarted", [](RadarMapRequest& r) { r.frame = 3; }},
    };
    for (const Case& c : cases) {
        RadarMapSchedule s;
        s.plan(at({0, 0, 0}, 100));
        s.plan(at({0, 0, 0}, 100 + RadarMapSchedule::kRefreshFrames)); // a band of the next map under way
        RadarMapRequest r = at({0, 0, 0}, 101 + RadarMapSchedule::kRefreshFrames);
        c.change(r);
        const auto w = s.plan(r);
        EXPECT_EQ(w.lastBand - w.firstBand, kBands) << c.what;
        EXPECT_EQ(w.target, s.front()) << c.what;
        EXPECT_TRUE(holdsDisc(s, r)) << c.what;
        EXPECT_EQ(s.map(s.front()).pixels, RadarMapSchedule::pixelsFor(r.discPixels)) << c.what;
        // and the map half drawn is dropped: the next frame draws nothing.
        r.frame += 1;
        EXPECT_FALSE(s.plan(r).any()) << c.what;
    }
}

} // namespace
