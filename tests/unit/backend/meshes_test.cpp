// Primitive shapes: sizes, and faces turned outwards.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/backend/meshes.h"
#include "platform/backend/text_markup.h"

namespace {

using engine::MeshShape;
using engine::Vec3;

TEST(Meshes, EveryShapeHasItsSizeAndFacesOutwards) {
    struct Case {
        MeshShape shape;
        Vec3 lo, hi;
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
            if (backend::hasCoarseDetail(c.shape)) EXPECT_LE(m.indices.size() * 2, fine.indices.size());
            else EXPECT_EQ(m.indices.size(), fine.indices.size());
        }
        ASSERT_FALSE(m.indices.empty());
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
            const Vec3 n = engine::cross(pb - pa, pd - pa);
            if (n.length() < 1e-7f) {
                ++degenerate;
                continue;
            }
            // The winding agrees with the stored normal...
            const Vec3 stored = Vec3{a.nx + b.nx + d.nx, a.ny + b.ny + d.ny, a.nz + b.nz + d.nz};
            EXPECT_GT(engine::dot(n, stored), 0) << "triangle " << i / 3;
            // ...and on closed shapes points away from the middle.
            if (c.closed && engine::dot(n, (pa + pb + pd) / 3) < 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
        EXPECT_EQ(degenerate, 0);
        for (const auto& v : m.vertices) EXPECT_NEAR(Vec3(v.nx, v.ny, v.nz).length(), 1, 1e-3f);
    }
}

TEST(TextMarkup, TagsAreDroppedAndOtherTextKept) {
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

} // namespace
