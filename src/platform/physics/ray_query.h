#pragma once

// The ray test shared by queries and vehicle wheels. Boxes (roads, ramps,
// walls, chassis) are tested exactly whatever their size; other shapes go
// through Bullet. A ray that starts inside a shape does not hit that shape.

#include <functional>

#include <btBulletCollisionCommon.h>

namespace physics {

struct RayQueryHit {
    const btCollisionObject* object = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
    btScalar fraction = 1; // along from..to
    int child = -1;        // the compound child hit, -1 for a plain shape
};

// Closest hit between `from` and `to` among objects `accept` lets through.
bool castRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             const std::function<bool(const btCollisionObject*)>& accept, RayQueryHit& out);

} // namespace physics
