/*
 * Turns collider settings into Bullet shapes and ties collider components to the physics world as
 * they are enabled, disabled, refreshed or destroyed. Enabling hands the collider to the world;
 * from then on a non-null world_ marks membership, and removal, refresh and body lookup depend on
 * it. Each buildShape takes the object's world scale and returns a ShapeBuild with the scaled
 * shape and the offset that places it. Sizes are forced positive there, while center is scaled
 * with the sign kept.
 */
#include "platform/physics/colliders.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/physics/internal.h"

namespace physics {

namespace {

constexpr float kMinSize = 0.001f;

float positive(float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinSize) : kMinSize; }

// An out-of-range direction falls back to 1, the y axis.
int axisOf(int direction) { return direction >= 0 && direction <= 2 ? direction : 1; }

float component(const engine::Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Largest scale across the two axes perpendicular to `axis`.
float crossScale(const engine::Vec3& s, int axis) {
    return axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
}

} // namespace

CONVOY_REFLECT(Collider) {
    r.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center).field("friction", &Collider::friction);
}
CONVOY_REFLECT(BoxCollider) { r.inherit<Collider>().field("size", &BoxCollider::size); }
CONVOY_REFLECT(SphereCollider) { r.inherit<Collider>().field("radius", &SphereCollider::radius); }
CONVOY_REFLECT(CapsuleCollider) {
    r.inherit<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}
CONVOY_REFLECT(CylinderCollider) {
    r.inherit<Collider>()
        .field("radius", &CylinderCollider::radius)
        .field("height", &CylinderCollider::height)
        .field("direction", &CylinderCollider::direction);
}
CONVOY_REFLECT(GroundCollider) {
    r.inherit<Collider>()
        .field("size", &GroundCollider::size)
        .field("thickness", &GroundCollider::thickness)
        .field("heights", &GroundCollider::heights)
        .field("columns", &GroundCollider::columns);
}

Collider::~Collider() {
    // world_ is null once the collider has left the world, so this acts only on one destroyed
    // while still registered.
    if (world_) world_->removeCollider(*this, false);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = world(engine())) w->addCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->removeCollider(*this);
}

// Removes and adds again, because buildShape bakes the scale and sizes into the shape. The world
// pointer is copied first so that the second call does not depend on world_ surviving the removal.
// A collider that is no longer active is only removed.
void Collider::refresh() {
    PhysicsWorld* w = world_;
    if (!w) return;
    w->removeCollider(*this);
    if (isActiveAndEnabled()) w->addCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!world_) return nullptr;
    // Flush before reading the record, so that pending changes in the world are reflected in the
    // body found.
    world_->flush();
    const ProxyRec* p = WorldAccess::proxy(*this);
    if (!p) return nullptr;
    if (p->body) return p->body->rb;
    if (p->trigger && p->part.ownBodyId) {
        // A trigger inside a body's hierarchy moves with it.
        for (const engine::GameObject* a = &gameObject(); a; a = a->parent())
            if (auto* rb = a->getComponent<Rigidbody>(); rb && rb->physicsWorld() == world_) return rb;
    }
    return nullptr;
}

ShapeBuild BoxCollider::buildShape(const engine::Vec3& s) const {
    ShapeBuild b;
    // Bullet takes half extents: size 2 at scale 3 gives 3.
    const btVector3 half(positive(size.x * s.x) / 2, positive(size.y * s.y) / 2, positive(size.z * s.z) / 2);
    b.shape = std::make_unique<btBoxShape>(half);
    b.offset = engine::scaleEach(center, s);
    return b;
}

ShapeBuild SphereCollider::buildShape(const engine::Vec3& s) const {
    ShapeBuild b;
    // A sphere cannot stretch, so the largest scale sets its radius: 0.5 at scale (1, 3, 2) gives
    // 1.5.
    b.shape = std::make_unique<btSphereShape>(positive(radius * std::max({s.x, s.y, s.z})));
    b.offset = engine::scaleEach(center, s);
    return b;
}

