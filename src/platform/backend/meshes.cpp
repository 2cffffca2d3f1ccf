/*
 * Makes the vertices, triangle indices and bounds of the primitive shapes from formulas.
 * buildMesh() picks a shape function, which fills a Builder through quad(), revolve(), cap() or
 * loops of its own and ends with finish(). Round shapes are a profile turned about the y axis,
 * closed by flat caps where the profile stops short of the axis. Triangles share a vertex only
 * where position, normal and texture coordinates all agree, so hard edges and texture seams have
 * duplicates.
 */
#include "platform/backend/meshes.h"

#include <cmath>
#include <vector>

namespace backend {

using engine::kPi;
using engine::Vec3;

namespace {

// Collects one mesh. Indices count from the mesh's first vertex, so a part added after another
// must offset its own by the vertices already there.
struct Builder {
    MeshData m;
    std::uint32_t vertex(Vec3 p, Vec3 n, float u, float v) {
        m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v});
        return static_cast<std::uint32_t>(m.vertices.size() - 1);
    }
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
    // A quad a-b-c-d counter-clockwise seen from the side `n` points to.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        // Four new vertices per quad let faces that meet at an edge keep their own normals; a cube
        // thus has 24 vertices and 36 indices.
        const auto i0 = vertex(a, n, u0, v0), i1 = vertex(b, n, u1, v0), i2 = vertex(c, n, u1, v1),
                   i3 = vertex(d, n, u0, v1);
        tri(i0, i1, i2);
        tri(i0, i2, i3);
    }
    // Takes the bounds from the vertices and moves the mesh out, so the builder is spent
    // afterwards.
    MeshData finish() {
        if (m.vertices.empty()) return std::move(m);
        // Starting at the first vertex rather than at zero keeps the box tight for a shape that
        // does not contain the origin.
        Vec3 lo{m.vertices[0].px, m.vertices[0].py, m.vertices[0].pz}, hi = lo;
        for (auto& v : m.vertices) {
            lo = {std::fmin(lo.x, v.px), std::fmin(lo.y, v.py), std::fmin(lo.z, v.pz)};
            hi = {std::fmax(hi.x, v.px), std::fmax(hi.y, v.py), std::fmax(hi.z, v.pz)};
        }
        m.boundsMin = lo;
        m.boundsMax = hi;
        return std::move(m);
    }
};

