// The screen tiles each local light may shine on: never a tile (or an
// object) it reaches left unmarked, and far fewer than the whole picture for
// lights that are off to one side, behind the eye or pointing away.

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "platform/backend/light_tiles.h"
#include "platform/backend/scene_collect.h"

namespace {

using backend::LightTiles;
using backend::LocalLight;
using backend::Mat4;
using engine::Vec3;

struct View {
    Mat4 view, projection, viewProjection;
};

// An eye 5 m up looking along +z and a little down, 60 degrees high, 16:9.
View eyeView() {
    View v;
    v.view = Mat4::view({0, 5, 0}, engine::Quat::lookRotation(Vec3{0, -0.2f, 1}.normalized(), {0, 1, 0}));
    v.projection = Mat4::perspective(60, 16.0f / 9.0f, 0.3f, 500);
    v.viewProjection = v.projection * v.view;
    return v;
}

LocalLight lamp(Vec3 at, float range) {
    LocalLight l;
    l.position = at;
    l.range = range;
    return l;
}

LocalLight spot(Vec3 at, Vec3 dir, float range, float halfAngleDeg) {
    LocalLight l = lamp(at, range);
    l.spot = true;
    l.direction = dir.normalized();
    l.cosHalfAngle = std::cos(halfAngleDeg * engine::kDeg2Rad);
    return l;
}

int marked(const LightTiles& t, int light) {
    int n = 0;
    for (int c = 0; c < LightTiles::kColumns; ++c)
        for (int r = 0; r < LightTiles::kRows; ++r) n += (t.at(c, r) >> light) & 1;
    return n;
}

// Whether a light reaches a point, as the picture lights it.
bool lit(const LocalLight& l, Vec3 p) {
    const Vec3 d = p - l.position;
    const float dist = d.length();
    if (dist >= l.range) return false;
    return !l.spot || dist < 1e-4f || engine::dot(d, l.direction) / dist > l.cosHalfAngle;
}

TEST(LightTiles, EveryPixelALightReachesIsOnAMarkedTile) {
    const View v = eyeView();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int round = 0; round < 40; ++round) {
        // Lamps and spots all around the eye, some containing it, some behind it.
        std::vector<LocalLight> lights;
        for (int i = 0; i < 8; ++i) {
            const Vec3 at{u(rng) * 40, 2 + u(rng) * 4, u(rng) * 50 + 15};
            const float range = 6 + (u(rng) + 1) * 20;
            lights.push_back(i % 2 ? lamp(at, range)
                                   : spot(at, {u(rng), u(rng) * 0.5f - 0.2f, u(rng)}, range, 15 + (u(rng) + 1) * 35));
        }
        LightTiles tiles;
        tiles.fill(lights, v.view, v.projection);
        for (int k = 0; k < 4000; ++k) {
            const Vec3 p{u(rng) * 60, u(rng) * 8 + 4, u(rng) * 70 + 20};
            const Mat4& m = v.viewProjection;
            const Vec3 clip = m.transformPoint(p);
            const float w = m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3);
            if (w < 0.3f) continue; // nearer than the near plane
            const Vec3 ndc = clip * (1 / w);
            if (std::fabs(ndc.x) >= 1 || std::fabs(ndc.y) >= 1) continue; // not in the picture
            const int col = static_cast<int>((ndc.x * 0.5f + 0.5f) * LightTiles::kColumns);
            const int row = static_cast<int>((ndc.y * 0.5f + 0.5f) * LightTiles::kRows);
            for (int i = 0; i < 8; ++i) {
                if (!lit(lights[i], p)) continue;
                ASSERT_TRUE((tiles.at(col, row) >> i) & 1) << "round " << round << " light " << i;
                // Nor is an object the point lies on left without it.
                ASSERT_TRUE((tiles.meeting(p, 0.5f) >> i) & 1) << "round " << round << " light " << i;
            }
        }
    }
}

TEST(LightTiles, LightsMarkOnlyWhereTheyCanShow) {
    const View v = eyeView();
    const int all = LightTiles::kColumns * LightTiles::kRows;
    struct Case {
        const char* what;
        LocalLight light;
        int least, most; // tiles marked
    } cases[] = {
        {"a lamp holding the eye", lamp({1, 6, 2}, 20), all, all},
        {"a lamp far ahead", lamp({0, 6, 80}, 8), 1, all / 8},
        {"a lamp off to the right", lamp({30, 6, 20}, 10), 1, all / 3},
        {"a lamp behind the eye, out of reach of the picture", lamp({0, 6, -20}, 15), 0, 0},
        {"a headlight ahead, looking on", spot({0, 1, 6}, {0, -0.1f, 1}, 50, 30), all / 8, all * 2 / 3},
        {"a headlight looking back at the eye's feet", spot({0, 1, 6}, {0, 0, -1}, 8, 30), 1, all / 2},
    };
    for (const Case& c : cases) {
        LightTiles tiles;
        tiles.fill({c.light}, v.view, v.projection);
        const int n = marked(tiles, 0);
        EXPECT_GE(n, c.least) << c.what;
        EXPECT_LE(n, c.most) << c.what;
    }
}

} // namespace