ShapeBuild CapsuleCollider::buildShape(const engine::Vec3& s) const {
    ShapeBuild b;
    const int axis = axisOf(direction);
    const float r = positive(radius * crossScale(s, axis));
    // Bullet measures a capsule between the centres of its caps, so both radii come off the
    // end-to-end height: height 2 with radius 0.5 leaves 1. A height below the diameter leaves 0,
    // which is a sphere of that radius.
    const float h = std::max(0.0f, std::fabs(height * component(s, axis)) - 2 * r);
    if (axis == 0) b.shape = std::make_unique<btCapsuleShapeX>(r, h);
    else if (axis == 1) b.shape = std::make_unique<btCapsuleShape>(r, h);
    else b.shape = std::make_unique<btCapsuleShapeZ>(r, h);
    b.offset = engine::scaleEach(center, s);
    return b;
}

ShapeBuild CylinderCollider::buildShape(const engine::Vec3& s) const {
    ShapeBuild b;
    const int axis = axisOf(direction);
    const float r = positive(radius * crossScale(s, axis));
    // Half the length, placed in the slot of the chosen axis below; the other two slots take the
    // radius.
    const float h = positive(height * component(s, axis)) / 2;
    if (axis == 0) b.shape = std::make_unique<btCylinderShapeX>(btVector3(h, r, r));
    else if (axis == 1) b.shape = std::make_unique<btCylinderShape>(btVector3(r, h, r));
    else b.shape = std::make_unique<btCylinderShapeZ>(btVector3(r, r, h));
    b.offset = engine::scaleEach(center, s);
    return b;
}

ShapeBuild GroundCollider::buildShape(const engine::Vec3& s) const {
    ShapeBuild b;
    const float sx = positive(size.x * s.x);
    const float sz = positive(size.y * s.z);
    const int cols = columns;
    const bool field = !heights.empty();
    // The samples must fill whole rows, at least 2 x 2: 12 heights in 4 columns make 3 rows.
    // Testing cols < 2 first also keeps a zero out of the modulo and the division.
    if (field && (cols < 2 || heights.size() % static_cast<std::size_t>(cols) != 0 ||
                  heights.size() / static_cast<std::size_t>(cols) < 2)) {
        engine().log().warning("GroundCollider on " + gameObject().path() + ": " + std::to_string(heights.size()) +
                               " heights do not make rows of " + std::to_string(cols) +
                               " columns (at least 2 x 2); using flat ground");
    } else if (field) {
        const int rows = static_cast<int>(heights.size() / static_cast<std::size_t>(cols));
        b.heights.reserve(heights.size());
        float lo = heights[0] * s.y, hi = lo;
        for (float h : heights) {
            const float v = std::isfinite(h) ? h * s.y : 0.0f;
            b.heights.push_back(v);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // A level field would have an empty height range, so it is widened by kMinSize.
        if (hi - lo < kMinSize) hi = lo + kMinSize;
        // Bullet keeps the pointer to the samples instead of copying them, so b.heights must not
        // be resized from here on and must live as long as the shape.
        auto shape = std::make_unique<btHeightfieldTerrainShape>(cols, rows, b.heights.data(), lo, hi, 1, false);
        // Samples are one unit apart before scaling, and n samples span n - 1 gaps: 5 columns over
        // 4000 give cells 1000 wide.
        shape->setLocalScaling(btVector3(sx / static_cast<float>(cols - 1), 1, sz / static_cast<float>(rows - 1)));
        b.shape = std::move(shape);
        // Bullet centres the field on the middle of its height range.
        b.offset = engine::scaleEach(center, s) + engine::Vec3{0, (lo + hi) / 2, 0};
        return b;
    }
    // The slab hangs below its reference point: a thickness of 1 gives a half height of 0.5 and an
    // offset of -0.5, leaving the top face at center.
    const float t = positive(thickness * s.y);
    b.shape = std::make_unique<btBoxShape>(btVector3(sx / 2, t / 2, sz / 2));
    b.offset = engine::scaleEach(center, s) - engine::Vec3{0, t / 2, 0};
    return b;
}

// Collider itself is abstract and is not registered, only its concrete kinds.
void registerTypes() {
    engine::registerClasses<Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, CylinderCollider,
                            GroundCollider>();
}

} // namespace physics
