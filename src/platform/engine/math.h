/*
 * Provides small value types for positions, rotations and colours, with the inline arithmetic that
 * the transform code builds on. Operators return new values, except for the compound assignments
 * that change their left side. Rotation code assumes unit quaternions, which the type itself does
 * not enforce. Equality is exact, with no tolerance.
 */
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    friend bool operator==(const Vec3&, const Vec3&) = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // A vector too short to have a direction becomes zero rather than NaN, and lookRotation relies
    // on this to detect a missing or parallel direction.
    Vec3 normalized() const { float l = length(); return l > 1e-12f ? *this / l : Vec3{}; }
};

inline Vec3 scaleEach(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// t is not clamped: 0 gives a, 1 gives b and 1.5 runs half the distance past b.
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// Unit quaternion. Euler angles in the API are degrees, applied in the order
// z, then x, then y (yaw outermost), so that a vehicle's heading is its y angle.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat identity() { return {}; }
    static Quat fromEuler(const Vec3& degrees);
    static Quat angleAxis(float degrees, const Vec3& axis);
    static Quat lookRotation(const Vec3& forward, const Vec3& up = {0, 1, 0});
    Vec3 toEuler() const; // degrees, each in [0, 360)

    // The right operand acts first: a * b turns a vector by b, then by a.
    Quat operator*(const Quat& o) const;
    Vec3 rotate(const Vec3& v) const;
    // Negating x, y and z inverts only a unit quaternion; any other length would also need
    // dividing by its square.
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    // Compares components, so q and -q differ although they rotate alike.
    friend bool operator==(const Quat&, const Quat&) = default;
};
inline Vec3 operator*(const Quat& q, const Vec3& v) { return q.rotate(v); }
Quat slerp(const Quat& a, const Quat& b, float t);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};
inline Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// NaN fails both comparisons and comes back as NaN.
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

} // namespace engine
