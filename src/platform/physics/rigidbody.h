#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

class btRigidBody;

namespace physics {

class PhysicsWorld;
struct WorldAccess;

enum class ForceMode {
    Force,          // newtons, over the step
    Impulse,        // newton-seconds, at once
    VelocityChange, // metres per second, at once, whatever the mass
    Acceleration,   // metres per second squared, over the step, whatever the mass
};

// A physics body. Colliders on its object and on descendants without a body
// of their own make up its shape. A dynamic body is moved by physics and
// writes its pose to its object after each step; a kinematic body is moved
// by its object's transform (code, animation, paths) and pushes dynamic
// bodies on its way.
class Rigidbody : public engine::Component {
    CONVOY_COMPONENT(Rigidbody)
public:
    // Configured fields.
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0;           // linear velocity damping, per second
    float angularDrag = 0.05f; // angular velocity damping, per second
    engine::Vec3 centerOfMassOffset{}; // in the object's local axes, metres
    // Set by code: a body that may never go to sleep (vehicles).
    bool canSleep = true;

    ~Rigidbody() override;

    // Kinematic: physics no longer moves the body, it stays where it is
    // (or where its transform is put). Back to dynamic: physics moves it
    // again from where it stands, at rest.
    void setKinematic(bool kinematic);
    bool kinematic() const { return isKinematic; }

    engine::Vec3 velocity() const;
    void setVelocity(const engine::Vec3& v);
    engine::Vec3 angularVelocity() const; // radians per second, world axes
    void setAngularVelocity(const engine::Vec3& w);
    void addForce(const engine::Vec3& f, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const engine::Vec3& f, const engine::Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(const engine::Vec3& t, ForceMode mode = ForceMode::Force);
    // Wakes the body if it has gone to sleep.
    void wakeUp();

    // The Bullet body, built on demand; null when the component is not in a world.
    btRigidBody* bulletBody();
    const btRigidBody* bulletBody() const { return const_cast<Rigidbody*>(this)->bulletBody(); }
    PhysicsWorld* physicsWorld() const { return world_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct WorldAccess;
    PhysicsWorld* world_ = nullptr;
    void* rec_ = nullptr; // the world's record of this body
};

} // namespace physics
