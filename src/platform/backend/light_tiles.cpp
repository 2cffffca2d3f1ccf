#include "platform/backend/light_tiles.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/scene_collect.h"

namespace backend {

namespace {

using engine::Vec3;

// A range of view-space slopes (x or y over the depth in front of the eye).
struct Slopes {
    float lo = 1e30f, hi = -1e30f;
    void add(float s) { lo = std::min(lo, s), hi = std::max(hi, s); }
    bool empty() const { return lo > hi; }
};

// The slopes a disc (centre x, depth; radius r) covers on the side of the
// plane `depth = near` away from the eye. The extremes lie where lines
// from the eye touch the circle or where the circle meets the near plane.
Slopes discSlopes(float x, float depth, float r, float near) {
    Slopes s;
    if (depth + r < near) return s;
    const float d2 = x * x + depth * depth, t2 = d2 - r * r;
    if (t2 > 0) {
        const float t = std::sqrt(t2), d = std::sqrt(d2), c = t / d, sn = r / d;
        for (const float sign : {-1.0f, 1.0f}) {
            // A touching point: the centre turned by the touching angle, at the touching distance.
            const float px = (c * x - sign * sn * depth) * c, pd = (sign * sn * x + c * depth) * c;
            if (pd >= near) s.add(px / pd);
        }
    }
    const float h = r * r - (near - depth) * (near - depth);
    if (h >= 0) {
        const float w = std::sqrt(h);
        s.add((x - w) / near);
        s.add((x + w) / near);
    }
    return s;
}

// The view-space points whose convex hull holds all a spot up to a right
// angle wide reaches: its apex and two rings around its axis, where the
// cone meets the range and at the full range (the cap bulges no further);
// each ring's polygon circumscribes its circle.
void spotHull(const LocalLight& l, const Mat4& view, std::vector<Vec3>& points) {
    points.clear();
    const Vec3 axis = l.direction.normalized();
    const float r = std::max(l.range, 0.0f);
    const float cosHalf = std::min(l.cosHalfAngle, 1.0f), sinHalf = std::sqrt(1 - cosHalf * cosHalf);
    constexpr int kSides = 8;
    const float radius = r * sinHalf / std::cos(engine::kPi / kSides);
    const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 u = engine::cross(axis, helper).normalized(), v = engine::cross(axis, u);
    points.push_back(view.transformPoint(l.position));
    for (const float along : {r * cosHalf, r})
        for (int k = 0; k < kSides; ++k) {
            const float a = 2 * engine::kPi * static_cast<float>(k) / kSides;
            points.push_back(view.transformPoint(l.position + axis * along + (u * std::cos(a) + v * std::sin(a)) * radius));
        }
}

// The slopes of a convex hull's part beyond the near plane: its points
// there and where the segments between points cross the plane.
void hullSlopes(const std::vector<Vec3>& points, float near, Slopes& sx, Slopes& sy) {
    auto add = [&](const Vec3& p) {
        const float depth = -p.z;
        sx.add(p.x / depth);
        sy.add(p.y / depth);
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float di = -points[i].z;
        if (di >= near) add(points[i]);
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const float dj = -points[j].z;
            if ((di >= near) == (dj >= near)) continue;
            const float t = (near - di) / (dj - di);
            add(points[i] + (points[j] - points[i]) * t);
        }
    }
}

} // namespace

void LightTiles::fill(const std::vector<LocalLight>& lights, const Mat4& view, const Mat4& projection) {
    clear();
    // A perspective projection's focal lengths and near plane; anything else
    // (a map from above) gets every light on every tile.
    const bool perspective = projection.at(3, 2) != 0 && projection.at(3, 3) == 0;
    const float near = perspective ? projection.at(2, 3) / (projection.at(2, 2) - 1) : 0;
    view_ = view;
    fx_ = projection.at(0, 0), fy_ = projection.at(1, 1), near_ = near > 0 ? near : 0;
    count_ = std::min<std::size_t>(lights.size(), 8);
    std::vector<Vec3> hull;
    for (std::size_t i = 0; i < count_; ++i) {
        rects_[i] = {};
        const LocalLight& l = lights[i];
        Slopes sx, sy;
        if (!(near_ > 0)) {
            sx = sy = {-1e30f, 1e30f};
        } else if (l.spot && l.cosHalfAngle > 0) {
            spotHull(l, view, hull);
            hullSlopes(hull, near_, sx, sy);
        } else {
            const Vec3 c = view.transformPoint(l.position);
            sx = discSlopes(c.x, -c.z, l.range, near_);
            sy = discSlopes(c.y, -c.z, l.range, near_);
        }
        if (sx.empty() || sy.empty()) continue;
        // Slopes to tiles: the picture's edges are at slopes of +-1 / focal length.
        auto tile = [](float ndc, int count) {
            const float at = std::clamp((ndc * 0.5f + 0.5f) * static_cast<float>(count), -1.0f, static_cast<float>(count));
            return std::clamp(static_cast<int>(std::floor(at)), 0, count - 1);
        };
        const float x0 = sx.lo * fx_, x1 = sx.hi * fx_, y0 = sy.lo * fy_, y1 = sy.hi * fy_;
        if (x1 < -1 || y1 < -1 || x0 > 1 || y0 > 1) continue;
        rects_[i] = {x0, y0, x1, y1};
        shown_ |= 1u << i;
        const int c0 = tile(x0, kColumns), c1 = tile(x1, kColumns), r0 = tile(y0, kRows), r1 = tile(y1, kRows);
        for (int col = c0; col <= c1; ++col) columns[static_cast<std::size_t>(col)] |= 1u << i;
        for (int row = r0; row <= r1; ++row) rows[static_cast<std::size_t>(row)] |= 1u << i;
    }
}

std::uint32_t LightTiles::meeting(const Vec3& centre, float radius) const {
    if (!shown_ || !(near_ > 0)) return shown_;
    const Vec3 c = view_.transformPoint(centre);
    const Slopes sx = discSlopes(c.x, -c.z, radius, near_), sy = discSlopes(c.y, -c.z, radius, near_);
    if (sx.empty() || sy.empty()) return 0;
    const float x0 = sx.lo * fx_, x1 = sx.hi * fx_, y0 = sy.lo * fy_, y1 = sy.hi * fy_;
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const Rect& r = rects_[i];
        if ((shown_ >> i & 1u) && r.x0 <= x1 && x0 <= r.x1 && r.y0 <= y1 && y0 <= r.y1) mask |= 1u << i;
    }
    return mask;
}

} // namespace backend
