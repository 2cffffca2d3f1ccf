#pragma once

#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

class btCollisionShape;

namespace physics {

class PhysicsWorld;
struct WorldAccess;
class Rigidbody;

// A collider's Bullet shape, in the collider object's frame moved by `offset`
// (world units, object axes). `heights` keeps a height field's samples alive.
struct ShapeBuild {
    std::unique_ptr<btCollisionShape> shape;
    engine::Vec3 offset;
    std::vector<float> heights;
};

// Base of every collider. A collider belongs to the nearest body on its
// object or an ancestor; without one it is static geometry. A trigger
// collider takes part in no collision response: it reports the bodies that
// overlap it (enter, once per physics step while they stay, exit).
// Sizes are scaled by the object's world scale when the collider joins the
// world, and a body's parts keep the placement they had when the body was
// built; call refresh() after changing a size, a scale or a part's placement
// at run time.
class Collider : public engine::Component {
    CONVOY_COMPONENT(Collider)
public:
    // Configured fields.
    bool isTrigger = false;
    engine::Vec3 center{};
    // Surface friction of static geometry (a body's parts take the body's);
    // below 0: the world's default. 0: a glancing vehicle slides along it.
    float friction = -1;

    ~Collider() override;

    // Rebuilds the collider in the world (after a size, centre or scale change).
    void refresh();
    // The body this collider is part of, or nullptr (static or not in a world).
    Rigidbody* attachedRigidbody() const;
    PhysicsWorld* physicsWorld() const { return world_; }

    virtual ShapeBuild buildShape(const engine::Vec3& worldScale) const = 0;
    // Static geometry even under a body (ground that cannot move).
    virtual bool staticOnly() const { return false; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct WorldAccess;
    PhysicsWorld* world_ = nullptr;
    void* rec_ = nullptr; // the world's record of this collider
};

class BoxCollider : public Collider {
    CONVOY_COMPONENT(BoxCollider)
public:
    engine::Vec3 size{1, 1, 1};
    ShapeBuild buildShape(const engine::Vec3& worldScale) const override;
};

class SphereCollider : public Collider {
    CONVOY_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    ShapeBuild buildShape(const engine::Vec3& worldScale) const override;
};

// Axis: 0 = x, 1 = y, 2 = z. Height is end to end, caps included.
class CapsuleCollider : public Collider {
    CONVOY_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    ShapeBuild buildShape(const engine::Vec3& worldScale) const override;
};

class CylinderCollider : public Collider {
    CONVOY_COMPONENT(CylinderCollider)
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    ShapeBuild buildShape(const engine::Vec3& worldScale) const override;
};

// Static ground. Without heights: a flat slab `size` (x, z) wide and
// `thickness` deep whose top face is at the object's position plus center.
// With heights: a height field of `columns` samples per row (along x), rows
// along z, spread over `size` and centred on the object, heights relative to it.
class GroundCollider : public Collider {
    CONVOY_COMPONENT(GroundCollider)
public:
    engine::Vec2 size{4000, 4000};
    float thickness = 1;
    std::vector<float> heights;
    int columns = 0;
    ShapeBuild buildShape(const engine::Vec3& worldScale) const override;
    bool staticOnly() const override { return true; }
};

} // namespace physics
