/*
 * Builds the matrices that carry points from model to world, eye and clip space, and tests spheres
 * against the volume a view sees. Each builder starts from the identity a new Mat4 holds and
 * overwrites the entries it needs. Vectors are columns, so a product applies its right factor
 * first: projection * view yields clip space, and Frustum::fromMatrix turns that product into
 * world-space planes.
 */
#include "platform/backend/render_math.h"

#include <algorithm>
#include <cmath>

namespace backend {

using engine::Quat;
using engine::Vec3;

Mat4 Mat4::translation(const Vec3& t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::scaling(const Vec3& s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

// Needs a unit quaternion. A quarter turn about y has y = w = 0.707, so at(0, 2) = 1 and at(2, 0)
// = -1: +z turns to +x.
Mat4 Mat4::rotation(const Quat& q) {
    Mat4 r;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    r.at(0, 0) = 1 - 2 * (y * y + z * z);
    r.at(0, 1) = 2 * (x * y - z * w);
    r.at(0, 2) = 2 * (x * z + y * w);
    r.at(1, 0) = 2 * (x * y + z * w);
    r.at(1, 1) = 1 - 2 * (x * x + z * z);
    r.at(1, 2) = 2 * (y * z - x * w);
    r.at(2, 0) = 2 * (x * z - y * w);
    r.at(2, 1) = 2 * (y * z + x * w);
    r.at(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

// Scaling the rotation's columns equals multiplying by the scale matrix on its right, so the scale
// acts along the model's own axes.
Mat4 Mat4::trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat4 r = rotation(q);
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) *= s.x;
        r.at(row, 1) *= s.y;
        r.at(row, 2) *= s.z;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

// Depth runs from -1 at the near plane to 1 at the far one. With n = 1 and f = 3, z = -3 gives 6 -
// 3 = 3 over w = 3. The planes must differ, or this divides by zero.
Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
    Mat4 r;
    const float t = 1.0f / std::tan(std::clamp(fovY, 1.0f, 179.0f) * engine::kDeg2Rad * 0.5f);
    r.at(0, 0) = t / (aspect > 0 ? aspect : 1);
    r.at(1, 1) = t;
    r.at(2, 2) = (f + n) / (n - f);
    r.at(2, 3) = 2 * f * n / (n - f);
    // w becomes the distance ahead of the eye, so the identity's corner 1 has to go.
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
}

// Maps each interval onto -1..1: l = -10 and rt = 30 scale x by 0.05 and shift it by -0.5, so 30
// lands on 1. Opposite bounds must differ.
Mat4 Mat4::orthographic(float l, float rt, float b, float t, float n, float f) {
    Mat4 r;
    r.at(0, 0) = 2 / (rt - l);
    r.at(1, 1) = 2 / (t - b);
    r.at(2, 2) = -2 / (f - n);
    r.at(0, 3) = -(rt + l) / (rt - l);
    r.at(1, 3) = -(t + b) / (t - b);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
}

Mat4 Mat4::view(const Vec3& p, const Quat& q) {
    // Eye space looks along -z: the eye's own +z (forward) becomes -z.
    const Vec3 right = q.rotate({1, 0, 0}), up = q.rotate({0, 1, 0}), fwd = q.rotate({0, 0, 1});
    // A rotation's inverse is its transpose, so the eye's axes go in as rows. The negated third
    // row also mirrors space, which reverses the winding of triangles.
    Mat4 r;
    r.at(0, 0) = right.x, r.at(0, 1) = right.y, r.at(0, 2) = right.z;
    r.at(1, 0) = up.x, r.at(1, 1) = up.y, r.at(1, 2) = up.z;
    r.at(2, 0) = -fwd.x, r.at(2, 1) = -fwd.y, r.at(2, 2) = -fwd.z;
    r.at(0, 3) = -engine::dot(right, p);
    r.at(1, 3) = -engine::dot(up, p);
    r.at(2, 3) = engine::dot(fwd, p);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

// Ignores the bottom row and never divides by w, so it suits affine matrices, not a perspective
// one.
Vec3 Mat4::transformPoint(const Vec3& p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::transformVector(const Vec3& v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

// A column is where a unit axis lands, so its length is that axis's stretch: scales 1, -3 and 2
// give 3.
float Mat4::maxScale() const {
    const float sx = Vec3{at(0, 0), at(1, 0), at(2, 0)}.length();
    const float sy = Vec3{at(0, 1), at(1, 1), at(2, 1)}.length();
    const float sz = Vec3{at(0, 2), at(1, 2), at(2, 2)}.length();
    return std::max({sx, sy, sz});
}

bool Mat4::inverse(Mat4& out) const {
    // Cofactor expansion (general 4x4).
    const float* a = m;
    // A separate buffer lets `out` be this same matrix.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The determinant goes with the cube of a uniform scale: 1e-7 gives 1e-21 and is refused,
    // leaving `out` untouched.
    if (!std::isfinite(det) || std::fabs(det) < 1e-20f) return false;
    for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
    return true;
}

Frustum Frustum::fromMatrix(const Mat4& vp) {
    Frustum f;
    for (int i = 0; i < 3; ++i)
        for (int sign = 0; sign < 2; ++sign) {
            float* p = f.planes[i * 2 + sign];
            const float s = sign == 0 ? 1.0f : -1.0f;
            // Inside means -w <= x <= w, likewise for y and z: adding row i gives the lower bound,
            // subtracting it the upper. The order is left, right, bottom, top, near, far.
            for (int c = 0; c < 4; ++c) p[c] = vp.at(3, c) + s * vp.at(i, c);
            // With unit normals a plane's value is a distance, comparable with a radius.
            const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len > 0)
                for (int c = 0; c < 4; ++c) p[c] /= len;
        }
    return f;
}

// Rejects a sphere wholly behind one plane. One just past a corner may still pass, so true means
// possibly visible.
bool Frustum::intersectsSphere(const Vec3& c, float r) const {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

} // namespace backend
