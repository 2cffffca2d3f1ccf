#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/math.h"

class btActionInterface;
class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace physics {

class Collider;
class Rigidbody;

struct RaycastHit {
    engine::GameObject* object = nullptr; // the collider's object (a body's object for its own shape)
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;       // the body the collider belongs to, if any
    engine::Vec3 point;
    engine::Vec3 normal;
    float distance = 0;
};

struct RaycastFilter {
    bool hitTriggers = false;
    // Skips this object's body and colliders (a bot's own vehicle, a camera's target).
    const engine::GameObject* ignore = nullptr;
};

struct WorldStats {
    std::size_t colliders = 0;
    std::size_t bodies = 0;
    std::size_t touchingPairs = 0;
    std::uint64_t steps = 0;
};

// The physics world of one engine, on Bullet. Components register themselves
// (colliders and bodies in OnEnable, out in OnDisable); the engine calls
// step() once per fixed tick. Each step:
//   1. pending registrations are built into Bullet;
//   2. kinematic bodies take their object's transform (code and animation
//      move them, and they push dynamic bodies); static and trigger colliders
//      follow their objects; a dynamic body whose object was moved by code is
//      placed there;
//   3. Bullet advances exactly one fixed step;
//   4. dynamic bodies write their pose back to their objects;
//   5. trigger enter/stay/exit and collision begin are derived from the set
//      of touching pairs (one entry per pair, however many contact points)
//      and delivered through the engine's dispatch functions.
// Removing a collider or body (deactivation, disabling, destruction) delivers
// the trigger exits of its pairs at once.
class PhysicsWorld final : public engine::PhysicsHook {
public:
    explicit PhysicsWorld(engine::Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void step(double fixedDeltaTime) override;

    // Builds pending registrations into Bullet now (queries and vehicles call it).
    void flush();

    // Closest hit along a ray; false when nothing is hit within maxDistance.
    bool raycast(const engine::Vec3& origin, const engine::Vec3& direction, float maxDistance,
                 RaycastHit* hit = nullptr, const RaycastFilter& filter = {});

    void setGravity(const engine::Vec3& g);
    engine::Vec3 gravity() const;
    WorldStats stats() const;
    engine::Engine& engine() const { return engine_; }
    btDiscreteDynamicsWorld& bullet();

    // ---- used by components -------------------------------------------------
    void addCollider(Collider& c);
    void removeCollider(Collider& c, bool notify = true);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb, bool notify = true);
    // An action (a raycast vehicle) stepped with a body: in Bullet while the
    // body is dynamic, taken out while it is kinematic, dropped with it.
    // `dropped` runs when the world lets go of it (body or world removed).
    void attachAction(Rigidbody& rb, btActionInterface* action, std::function<void()> dropped);
    void detachAction(btActionInterface* action);

    // Which participant a Bullet object stands for (vehicle ray filters).
    static bool isTrigger(const btCollisionObject* o);
    static engine::GameObject* objectOf(const btCollisionObject* o);

    struct Impl;
    struct Installed;

private:
    friend std::shared_ptr<PhysicsWorld> install(engine::Engine& engine);
    engine::Engine& engine_;
    std::weak_ptr<Installed> installed_; // the engine's service; expired once the engine is gone
    std::unique_ptr<Impl> impl_;
};

// Creates the physics world for `engine` and makes it the engine's physics
// (a service of the engine: world(engine) finds it). Colliders and bodies
// already enabled in the engine join it. The world lives as long as the
// returned pointer; it may go before or after its engine.
std::shared_ptr<PhysicsWorld> install(engine::Engine& engine);
// The world installed into `engine` that is still alive, or nullptr.
PhysicsWorld* world(const engine::Engine& engine);
// For code with no object: the current engine's world, or nullptr.
PhysicsWorld* world();

// Shorthands for world(engine)->raycast / world()->raycast (false when there is no world).
bool raycast(const engine::Engine& engine, const engine::Vec3& origin, const engine::Vec3& direction,
             float maxDistance, RaycastHit* hit = nullptr, const RaycastFilter& filter = {});
bool raycast(const engine::Vec3& origin, const engine::Vec3& direction, float maxDistance,
             RaycastHit* hit = nullptr, const RaycastFilter& filter = {});

// Registers the physics component classes in the reflection table.
void registerTypes();

} // namespace physics
