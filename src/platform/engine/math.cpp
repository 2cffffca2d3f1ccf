/*
 * Builds rotations from an axis, Euler angles or a look direction, combines and applies them, and
 * turns them back into angles. fromEuler and toEuler share one axis order and must change
 * together. The product does not rescale its result, so code that chains products has to
 * normalise.
 */
#include "platform/engine/math.h"

namespace engine {

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::rotate(const Vec3& v) const {
    const Vec3 u{x, y, z};
    // Equals q * v * inverse(q) for a unit quaternion, with cross products in place of two
    // quaternion products.
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return {};
    return {x / l, y / l, z / l, w / l};
}

Quat Quat::angleAxis(float degrees, const Vec3& axis) {
    const Vec3 a = axis.normalized();
    const float h = degrees * kDeg2Rad * 0.5f;
    const float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::fromEuler(const Vec3& d) {
    // Rotation order: z first, then x, then y  =>  q = qy * qx * qz
    return angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1});
}

static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which must become 0 to stay
    // below 360.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 Quat::toEuler() const {
    // Inverse of q = qy * qx * qz.
    const float sinX = 2.0f * (w * x - y * z);
    float ex, ey, ez;
    // Near x = 90 or -90 the y and z turns share one axis, so z is set to 0 and y takes both: (90,
    // 50, 20) comes back as (90, 30, 0).
    if (std::fabs(sinX) >= 0.99999f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * kRad2Deg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRad2Deg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRad2Deg;
    }
    return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

Quat Quat::lookRotation(const Vec3& forward, const Vec3& upHint) {
    Vec3 f = forward.normalized();
    if (f.length() < 1e-6f) return {};
    Vec3 r = cross(upHint, f).normalized();
    // A forward parallel to the hint leaves no side vector, so the x axis stands in: forward (0,
    // 1, 0) gives r = (0, 0, 1).
    if (r.length() < 1e-6f) r = cross(Vec3{1, 0, 0}, f).normalized();
    Vec3 u = cross(f, r);
    // Rotation matrix columns r, u, f -> quaternion
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    // The trace or the biggest diagonal entry picks a component that is far from zero to divide
    // by. The identity has trace 3, so s = 4 and w = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}


Quat slerp(const Quat& a, const Quat& bIn, float t) {
    Quat b = bIn;
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping b on a negative dot product takes the shorter arc.
    if (c < 0) { b = {-b.x, -b.y, -b.z, -b.w}; c = -c; }
    // For nearly equal rotations sin(th) approaches 0, so a normalised straight blend avoids the
    // division.
    if (c > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.normalized();
    }
    const float th = std::acos(c);
    const float s = std::sin(th);
    const float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

} // namespace engine