MeshData cube() {
    Builder b;
    const float h = 0.5f;
    // +x, -x, +y, -y, +z, -z
    b.quad({h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    b.quad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    b.quad({-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    b.quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    b.quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    b.quad({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    return b.finish();
}

// A surface of revolution about y: `profile` gives (radius, y, normal radial, normal y) for t in [0, 1] from bottom to top.
template <class Profile>
void revolve(Builder& b, int rings, int segments, Profile profile) {
    // The builder may already hold other parts, so this surface's indices start here.
    const auto base = static_cast<std::uint32_t>(b.m.vertices.size());
    // Kept for the index pass, which leaves out triangles along rings of no width.
    std::vector<float> radii;
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        float radius, y, nr, ny;
        profile(t, radius, y, nr, ny);
        radii.push_back(radius);
        // One vertex more than there are segments: the last lies on the first but has u = 1
        // instead of 0, so the texture does not run backwards across the closing segment.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::sin(a), cz = std::cos(a);
            // The profile's normal needs only the right direction, as it gets unit length here;
            // cone() passes (1, 0.5).
            b.vertex({radius * cx, y, radius * cz}, Vec3{nr * cx, ny, nr * cz}.normalized(),
                     static_cast<float>(s) / static_cast<float>(segments), t);
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // The cell's lower corner; i + row is the vertex above it. With 24 segments a row is
            // 25 vertices, so r = 2, s = 3 starts at base + 53.
            const std::uint32_t i = base + static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            // A ring of radius 0 (a pole, an apex) needs one triangle per segment, not two.
            if (radii[static_cast<std::size_t>(r)] > 1e-6f) b.tri(i, i + 1, i + row + 1);
            // The threshold is above zero because a pole's cosine may come out as rounding noise
            // instead of 0.
            if (radii[static_cast<std::size_t>(r) + 1] > 1e-6f) b.tri(i, i + row + 1, i + row);
        }
}

void cap(Builder& b, float y, float radius, bool up, int segments) {
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    const auto centre = b.vertex({0, y, 0}, n, 0.5f, 0.5f);
    const auto first = static_cast<std::uint32_t>(b.m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        b.vertex({radius * std::sin(a), y, radius * std::cos(a)}, n, 0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a));
    }
    for (int s = 0; s < segments; ++s) {
        const auto i = first + static_cast<std::uint32_t>(s);
        // The angle runs from +z towards +x, counter-clockwise seen from above, so a cap facing
        // down takes its rim the other way round.
        if (up) b.tri(centre, i, i + 1);
        else b.tri(centre, i + 1, i);
    }
}

// Round shapes come in two levels of detail; the coarse one is for shapes a
// few dozen pixels across, where the fine one's triangles would each cover
// a pixel or two and cost the rasterizer as much as a large one.
struct Detail {
    int rings, segments;
};
// Indexed by MeshDetail, Fine first. With one triangle per segment saved at each pole, a sphere
// has 2 * 16 * 24 - 2 * 24 = 720 triangles, or 168 when coarse.
constexpr Detail kSphereDetail[2] = {{16, 24}, {8, 12}};
// The ring counts must be multiples of 3, so that a ring falls on each joint between hemisphere
// and straight side.
constexpr Detail kCapsuleDetail[2] = {{18, 24}, {9, 12}};
constexpr int kRoundSegments[2] = {24, 12};

MeshData sphere(MeshDetail detail) {
    const Detail d = kSphereDetail[static_cast<int>(detail)];
    Builder b;
    revolve(b, d.rings, d.segments, [](float t, float& r, float& y, float& nr, float& ny) {
        // Latitude from -90 to 90 degrees, so the rings are evenly spaced by angle, not by height.
        const float phi = kPi * (t - 0.5f);
        r = 0.5f * std::cos(phi);
        y = 0.5f * std::sin(phi);
        nr = std::cos(phi);
        ny = std::sin(phi);
    });
    return b.finish();
}

MeshData cylinder(MeshDetail detail) {
    const int segments = kRoundSegments[static_cast<int>(detail)];
    Builder b;
    revolve(b, 1, segments, [](float t, float& r, float& y, float& nr, float& ny) {
        r = 0.5f;
        y = -1 + 2 * t;
        nr = 1;
        ny = 0;
    });
    cap(b, 1, 0.5f, true, segments);
    cap(b, -1, 0.5f, false, segments);
    return b.finish();
}

MeshData capsule(MeshDetail detail) {
    const Detail d = kCapsuleDetail[static_cast<int>(detail)];
    Builder b;
    // Bottom hemisphere, straight side, top hemisphere, as one profile, a
    // third of the rings each.
    revolve(b, d.rings, d.segments, [](float t, float& r, float& y, float& nr, float& ny) {
        // The parts agree at the joints: at t = 1/3 both formulas give radius 0.5, y = -0.5 and a
        // level normal, so there is neither gap nor crease.
        if (t < 1.0f / 3) {
            const float phi = kPi * 0.5f * (t * 3 - 1); // -90..0 degrees
            r = 0.5f * std::cos(phi);
            y = -0.5f + 0.5f * std::sin(phi);
            nr = std::cos(phi);
            ny = std::sin(phi);
        } else if (t <= 2.0f / 3) {
            r = 0.5f;
            y = -0.5f + (t * 3 - 1);
            nr = 1;
            ny = 0;
        } else {
            const float phi = kPi * 0.5f * (t * 3 - 2); // 0..90 degrees
            r = 0.5f * std::cos(phi);
            y = 0.5f + 0.5f * std::sin(phi);
            nr = std::cos(phi);
            ny = std::sin(phi);
        }
    });
    return b.finish();
}

MeshData plane() {
    Builder b;
    // Subdivided so point lights (headlights) shade it smoothly.
    const int n = 10;
    // Eleven vertices a side make ten cells of 1 x 1, from -5 to 5, which is 200 triangles.
    const auto base = static_cast<std::uint32_t>(b.m.vertices.size());
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            const float fx = static_cast<float>(x) / n, fz = static_cast<float>(z) / n;
            b.vertex({-5 + 10 * fx, 0, -5 + 10 * fz}, {0, 1, 0}, fx, fz);
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const std::uint32_t i = base + static_cast<std::uint32_t>(z * (n + 1) + x);
            const std::uint32_t row = n + 1;
            b.tri(i, i + row, i + row + 1);
            b.tri(i, i + row + 1, i + 1);
        }
    return b.finish();
}

MeshData quadShape() {
    Builder b;
    // The corners start at +x, so u is passed from 1 to 0; it then grows with x, from 0 at x =
    // -0.5.
    b.quad({0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, -1}, 1, 0, 0, 1);
    return b.finish();
}

MeshData cone(MeshDetail detail) {
    const int segments = kRoundSegments[static_cast<int>(detail)];
    Builder b;
    // The side moves in by 0.5 over a height of 1, so its perpendicular goes 1 outward and 0.5 up.
    const float slope = 0.5f; // radius over height
    revolve(b, 1, segments, [&](float t, float& r, float& y, float& nr, float& ny) {
        r = 0.5f * (1 - t);
        y = -0.5f + t;
        nr = 1;
        ny = slope;
    });
    cap(b, -0.5f, 0.5f, false, segments);
    return b.finish();
}

} // namespace

// Must name the same shapes whose functions take `detail` in buildMesh().
bool hasCoarseDetail(engine::MeshShape shape) {
    switch (shape) {
    case engine::MeshShape::Sphere:
    case engine::MeshShape::Cylinder:
    case engine::MeshShape::Capsule:
    case engine::MeshShape::Cone: return true;
    default: return false;
    }
}

MeshData buildMesh(engine::MeshShape shape, MeshDetail detail) {
    switch (shape) {
    case engine::MeshShape::Cube: return cube();
    case engine::MeshShape::Sphere: return sphere(detail);
    case engine::MeshShape::Cylinder: return cylinder(detail);
    case engine::MeshShape::Capsule: return capsule(detail);
    case engine::MeshShape::Plane: return plane();
    case engine::MeshShape::Quad: return quadShape();
    case engine::MeshShape::Cone: return cone(detail);
    }
    // Reached only by a value outside the enum, such as one cast from a number.
    return cube();
}

MeshData buildDisc(int segments) {
    Builder b;
    // Fewer than three segments would enclose no area.
    cap(b, 0, 0.5f, true, segments < 3 ? 3 : segments);
    return b.finish();
}

} // namespace backend
