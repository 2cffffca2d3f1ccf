// Primitive shapes (sizes, faces turned outwards), mipmap levels, text markup.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/backend/meshes.h"
#include "platform/backend/mipmaps.h"
#include "platform/backend/text_markup.h"

namespace {

using engine::MeshShape;
using engine::Vec3;

TEST(Meshes, EveryShapeHasItsSizeAndFacesOutwards) {
    struct Case {
        MeshShape shape;
        Vec3 lo, hi;
        // True where the shape encloses a volume. Plane and Quad are flat sheets through the
        // origin, so they have no inside to face away from.
        bool closed;
    };
    const Case cases[] = {
        {MeshShape::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {MeshShape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {MeshShape::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {MeshShape::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {MeshShape::Plane, {-5, 0, -5}, {5, 0, 5}, false},
        {MeshShape::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
        {MeshShape::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    };
    for (const auto& c : cases)
    for (const auto detail : {backend::MeshDetail::Fine, backend::MeshDetail::Coarse}) {
        SCOPED_TRACE(::testing::Message() << "shape " << static_cast<int>(c.shape) << " detail "
                                          << static_cast<int>(detail));
        const auto m = backend::buildMesh(c.shape, detail);
        if (detail == backend::MeshDetail::Coarse) {
            // Round shapes lose at least half their triangles; the others are the same.
            const auto fine = backend::buildMesh(c.shape);
            // Each triangle takes three indices, so comparing index counts compares triangle
            // counts.
            if (backend::hasCoarseDetail(c.shape)) EXPECT_LE(m.indices.size() * 2, fine.indices.size());
            else EXPECT_EQ(m.indices.size(), fine.indices.size());
        }
        ASSERT_FALSE(m.indices.empty());
        // The loop below reads indices three at a time, so a leftover one or two would make it
        // read past the end.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        EXPECT_NEAR(m.boundsMin.x, c.lo.x, 1e-3f);
        EXPECT_NEAR(m.boundsMin.y, c.lo.y, 1e-3f);
        EXPECT_NEAR(m.boundsMax.y, c.hi.y, 1e-3f);
        EXPECT_NEAR(m.boundsMax.z, c.hi.z, 1e-3f);
        int inward = 0, degenerate = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const auto& a = m.vertices[m.indices[i]];
            const auto& b = m.vertices[m.indices[i + 1]];
            const auto& d = m.vertices[m.indices[i + 2]];
            const Vec3 pa{a.px, a.py, a.pz}, pb{b.px, b.py, b.pz}, pd{d.px, d.py, d.pz};
            // The cross product of two edges stands at right angles to the triangle, on the side
            // set by the order of its corners, and its length is twice the area. A length near
            // zero means the corners coincide or lie in a line, so there is no direction to test
            // and the triangle is only counted.
            const Vec3 n = engine::cross(pb - pa, pd - pa);
            if (n.length() < 1e-7f) {
                ++degenerate;
                continue;
            }
            // The winding agrees with the stored normal...
            const Vec3 stored = Vec3{a.nx + b.nx + d.nx, a.ny + b.ny + d.ny, a.nz + b.nz + d.nz};
            // Only the sign is tested, so the sum of the three corner normals serves as well as
            // their average.
            EXPECT_GT(engine::dot(n, stored), 0) << "triangle " << i / 3;
            // ...and on closed shapes points away from the middle.
            if (c.closed && engine::dot(n, (pa + pb + pd) / 3) < 0) ++inward;
        }
        // The closed shapes are convex and centred on the origin, so the way from the origin to a
        // triangle's middle is outwards. On the cube's +z face the middle has z = 0.5, and a
        // normal along +z gives a positive product.
        EXPECT_EQ(inward, 0);
        EXPECT_EQ(degenerate, 0);
        for (const auto& v : m.vertices) EXPECT_NEAR(Vec3(v.nx, v.ny, v.nz).length(), 1, 1e-3f);
    }
}

TEST(Mipmaps, EachLevelAveragesThePixelsItCoversDownToOnePixel) {
    // 3 x 1: red, green, blue. Halved: one pixel of all three (an odd side's
    // last pixel takes the leftover column).
    const std::vector<std::uint8_t> row = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0};
    const auto one = backend::halveImage(row.data(), 3, 1);
    ASSERT_EQ(one.width, 1);
    ASSERT_EQ(one.height, 1);
    // Each colour is 255 / 3 = 85 and alpha is (255 + 255 + 0) / 3 = 170. The blue pixel is fully
    // transparent yet counts in full, so colours are not weighted by alpha.
    EXPECT_EQ(one.rgba, (std::vector<std::uint8_t>{85, 85, 85, 170}));

    // 2 x 2 black and white: mid grey.
    const std::vector<std::uint8_t> checks = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    // Two of the four pixels are white: 510 / 4 = 127.5, which must round up to 128 and not be cut
    // to 127.
    EXPECT_EQ(backend::halveImage(checks.data(), 2, 2).rgba, (std::vector<std::uint8_t>{128, 128, 128, 255}));

    // Odd and unequal sides halve to 1 x 1, and a flat colour stays itself.
    for (auto [w, h] : {std::pair{37, 5}, {1, 9}, {64, 64}, {5, 1}}) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < w * h; ++i) px.insert(px.end(), {10, 20, 30, 40});
        backend::ImageLevel level{w, h, px};
        int steps = 0;
        while (level.width > 1 || level.height > 1) {
            auto next = backend::halveImage(level.rgba.data(), level.width, level.height);
            // A side already at 1 stays there while the other goes on shrinking: 37 x 5 becomes 18
            // x 2, 9 x 1, 4 x 1, 2 x 1 and 1 x 1.
            EXPECT_EQ(next.width, std::max(1, level.width / 2));
            EXPECT_EQ(next.height, std::max(1, level.height / 2));
            ASSERT_EQ(next.rgba.size(), static_cast<std::size_t>(next.width * next.height * 4));
            EXPECT_EQ(std::vector<std::uint8_t>(next.rgba.begin(), next.rgba.begin() + 4),
                      (std::vector<std::uint8_t>{10, 20, 30, 40}));
            level = std::move(next);
            // The longest chain here, from 64 x 64, takes six steps; the limit ends the test if
            // halving ever stops making progress.
            ASSERT_LT(++steps, 10);
        }
    }
}

TEST(TextMarkup, TagsAreDroppedAndOtherTextKept) {
    // Known tags go, whether opening or closing and with or without a value. Brackets that form no
    // known, complete tag are ordinary text and must come through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"<b>Level</b> 3", "Level 3"},
        {"<color=#ffcc00>Gold</color>: <size=20>5</size>", "Gold: 5"},
        {"<i>x</i>", "x"},
        {"a < b > c", "a < b > c"},
        {"<unknown>", "<unknown>"},
        {"unclosed <b", "unclosed <b"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(backend::visibleText(in), out) << in;
}

// A speaker's name is drawn in its colour only when the whole name is marked with one.
TEST(TextMarkup, ColourOfAWhollyMarkedText) {
    struct Case {
        const char* text;
        bool marked;
        // Compared only when marked is true, so the other rows leave it at its default.
        engine::Color color;
    };
    // Six hex digits give an opaque colour and eight add alpha: 80 is 128, so 128 / 255 or about
    // 0.502. Quotes, capitals, and spaces or other tags inside the colour are accepted. In the
    // nested row the second letter follows the inner closing tag and takes the outer colour again,
    // so the whole text is still one red.
    const Case cases[] = {
        {"<color=#ff8000>Captain</color>", true, {1, 128 / 255.0f, 0, 1}},
        {"<color=\"#00FF0080\"> <b>Dale</b> </color>", true, {0, 1, 0, 128 / 255.0f}},
        {"<color=#102030>Reyes</color> says", false, {}},          // a part unmarked
        {"<color=#ff0000>a</color><color=#00ff00>b</color>", false, {}}, // two colours
        {"<color=#ff0000><color=#ff0000>a</color>a</color>", true, {1, 0, 0, 1}},
        {"<color=red>a</color>", false, {}},                       // not a colour read here
        {"<color=#ff00>a</color>", false, {}},
        {"plain", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        const auto got = backend::markupColor(c.text);
        ASSERT_EQ(got.has_value(), c.marked) << c.text;
        if (!got) continue;
        // One step of a colour byte is 1 / 255, about 0.004, so this tolerance catches a value
        // that is off by even one.
        EXPECT_NEAR(got->r, c.color.r, 1e-4) << c.text;
        EXPECT_NEAR(got->g, c.color.g, 1e-4) << c.text;
        EXPECT_NEAR(got->b, c.color.b, 1e-4) << c.text;
        EXPECT_NEAR(got->a, c.color.a, 1e-4) << c.text;
    }
}

} // namespace
