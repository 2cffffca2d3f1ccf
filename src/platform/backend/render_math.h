#pragma once

// 4x4 matrices for drawing, column-major as OpenGL takes them.

#include "platform/engine/math.h"

namespace backend {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 translation(const engine::Vec3& t);
    static Mat4 scaling(const engine::Vec3& s);
    static Mat4 rotation(const engine::Quat& q);
    // translation * rotation * scale
    static Mat4 trs(const engine::Vec3& t, const engine::Quat& q, const engine::Vec3& s);
    static Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearPlane, float farPlane);
    // World to eye for an eye at `position` turned by `rotation`, looking
    // along its +z with +x to the right of the picture.
    static Mat4 view(const engine::Vec3& position, const engine::Quat& rotation);

    Mat4 operator*(const Mat4& o) const;
    engine::Vec3 transformPoint(const engine::Vec3& p) const;
    engine::Vec3 transformVector(const engine::Vec3& v) const;
    bool inverse(Mat4& out) const;
    // Largest stretch of a unit vector (for bounding spheres).
    float maxScale() const;
};

// A view frustum as six planes (normals point inside).
struct Frustum {
    float planes[6][4];
    static Frustum fromMatrix(const Mat4& viewProjection);
    bool intersectsSphere(const engine::Vec3& centre, float radius) const;
};

} // namespace backend
