/*
 * Finds the nearest hit of a ray segment among the collision objects the caller accepts. castRay
 * sends the segment through the broadphase, which calls Query::process for candidate objects; test
 * then works down to single shapes, and take keeps the hit with the smallest fraction. Boxes use
 * an exact slab test, other shapes go to Bullet's own ray test. Fractions run from 0 at the start
 * to 1 at the end, so results from both are comparable.
 */
#include "platform/physics/ray_query.h"

#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace physics {

namespace {

// Slab test in the box's own frame; false when the ray misses or starts inside.
bool rayBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& t, btVector3& normal) {
    // With half 1, a ray from x = -3 to x = 1 has d = 4, enters at t1 = 0.5 and leaves at t2 = 1,
    // giving t = 0.5 and normal -x.
    const btVector3 d = to - from;
    btScalar tmin = 0, tmax = 1;
    int axis = -1;
    btScalar sign = 0;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const btScalar o = from[i], h = half[i];
        if (o < -h || o > h) inside = false;
        // A ray parallel to this pair of faces either misses outright or is not limited by them;
        // going on would divide by almost zero.
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (o < -h || o > h) return false;
            continue;
        }
        btScalar t1 = (-h - o) / d[i], t2 = (h - o) / d[i];
        btScalar s = -1; // entering through the -h face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        // The ray left one slab before entering another, so it passes beside the box.
        if (tmin > tmax) return false;
    }
    if (inside || axis < 0) return false;
    t = tmin;
    normal = btVector3(0, 0, 0);
    normal[axis] = sign;
    return true;
}

struct Query : btBroadphaseRayCallback {
    Query(const btVector3& a, const btVector3& b, const std::function<bool(const btCollisionObject*)>& f,
          RayQueryHit& h)
        : from(a), to(b), accept(f), hit(h) {
        btVector3 dir = to - from;
        const btScalar len = dir.length();
        // A zero-length ray keeps a zero direction instead of dividing by 0.
        if (len > 0) dir /= len;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // The direction is of unit length, so the broadphase limit is the segment's length in
        // world units.
        m_lambda_max = len;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than a hit at fraction 0, so the remaining candidates are not
        // tested.
        if (found && hit.fraction <= 0) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!accept(o)) return true;
        test(o, o->getCollisionShape(), o->getWorldTransform(), -1);
        return true;
    }

    void take(const btCollisionObject* o, btScalar t, const btVector3& n, int child) {
        // Candidates need not arrive by distance, so each is compared with the best so far; on a
        // tie the first one stays.
        if (found && t >= hit.fraction) return;
        found = true;
        hit.object = o;
        hit.fraction = t;
        hit.point = from.lerp(to, t);
        hit.normal = n;
        hit.child = child;
    }

    void test(btCollisionObject* o, const btCollisionShape* shape, const btTransform& at, int child) {
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const auto* box = static_cast<const btBoxShape*>(shape);
            // Moving both ends into the box's frame leaves the fraction unchanged, so t holds in
            // world space too; only the normal must be rotated back.
            const btTransform inv = at.inverse();
            btScalar t;
            btVector3 n;
            if (rayBox(inv * from, inv * to, box->getHalfExtentsWithMargin(), t, n))
                take(o, t, at.getBasis() * n, child);
            return;
        }
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* cs = static_cast<const btCompoundShape*>(shape);
            // Each child's placement is composed with its parent's, and its index is reported with
            // the hit. In a nested compound the innermost index wins.
            for (int i = 0; i < cs->getNumChildShapes(); ++i)
                test(o, cs->getChildShape(i), at * cs->getChildTransform(i), i);
            return;
        }
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin(from);
        b.setOrigin(to);
        btCollisionWorld::rayTestSingle(a, b, o, shape, at, cb);
        if (cb.hasHit()) take(o, cb.m_closestHitFraction, cb.m_hitNormalWorld.normalized(), child);
    }

    btVector3 from, to;
    // References to castRay's arguments, so a Query must not outlive that call.
    const std::function<bool(const btCollisionObject*)>& accept;
    RayQueryHit& hit;
    bool found = false;
};

} // namespace

bool castRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             const std::function<bool(const btCollisionObject*)>& accept, RayQueryHit& out) {
    // Cleared first, so a miss never leaves an earlier result in out.
    out = {};
    Query q(from, to, accept, out);
    world.getBroadphase()->rayTest(from, to, q);
    return q.found;
}

} // namespace physics
