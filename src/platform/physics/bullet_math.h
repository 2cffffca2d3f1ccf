#pragma once

// Conversions between the engine's vectors and Bullet's. Both use the same
// axes (x right, y up, z forward) and unit quaternions (x, y, z, w).

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/engine/math.h"

namespace physics {

inline btVector3 toBt(const engine::Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(const engine::Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform toBt(const engine::Vec3& p, const engine::Quat& q) { return btTransform(toBt(q), toBt(p)); }
inline engine::Vec3 toEngine(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline engine::Quat toEngine(const btQuaternion& q) {
    return engine::Quat{static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
                        static_cast<float>(q.w())}
        .normalized();
}

} // namespace physics
