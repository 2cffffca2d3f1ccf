/*
 * Passes calls on a body component through to the Bullet body that the physics world keeps for it.
 * Enabling and disabling join and leave the world; in between, velocities and forces reach Bullet
 * through bulletBody(), which first flushes the world so that pending changes are built. Setters
 * and forces do nothing without a body or while it is kinematic, and otherwise wake it.
 */
#include "platform/physics/rigidbody.h"

#include "platform/engine/reflection.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/internal.h"

namespace physics {

CONVOY_REFLECT(Rigidbody) {
    r.field("mass", &Rigidbody::mass)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("centerOfMassOffset", &Rigidbody::centerOfMassOffset)
        .computed("velocity", [](const Rigidbody& rb) { return engine::FieldCodec<engine::Vec3>::toJson(rb.velocity()); });
}

// No trigger exits are sent from here, since the component is already being destroyed.
Rigidbody::~Rigidbody() {
    if (world_) world_->removeBody(*this, false);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = world(engine())) w->addBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->removeBody(*this);
}

// Only marks the record; the next flush rebuilds the body, and resetVelocity makes it start at
// rest. Without a record the flag alone is kept and read when the body is built.
void Rigidbody::setKinematic(bool kinematic) {
    if (isKinematic == kinematic) return;
    isKinematic = kinematic;
    if (BodyRec* b = WorldAccess::body(*this)) {
        b->resetVelocity = true;
        b->dirty = true;
    }
}

btRigidBody* Rigidbody::bulletBody() {
    if (!world_) return nullptr;
    world_->flush();
    // Looked up after the flush, because the flush can dispatch trigger exits, and the record may
    // have changed by then.
    BodyRec* b = WorldAccess::body(*this);
    return b ? b->body.get() : nullptr;
}

engine::Vec3 Rigidbody::velocity() const {
    const btRigidBody* b = bulletBody();
    return b ? toEngine(b->getLinearVelocity()) : engine::Vec3{};
}

void Rigidbody::setVelocity(const engine::Vec3& v) {
    btRigidBody* b = bulletBody();
    if (!b || isKinematic) return;
    b->setLinearVelocity(toBt(v));
    b->activate(true);
}

engine::Vec3 Rigidbody::angularVelocity() const {
    const btRigidBody* b = bulletBody();
    return b ? toEngine(b->getAngularVelocity()) : engine::Vec3{};
}

void Rigidbody::setAngularVelocity(const engine::Vec3& w) {
    btRigidBody* b = bulletBody();
    if (!b || isKinematic) return;
    b->setAngularVelocity(toBt(w));
    b->activate(true);
}

void Rigidbody::addForce(const engine::Vec3& f, ForceMode mode) {
    btRigidBody* b = bulletBody();
    if (!b || isKinematic) return;
    switch (mode) {
    case ForceMode::Force: b->applyCentralForce(toBt(f)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(toBt(f)); break;
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + toBt(f)); break;
    // Scaling by mass cancels the division Bullet does later: 3 m/s² on a 2 kg body becomes 6 N.
    case ForceMode::Acceleration: b->applyCentralForce(toBt(f) * b->getMass()); break;
    }
    b->activate(true);
}

void Rigidbody::addForceAtPosition(const engine::Vec3& f, const engine::Vec3& worldPoint, ForceMode mode) {
    btRigidBody* b = bulletBody();
    if (!b || isKinematic) return;
    // Bullet wants the lever arm from the centre of mass, in world axes, not a world point.
    const btVector3 rel = toBt(worldPoint) - b->getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: b->applyForce(toBt(f), rel); break;
    case ForceMode::Impulse: b->applyImpulse(toBt(f), rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(toBt(f) * b->getMass(), rel); break;
    case ForceMode::Acceleration: b->applyForce(toBt(f) * b->getMass(), rel); break;
    }
    b->activate(true);
}

void Rigidbody::addTorque(const engine::Vec3& t, ForceMode mode) {
    btRigidBody* b = bulletBody();
    if (!b || isKinematic) return;
    switch (mode) {
    case ForceMode::Force: b->applyTorque(toBt(t)); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(toBt(t)); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + toBt(t)); break;
    // Torque is inertia times angular acceleration; Bullet stores the inverse tensor, so it is
    // inverted back.
    case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * toBt(t)); break;
    }
    b->activate(true);
}

void Rigidbody::wakeUp() {
    if (btRigidBody* b = bulletBody()) b->activate(true);
}

} // namespace physics
