#pragma once

// The physics world's records of registered components. Private to the
// physics module's sources.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"

namespace physics {

struct ProxyRec;
struct BodyRec;

struct Pose {
    engine::Vec3 pos;
    engine::Quat rot;
    bool operator==(const Pose&) const = default;
};

// One Bullet collision object as the game sees it: a body, or a collider
// with an object of its own (static geometry, trigger).
struct Participant {
    std::uint32_t id = 0; // 0 while not enlisted
    std::weak_ptr<engine::GameObject> object;
    engine::GameObject* raw = nullptr;
    bool trigger = false;
    std::uint32_t ownBodyId = 0; // a trigger inside a body's hierarchy is never paired with it
    ProxyRec* proxy = nullptr;
    BodyRec* body = nullptr;
};

struct ProxyRec {
    Collider* collider = nullptr;
    Participant part;
    ShapeBuild build;
    bool trigger = false;
    std::unique_ptr<btCollisionObject> object; // static geometry or trigger
    BodyRec* body = nullptr;                   // the body whose compound holds the shape
    Pose last;
};

// Kinematic bodies take their pose from here when Bullet steps them; dynamic
// bodies are read back directly, so Bullet's writes are ignored.
struct BodyMotion : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = pose; }
    void setWorldTransform(const btTransform&) override {}
};

struct BodyRec {
    struct Action {
        btActionInterface* action = nullptr;
        std::function<void()> dropped;
        bool inWorld = false;
    };
    Rigidbody* rb = nullptr;
    Participant part;
    std::unique_ptr<btCompoundShape> compound;
    BodyMotion motion;
    std::unique_ptr<btRigidBody> body;
    std::vector<ProxyRec*> parts;
    std::vector<Action> actions;
    bool dirty = true;
    bool resetVelocity = false;
    bool inWorld = false;
    bool kinematic = false;
    bool useGravity = true;
    bool canSleep = true;
    float mass = 0;
    float drag = -1;
    float angularDrag = -1;
    engine::Vec3 com;
    Pose last;
};

struct WorldAccess {
    static PhysicsWorld*& world(Collider& c) { return c.world_; }
    static void*& rec(Collider& c) { return c.rec_; }
    static PhysicsWorld*& world(Rigidbody& r) { return r.world_; }
    static void*& rec(Rigidbody& r) { return r.rec_; }
    static ProxyRec* proxy(const Collider& c) { return static_cast<ProxyRec*>(c.rec_); }
    static BodyRec* body(const Rigidbody& r) { return static_cast<BodyRec*>(r.rec_); }
};

} // namespace physics
