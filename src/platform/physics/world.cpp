/*
 * Runs a Bullet world for the engine's colliders and rigidbodies. Components register records
 * here, and the Bullet objects are made later, when a flush decides which body each collider
 * belongs to and rebuilds the bodies marked dirty. A step flushes, takes in what code changed,
 * simulates once, writes poses back to the objects, then compares the touching pairs with those of
 * the step before and dispatches the events. Handlers may remove colliders or bodies during
 * delivery, so pairs are held by id and objects by weak pointer. Bullet objects carry a
 * Participant as user pointer, which pair collection and ray queries rely on.
 */
#include "platform/physics/world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/physics/bullet_math.h"
#include "platform/physics/internal.h"
#include "platform/physics/ray_query.h"

namespace physics {

namespace {

// Collision groups. Static geometry meets dynamic bodies only; triggers meet
// moving bodies only (never static geometry or other triggers); kinematic
// bodies meet dynamic bodies and triggers.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupTrigger = btBroadphaseProxy::SensorTrigger;
// Bullet lets two objects meet only if each one's mask contains the other's group, so a relation
// has to be entered on both sides.
constexpr int kMaskDynamic = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTrigger;
constexpr int kMaskKinematic = kGroupDynamic | kGroupTrigger;
constexpr int kMaskStatic = kGroupDynamic;
constexpr int kMaskTrigger = kGroupDynamic | kGroupKinematic;

// A new pair counts as touching once its shapes actually meet; a pair that
// already touches stays so while Bullet keeps contact points for it (they go
// once the shapes are a couple of centimetres apart), so resting contacts do
// not flicker in and out.
constexpr btScalar kEnterDistance = 0;

// A body slower than both limits for a while may fall asleep; they are handed to Bullet when the
// body is first constructed.
constexpr btScalar kSleepLinear = 0.05f;
constexpr btScalar kSleepAngular = 0.05f;

Pose poseOf(const engine::GameObject& o) { return {o.transform().position(), o.transform().rotation()}; }

engine::Vec3 absScale(const engine::GameObject& o) {
    const engine::Vec3 s = o.transform().lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// The offset is turned with the object but not scaled here.
btTransform placed(const Pose& p, const engine::Vec3& offset) {
    return toBt(p.pos + p.rot.rotate(offset), p.rot);
}

float bulletDamping(float perSecond, double dt) {
    // Bullet keeps (1 - d)^dt of the velocity per step; match v / (1 + k dt).
    if (!(perSecond > 0) || dt <= 0) return 0;
    // With 0.5 per second and dt 0.02, a step should keep 1 / 1.01 = 0.990; to the power 50 that
    // is 0.608, so d is 0.392, and Bullet's 0.608^0.02 gives 0.990 again. The result depends on
    // dt, so it must be computed anew when the step length changes.
    const double keep = std::pow(1.0 / (1.0 + perSecond * dt), 1.0 / dt);
    return static_cast<float>(std::clamp(1.0 - keep, 0.0, 1.0));
}

// The root counts as being under itself.
bool isUnder(const engine::GameObject* o, const engine::GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// One touching pair, with the smaller participant id in lo. The entered flags record which side
// has been sent its trigger enter; only that side gets stays and is owed an exit.
struct PairState {
    std::uint64_t key = 0;
    std::uint32_t lo = 0, hi = 0;
    bool trigger = false;
    bool enteredLo = false, enteredHi = false;
    btScalar distance = 0;
};

// Holds the key instead of a pointer, because a handler can erase pairs while the list is being
// delivered.
struct PairEvent {
    enum Kind { Enter, Stay, Collision } kind;
    std::uint64_t key;
};

// An exit to send once the world's records are in order again. The participants may be gone by
// then, so it carries weak object pointers and no ids.
struct PendingExit {
    std::weak_ptr<engine::GameObject> lo, hi;
    bool enteredLo = false, enteredHi = false;
};

// A trigger pair that ended in this step. It keeps the ids so that dropPairs can still find it
// during delivery, and done stops it from being sent twice.
struct ExitEvent {
    PairState pair;
    std::weak_ptr<engine::GameObject> lo, hi;
    bool done = false;
};

void dispatchExits(engine::Engine& e, const std::vector<PendingExit>& exits) {
    for (const auto& x : exits) {
        auto lo = x.lo.lock();
        auto hi = x.hi.lock();
        // Both objects must still exist; the two locks then keep them alive through both calls.
        if (!lo || !hi) continue;
        if (x.enteredLo) e.dispatchTriggerExit(*lo, *hi);
        if (x.enteredHi) e.dispatchTriggerExit(*hi, *lo);
    }
}

} // namespace

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& o) : owner(o) {}

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Declared after the parts it points to, so it is constructed after them and destroyed before
    // them.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ProxyRec>> proxies; // registration order
    std::vector<std::unique_ptr<BodyRec>> bodies;   // registration order
    // Finds a live participant by id. Ids count up from 1, and 0 means not enlisted, so the key of
    // a removed participant finds nothing here.
    std::unordered_map<std::uint32_t, Participant*> participants;
    std::uint32_t lastId = 0;
    // Set when the owner of some collider may have changed; the next flush then goes through all
    // colliders again.
    bool assignDirty = false;
    double dt = 0.02;
    std::uint64_t steps = 0;

    // Survives from step to step and must stay sorted, since findCurrent does a binary search and
    // diffPairs a merge.
    std::vector<PairState> current; // touching pairs, sorted by key
    std::vector<PairState> touching;
    std::vector<PairState> next;
    std::vector<PairEvent> events;
    std::vector<ExitEvent> exitEvents;
    bool dispatching = false;

    // The order of the arguments does not matter: ids 7 and 3 give 3 in the upper 32 bits and 7 in
    // the lower. Sorting by key therefore sorts by lo, then hi.
    static std::uint64_t key(std::uint32_t a, std::uint32_t b) {
        return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
    }
    Participant* lookup(std::uint32_t id) const {
        auto it = participants.find(id);
        return it == participants.end() ? nullptr : it->second;
    }
    PairState* findCurrent(std::uint64_t k) {
        auto it = std::lower_bound(current.begin(), current.end(), k,
                                   [](const PairState& p, std::uint64_t v) { return p.key < v; });
        return it != current.end() && it->key == k ? &*it : nullptr;
    }
    // Gives a fresh id each time and stores the participant's address. The records are held by
    // unique_ptr, so that address stays valid while their vectors grow.
    void enlist(Participant& p, engine::GameObject& o) {
        p.id = ++lastId;
        p.raw = &o;
        p.object = o.weak_from_this();
        participants[p.id] = &p;
    }
    // Must run while both participants are still in the map; a side that is not found leaves an
    // empty pointer, and dispatchExits then skips the exit.
    PendingExit exitOf(const PairState& s) const {
        PendingExit x;
        if (Participant* a = lookup(s.lo)) x.lo = a->object;
        if (Participant* b = lookup(s.hi)) x.hi = b->object;
        x.enteredLo = s.enteredLo;
        x.enteredHi = s.enteredHi;
        return x;
    }
    // Drops every pair of participant `id`, collecting the trigger exits owed
    // to the sides that saw the enter (including exits of this step not yet
    // delivered).
    void dropPairs(std::uint32_t id, std::vector<PendingExit>& exits) {
        if (id == 0) return;
        auto involves = [id](const PairState& s) { return s.lo == id || s.hi == id; };
        for (auto& s : current)
            if (involves(s) && s.trigger) exits.push_back(exitOf(s));
        std::erase_if(current, involves);
        // Pairs that ended in this step have already left current, so during delivery they have to
        // be looked for among the exit events.
        if (dispatching)
            for (auto& e : exitEvents)
                if (!e.done && involves(e.pair)) {
                    e.done = true;
                    exits.push_back({e.lo, e.hi, e.pair.enteredLo, e.pair.enteredHi});
                }
    }
    // The pairs go before the map entry, because exitOf looks the objects up by id. Setting the id
    // to 0 makes a second call harmless and makes collectPairs ignore contacts that still point
    // here.
    void retire(Participant& p, std::vector<PendingExit>& exits) {
        if (p.id == 0) return;
        dropPairs(p.id, exits);
        participants.erase(p.id);
        p.id = 0;
    }

    // The nearest body on the object itself or up its parents. A Rigidbody that is not registered
    // in this world is passed over and the search goes on upwards.
    BodyRec* bodyFor(const engine::GameObject& o) const {
        for (const engine::GameObject* a = &o; a; a = a->parent())
            for (auto& c : a->components())
                if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
                    if (rb->physicsWorld() == &owner)
                        if (BodyRec* b = WorldAccess::body(*rb)) return b;
        return nullptr;
    }

    void makeOwnObject(ProxyRec& p) {
        engine::GameObject& go = p.collider->gameObject();
        auto o = std::make_unique<btCollisionObject>();
        // The shape is borrowed from the collider's record, which has to outlive the Bullet
        // object.
        o->setCollisionShape(p.build.shape.get());
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        // A negative friction leaves Bullet's default in place.
        if (p.collider->friction >= 0) o->setFriction(p.collider->friction);
        p.last = poseOf(go);
        o->setWorldTransform(placed(p.last, p.build.offset));
        p.part.trigger = p.trigger;
        enlist(p.part, go);
        o->setUserPointer(&p.part);
        world.addCollisionObject(o.get(), p.trigger ? kGroupTrigger : kGroupStatic,
                                 p.trigger ? kMaskTrigger : kMaskStatic);
        // Static geometry sleeps: Bullet then leaves its bounds alone, and we
        // refresh them when its object moves. Triggers stay awake so that a
        // resting body keeps reporting inside them.
        if (!p.trigger) o->forceActivationState(ISLAND_SLEEPING);
        p.object = std::move(o);
    }

    // Takes a collider out of Bullet, either as an object of its own or as a part of a body, but
    // leaves it registered. The caller dispatches the collected exits once it has finished.
    void detach(ProxyRec& p, std::vector<PendingExit>& exits) {
        if (p.object) {
            retire(p.part, exits);
            world.removeCollisionObject(p.object.get());
            p.object.reset();
        }
        // A solid part has no participant of its own: its contacts run under the body's id. The
        // body's pairs therefore stay while other parts remain and are dropped only with the last
        // one.
        if (p.body) {
            BodyRec& b = *p.body;
            std::erase(b.parts, &p);
            b.compound->removeChildShape(p.build.shape.get());
            b.dirty = true;
            p.body = nullptr;
            if (b.parts.empty()) dropPairs(b.part.id, exits);
        }
    }

    // Puts a collider where it belongs: triggers and colliders without a body get their own Bullet
    // object, solid ones join the compound of their body.
    void assign(ProxyRec& p, std::vector<PendingExit>& exits) {
        BodyRec* owner = p.collider->staticOnly() ? nullptr : bodyFor(p.collider->gameObject());
        if (p.trigger) {
            // Remembered so that collectPairs can leave out a trigger touching the body it sits
            // on; refreshed on each pass, as the owner may have changed.
            p.part.ownBodyId = owner ? owner->part.id : 0;
            if (!p.object) makeOwnObject(p);
            return;
        }
        // Nothing to do if the owner is the same. The second half matters for a collider with no
        // owner and no object yet, such as a new one or one whose body was just removed: it still
        // needs a static object.
        if (owner == p.body && (owner || p.object)) return;
        detach(p, exits);
        if (owner) {
            owner->parts.push_back(&p);
            p.body = owner;
            owner->dirty = true;
        } else {
            makeOwnObject(p);
        }
    }

    // The inWorld flag keeps an action from being added twice, which Bullet would not notice and
    // would run twice per step.
    void setActions(BodyRec& b, bool on) {
        for (auto& a : b.actions) {
            if (on && !a.inWorld) world.addAction(a.action);
            else if (!on && a.inWorld) world.removeAction(a.action);
            a.inWorld = on;
        }
    }

    // Stores the values it applied, so that syncBeforeStep can tell a later change by comparing.
    void applyDamping(BodyRec& b) {
        b.drag = b.rb->drag;
        b.angularDrag = b.rb->angularDrag;
        b.body->setDamping(bulletDamping(b.drag, dt), bulletDamping(b.angularDrag, dt));
    }

    void applyGravity(BodyRec& b) {
        b.useGravity = b.rb->useGravity;
        if (b.useGravity) {
            // The flag tells Bullet whether it may write the world's gravity into this body;
            // without it a body that has gravity switched off would get it back when the world's
            // gravity is set or the body is added again.
            b.body->setFlags(b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b.body->setGravity(world.getGravity());
        } else {
            b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.body->setGravity(btVector3(0, 0, 0));
        }
    }

    void applyActivation(BodyRec& b) {
        b.canSleep = b.rb->canSleep;
        if (b.kinematic || !b.canSleep) {
            // Forced, because Bullet's plain setter refuses to leave the DISABLE_DEACTIVATION
            // state; a body allowed to sleep again would otherwise stay awake forever.
            b.body->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            b.body->forceActivationState(ACTIVE_TAG);
            b.body->activate(true);
        }
    }

    // (Re)builds a body from its component and parts, at its object's pose.
    void buildBody(BodyRec& b) {
        Rigidbody& rb = *b.rb;
        const Pose pose = poseOf(rb.gameObject());
        const bool kin = rb.isKinematic;
        btVector3 lv(0, 0, 0), av(0, 0, 0);
        // Velocity survives a rebuild only from dynamic to dynamic, for instance when a collider
        // is added. A switch to or from kinematic starts at rest.
        if (b.body && !b.resetVelocity && !kin && !b.kinematic) {
            lv = b.body->getLinearVelocity();
            av = b.body->getAngularVelocity();
        }
        // Bullet sorts a body by its flags and collision group when it is added, so it is taken
        // out, changed and added again. The pair set is left alone: a contact that is back after
        // the next simulation counts as continuing, with no second enter.
        if (b.inWorld) {
            setActions(b, false);
            world.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        for (int n = b.compound->getNumChildShapes(); n > 0; --n) b.compound->removeChildShapeByIndex(n - 1);
        b.com = rb.centerOfMassOffset;
        // Bullet puts a body's origin at its centre of mass, so each part is shifted the other
        // way: with an offset of (0, -0.5, 0), a shape at the object's origin sits at (0, 0.5, 0)
        // in the compound.
        const btTransform comT(btQuaternion::getIdentity(), toBt(b.com));
        const btTransform comInv = comT.inverse();
        const engine::Quat inv = pose.rot.inverse();
        for (ProxyRec* p : b.parts) {
            // The part's place relative to the body is worked out from world poses, so it also
            // holds for colliders several levels down.
            const Pose cp = poseOf(p->collider->gameObject());
            const engine::Vec3 at = cp.pos + cp.rot.rotate(p->build.offset);
            const engine::Vec3 lp = inv.rotate(at - pose.pos);
            const engine::Quat lr = (inv * cp.rot).normalized();
            b.compound->addChildShape(comInv * toBt(lp, lr), p->build.shape.get());
        }
        // Keeps the configured mass, not the raised one below; otherwise a mass of 0 would differ
        // at each step and rebuild the body every time.
        b.mass = rb.mass;
        // Bullet takes zero mass to mean immovable. That is right for a kinematic body; a dynamic
        // one gets at least 0.001.
        const btScalar mass = kin ? 0 : std::max(rb.mass, 1e-3f);
        btVector3 inertia(0, 0, 0);
        if (!kin) {
            // Without shapes there are no bounds to compute inertia from, so a plain value is
            // used: mass 10 gives 4 about each axis.
            if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
            else inertia = btVector3(1, 1, 1) * (mass * 0.4f);
        }
        b.motion.pose = toBt(pose.pos, pose.rot) * comT;
        if (!b.body) {
            btRigidBody::btRigidBodyConstructionInfo ci(mass, &b.motion, b.compound.get(), inertia);
            ci.m_linearSleepingThreshold = kSleepLinear;
            ci.m_angularSleepingThreshold = kSleepAngular;
            ci.m_friction = 0.6f;
            b.body = std::make_unique<btRigidBody>(ci);
            b.body->setUserPointer(&b.part);
        } else {
            // The same btRigidBody is kept over rebuilds, so pointers to it stay valid while the
            // record lives.
            b.body->setCollisionShape(b.compound.get());
            b.body->setMassProps(mass, inertia);
            b.body->setWorldTransform(b.motion.pose);
        }
        // Set along with the pose, so that Bullet does not see the rebuild as a movement from the
        // old place.
        b.body->setInterpolationWorldTransform(b.motion.pose);
        // The world tensor depends on both the mass properties and the rotation, so it comes after
        // both.
        b.body->updateInertiaTensor();
        // Bullet marks a body of zero mass as static. The mark is cleared before the body is
        // added, since Bullet would otherwise put a kinematic body to sleep and not list it among
        // the moving ones.
        int flags = b.body->getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.body->setCollisionFlags(flags);
        b.kinematic = kin;
        b.body->setLinearVelocity(lv);
        b.body->setAngularVelocity(av);
        b.body->setInterpolationLinearVelocity(lv);
        b.body->setInterpolationAngularVelocity(av);
        b.body->clearForces();
        applyDamping(b);
        world.addRigidBody(b.body.get(), kin ? kGroupKinematic : kGroupDynamic, kin ? kMaskKinematic : kMaskDynamic);
        // Has to follow addRigidBody, which may write the world's gravity into the body.
        applyGravity(b);
        applyActivation(b);
        b.inWorld = true;
        // Actions run only on dynamic bodies; those of a kinematic body wait here until it is
        // rebuilt as dynamic.
        if (!kin) setActions(b, true);
        b.last = pose;
        b.dirty = false;
        b.resetVelocity = false;
    }

    // Before a step: bodies and colliders take what code changed.
    void syncBeforeStep() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            Rigidbody& rb = *b.rb;
            // These changes need a full rebuild. Mass is not compared for a kinematic body, which
            // is built with zero mass whatever the field says.
            if (b.dirty || rb.isKinematic != b.kinematic || !(rb.centerOfMassOffset == b.com) ||
                (!b.kinematic && rb.mass != b.mass)) {
                buildBody(b);
                continue;
            }
            if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) applyDamping(b);
            if (rb.useGravity != b.useGravity) {
                applyGravity(b);
                // A sleeping body would not react to the new setting until something touched it.
                b.body->activate(true);
            }
            if (rb.canSleep != b.canSleep) applyActivation(b);
            const Pose pose = poseOf(rb.gameObject());
            // Only the motion state is set: Bullet reads it during the step and works out the
            // body's velocity from the distance moved, which is what lets it push dynamic bodies.
            if (b.kinematic) {
                b.motion.pose = toBt(pose.pos, pose.rot) * btTransform(btQuaternion::getIdentity(), toBt(b.com));
            } else if (!(pose == b.last)) {
                // Code moved the object: the body goes where it was put.
                const btTransform t =
                    toBt(pose.pos, pose.rot) * btTransform(btQuaternion::getIdentity(), toBt(b.com));
                // Both transforms are set, so the jump is not taken for motion; the velocity is
                // left as it was.
                b.body->setWorldTransform(t);
                b.body->setInterpolationWorldTransform(t);
                b.motion.pose = t;
                b.body->activate(true);
                world.updateSingleAabb(b.body.get());
                b.last = pose;
            }
        }
        for (auto& pp : proxies) {
            ProxyRec& p = *pp;
            // Parts of a body have no object of their own; they were placed in the compound when
            // the body was built.
            if (!p.object) continue;
            const Pose pose = poseOf(p.collider->gameObject());
            if (pose == p.last) continue;
            p.last = pose;
            p.object->setWorldTransform(placed(pose, p.build.offset));
            // Needed by hand, because forced bounds updates are off and static objects are asleep.
            world.updateSingleAabb(p.object.get());
        }
    }

    // After a step: dynamic bodies move their objects.
    void writeBack() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            // Kinematic bodies follow their objects, not the other way round, and a sleeping body
            // has not moved.
            if (!b.inWorld || b.kinematic || !b.body->isActive()) continue;
            // Bullet's transform is that of the centre of mass, so the offset is taken off again:
            // an unrotated body at height 1.5 with an offset of -0.5 puts its object at 2.0.
            const btTransform t =
                b.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), toBt(b.com)).inverse();
            engine::Transform& tr = b.rb->gameObject().transform();
            tr.setPosition(toEngine(t.getOrigin()));
            tr.setRotation(toEngine(t.getRotation()));
            // Read back instead of copied from t, because the trip through the parent's transform
            // can round. The exact comparison in syncBeforeStep would otherwise take the
            // difference for a move made by code.
            b.last = poseOf(b.rb->gameObject());
        }
    }

    // The touching pairs of this step, one entry per pair, sorted by key.
    void collectPairs() {
        touching.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* mf = dispatcher.getManifoldByIndexInternal(i);
            const int points = mf->getNumContacts();
            // A manifold without points means that only the bounds overlap.
            if (points == 0) continue;
            auto* a = static_cast<Participant*>(mf->getBody0()->getUserPointer());
            auto* b = static_cast<Participant*>(mf->getBody1()->getUserPointer());
            if (!a || !b || a == b || a->id == 0 || b->id == 0) continue;
            if (a->trigger && b->trigger) continue;
            // A trigger does not report the body it belongs to.
            if ((a->trigger && a->ownBodyId == b->id) || (b->trigger && b->ownBodyId == a->id)) continue;
            // The pair takes its closest point; the distance is negative where the shapes overlap.
            btScalar d = std::numeric_limits<btScalar>::max();
            for (int j = 0; j < points; ++j) d = std::min(d, mf->getContactPoint(j).getDistance());
            PairState s;
            s.lo = std::min(a->id, b->id);
            s.hi = std::max(a->id, b->id);
            s.key = key(s.lo, s.hi);
            s.trigger = a->trigger || b->trigger;
            s.distance = d;
            touching.push_back(s);
        }
        std::sort(touching.begin(), touching.end(), [](const PairState& x, const PairState& y) {
            // Sorting by distance within a key puts the closest entry first, which is the one
            // std::unique keeps.
            return x.key != y.key ? x.key < y.key : x.distance < y.distance;
        });
        // Several manifolds of one pair (compound shapes) keep the first, closest.
        touching.erase(std::unique(touching.begin(), touching.end(),
                                   [](const PairState& x, const PairState& y) { return x.key == y.key; }),
                       touching.end());
    }

    // Merges this step's touching pairs into the pair set, listing the events.
    void diffPairs() {
        next.clear();
        events.clear();
        exitEvents.clear();
        // Both lists are sorted by key, so one pass is enough. If current holds pairs 1 and 2 and
        // touching holds 2 and 3, then 1 has ended, 2 goes on and 3 is new.
        std::size_t i = 0, j = 0;
        while (i < current.size() || j < touching.size()) {
            if (j == touching.size() || (i < current.size() && current[i].key < touching[j].key)) {
                // Only triggers have an exit event; a solid pair that ends just leaves the set.
                if (current[i].trigger) {
                    ExitEvent e;
                    e.pair = current[i];
                    // Taken now, while the participants are known, since a handler may remove them
                    // before this exit is delivered.
                    if (Participant* a = lookup(e.pair.lo)) e.lo = a->object;
                    if (Participant* b = lookup(e.pair.hi)) e.hi = b->object;
                    exitEvents.push_back(std::move(e));
                }
                ++i;
            } else if (i == current.size() || touching[j].key < current[i].key) {
                const PairState& s = touching[j];
                // A pair that has contact points but is still apart is not stored, so the next
                // step looks at it as new again.
                if (s.distance <= kEnterDistance) {
                    next.push_back(s);
                    // A new trigger pair gets its enter and its first stay in the same step, in
                    // that order.
                    if (s.trigger) {
                        events.push_back({PairEvent::Enter, s.key});
                        events.push_back({PairEvent::Stay, s.key});
                    } else {
                        events.push_back({PairEvent::Collision, s.key});
                    }
                }
                ++j;
            } else {
                // The old entry is kept, not the one from touching, because only the old one
                // carries the entered flags.
                next.push_back(current[i]);
                if (current[i].trigger) events.push_back({PairEvent::Stay, current[i].key});
                ++i;
                ++j;
            }
        }
        current.swap(next);
    }

    // Sends this step's events, exits first. A handler may remove components at any point, so
    // nothing found before a dispatch is relied on after it without a fresh lookup.
    void deliver(engine::Engine& e) {
        dispatching = true;
        for (std::size_t k = 0; k < exitEvents.size(); ++k) {
            if (exitEvents[k].done) continue;
            // Marked before the call: if the handler removes one of the two, dropPairs must not
            // collect the same exit again.
            exitEvents[k].done = true;
            const ExitEvent x = exitEvents[k];
            dispatchExits(e, {{x.lo, x.hi, x.pair.enteredLo, x.pair.enteredHi}});
        }
        for (std::size_t k = 0; k < events.size(); ++k) {
            const PairEvent ev = events[k];
            PairState* s = findCurrent(ev.key);
            // An earlier handler has removed this pair, so its remaining events lapse.
            if (!s) continue;
            Participant* a = lookup(s->lo);
            Participant* b = lookup(s->hi);
            if (!a || !b) continue;
            // The locks keep both objects alive until both sides have been told.
            auto lo = a->object.lock();
            auto hi = b->object.lock();
            if (!lo || !hi) continue;
            switch (ev.kind) {
            case PairEvent::Enter:
                // Set before the call, so that a handler that removes one of the pair still leaves
                // this side owed an exit, while the other side, which never saw the enter, gets
                // none.
                s->enteredLo = true;
                e.dispatchTriggerEnter(*lo, *hi);
                // Looked up again, as the handler may have erased pairs and left the old pointer
                // dangling.
                if ((s = findCurrent(ev.key))) {
                    s->enteredHi = true;
                    e.dispatchTriggerEnter(*hi, *lo);
                }
                break;
            case PairEvent::Stay:
                if (s->enteredLo) e.dispatchTriggerStay(*lo, *hi);
                if ((s = findCurrent(ev.key)) && s->enteredHi) e.dispatchTriggerStay(*hi, *lo);
                break;
            case PairEvent::Collision:
                e.dispatchCollisionEnter(*lo, *hi);
                e.dispatchCollisionEnter(*hi, *lo);
                break;
            }
        }
        dispatching = false;
        exitEvents.clear();
    }
};

// ---- construction ----------------------------------------------------------------

PhysicsWorld::PhysicsWorld(engine::Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {
    impl_->world.setGravity(btVector3(0, -9.81f, 0));
    // Several contact points per step for flat faces resting on the ground
    // and on boxes, so shapes stand steady instead of rocking on one point.
    impl_->config.setPlaneConvexMultipointIterations();
    impl_->config.setConvexConvexMultipointIterations();
    // Static geometry does not move unless its object does; we refresh it then.
    impl_->world.setForceUpdateAllAabbs(false);
}

// The engine's service: which world is its physics. The world holds it
// weakly; once it has expired the engine is gone (engines release their
// services when they are destroyed) and the world leaves the engine alone.
struct PhysicsWorld::Installed {
    PhysicsWorld* world = nullptr;
};

PhysicsWorld::~PhysicsWorld() {
    // An expired slot means the engine is gone, so engine_ is touched only inside this block.
    if (const auto slot = installed_.lock()) {
        if (slot->world == this) slot->world = nullptr;
        // Another world may have been installed since; its link to the engine is left alone.
        if (engine_.physics() == this) engine_.setPhysics(nullptr);
    }
    Impl& m = *impl_;
    // Clearing the back pointers matters as much as leaving Bullet: a component that outlives the
    // world would otherwise call removeBody on it from its destructor. No trigger exits are sent.
    for (auto& b : m.bodies) {
        m.setActions(*b, false);
        if (b->inWorld) m.world.removeRigidBody(b->body.get());
        b->inWorld = false;
        WorldAccess::world(*b->rb) = nullptr;
        WorldAccess::rec(*b->rb) = nullptr;
    }
    for (auto& p : m.proxies) {
        if (p->object) m.world.removeCollisionObject(p->object.get());
        WorldAccess::world(*p->collider) = nullptr;
        WorldAccess::rec(*p->collider) = nullptr;
    }
    // The list is emptied before the callbacks run, so one that calls detachAction finds nothing
    // to change under this loop.
    auto bodies = std::move(m.bodies);
    m.bodies.clear();
    for (auto& b : bodies)
        for (auto& a : b->actions)
            if (a.dropped) a.dropped();
    // Bodies go before the colliders' records, because their compounds point to the shapes those
    // records own.
    bodies.clear();
    m.proxies.clear();
}

std::shared_ptr<PhysicsWorld> install(engine::Engine& engine) {
    auto w = std::make_shared<PhysicsWorld>(engine);
    engine.setPhysics(w.get());
    auto slot = std::make_shared<PhysicsWorld::Installed>();
    slot->world = w.get();
    w->installed_ = slot;
    // The engine now holds the only strong reference to the slot, which is what makes its expiry a
    // sign that the engine is gone.
    engine.setService(std::move(slot));
    // Takes in components that were enabled before there was a world and so could not register in
    // OnEnable.
    engine.forEachObject(
        [&](engine::GameObject& o) {
            for (auto& c : o.components()) {
                if (!c->awake() || !c->isActiveAndEnabled()) continue;
                if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) w->addBody(*rb);
                else if (auto* col = dynamic_cast<Collider*>(c.get())) w->addCollider(*col);
            }
        },
        false);
    return w;
}

// Null both when no world was installed and when the installed one has been destroyed, since the
// destructor clears the slot.
PhysicsWorld* world(const engine::Engine& engine) {
    const auto* slot = engine.service<PhysicsWorld::Installed>();
    return slot ? slot->world : nullptr;
}

PhysicsWorld* world() {
    const engine::Engine* e = engine::Engine::current();
    return e ? world(*e) : nullptr;
}

bool raycast(const engine::Engine& engine, const engine::Vec3& origin, const engine::Vec3& direction,
             float maxDistance, RaycastHit* hit, const RaycastFilter& filter) {
    PhysicsWorld* w = world(engine);
    return w && w->raycast(origin, direction, maxDistance, hit, filter);
}

bool raycast(const engine::Vec3& origin, const engine::Vec3& direction, float maxDistance, RaycastHit* hit,
             const RaycastFilter& filter) {
    PhysicsWorld* w = world();
    return w && w->raycast(origin, direction, maxDistance, hit, filter);
}

// Does not flush, so components added since the last flush may not be in Bullet yet.
btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return impl_->world; }

void PhysicsWorld::setGravity(const engine::Vec3& g) {
    impl_->world.setGravity(toBt(g));
    // Bullet hands a new gravity only to bodies that are awake, so each dynamic body is set and
    // woken here.
    for (auto& b : impl_->bodies)
        if (b->inWorld && !b->kinematic) {
            impl_->applyGravity(*b);
            b->body->activate(true);
        }
}

engine::Vec3 PhysicsWorld::gravity() const { return toEngine(impl_->world.getGravity()); }

// The pair count covers triggers and solid contacts alike, as of the last step apart from pairs
// dropped since.
WorldStats PhysicsWorld::stats() const {
    return {impl_->proxies.size(), impl_->bodies.size(), impl_->current.size(), impl_->steps};
}

bool PhysicsWorld::isTrigger(const btCollisionObject* o) {
    if (!o) return false;
    if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return true;
    auto* p = static_cast<const Participant*>(o->getUserPointer());
    return p && p->trigger;
}

// For a body this is the object of the Rigidbody, not of the collider that was touched.
engine::GameObject* PhysicsWorld::objectOf(const btCollisionObject* o) {
    auto* p = o ? static_cast<const Participant*>(o->getUserPointer()) : nullptr;
    return p ? p->raw : nullptr;
}

// ---- registration ------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
    // A collider that already belongs to a world is left as it is, so adding twice does nothing.
    if (WorldAccess::world(c) || !c.hasObject()) return;
    auto p = std::make_unique<ProxyRec>();
    p->collider = &c;
    // The shape is built for the object's scale at this moment.
    p->build = c.buildShape(absScale(c.gameObject()));
    // Without a shape the collider stays unregistered and may be added again later.
    if (!p->build.shape) return;
    // Lets raycast get from a child of a compound back to its collider.
    p->build.shape->setUserPointer(p.get());
    p->trigger = c.isTrigger;
    p->part.proxy = p.get();
    p->part.trigger = p->trigger;
    WorldAccess::world(c) = this;
    WorldAccess::rec(c) = p.get();
    impl_->proxies.push_back(std::move(p));
    // No Bullet object yet: the body this collider belongs to may still be on its way, so the
    // choice is left to the flush.
    impl_->assignDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c, bool notify) {
    ProxyRec* p = WorldAccess::proxy(c);
    if (WorldAccess::world(c) != this || !p) return;
    std::vector<PendingExit> exits;
    impl_->detach(*p, exits);
    WorldAccess::world(c) = nullptr;
    WorldAccess::rec(c) = nullptr;
    std::erase_if(impl_->proxies, [p](const auto& x) { return x.get() == p; });
    // Comes last, when the record is gone and the lists are whole, because handlers may call back
    // into this world.
    if (notify) dispatchExits(engine_, exits);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (WorldAccess::world(rb) || !rb.hasObject()) return;
    auto b = std::make_unique<BodyRec>();
    b->rb = &rb;
    // Made without Bullet's tree over the children and with no room reserved; the shapes come in
    // buildBody.
    b->compound = std::make_unique<btCompoundShape>(false, 0);
    b->part.body = b.get();
    // The id is given at once, so that a trigger on this body can note its owner before the Bullet
    // body exists.
    impl_->enlist(b->part, rb.gameObject());
    WorldAccess::world(rb) = this;
    WorldAccess::rec(rb) = b.get();
    impl_->bodies.push_back(std::move(b));
    impl_->assignDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb, bool notify) {
    BodyRec* b = WorldAccess::body(rb);
    if (WorldAccess::world(rb) != this || !b) return;
    Impl& m = *impl_;
    std::vector<PendingExit> exits;
    // Saved first, because retire sets it to 0 and the triggers below are matched by it.
    const std::uint32_t id = b->part.id;
    m.retire(b->part, exits);
    m.setActions(*b, false);
    if (b->inWorld) m.world.removeRigidBody(b->body.get());
    b->inWorld = false;
    // The colliders stay registered. With no body and no object, the next flush gives them to a
    // body further up or makes them static.
    for (ProxyRec* p : b->parts) p->body = nullptr;
    b->parts.clear();
    for (auto& p : m.proxies)
        if (p->part.ownBodyId == id) p->part.ownBodyId = 0;
    m.assignDirty = true;
    // The actions outlive the record, so their callbacks run only after the body has fully left
    // the world.
    auto actions = std::move(b->actions);
    WorldAccess::world(rb) = nullptr;
    WorldAccess::rec(rb) = nullptr;
    std::erase_if(m.bodies, [b](const auto& x) { return x.get() == b; });
    for (auto& a : actions)
        if (a.dropped) a.dropped();
    if (notify) dispatchExits(engine_, exits);
}

void PhysicsWorld::attachAction(Rigidbody& rb, btActionInterface* action, std::function<void()> dropped) {
    // Builds pending bodies first, so that the action can join the world at once.
    flush();
    BodyRec* b = WorldAccess::body(rb);
    if (WorldAccess::world(rb) != this || !b || !action) return;
    b->actions.push_back({action, std::move(dropped), false});
    // On a kinematic body the action is only stored; buildBody adds it when the body turns
    // dynamic.
    if (b->inWorld && !b->kinematic) impl_->setActions(*b, true);
}

// Does not call dropped, which is for actions that go because their body or the world does. An
// unknown action is ignored.
void PhysicsWorld::detachAction(btActionInterface* action) {
    for (auto& b : impl_->bodies)
        for (auto it = b->actions.begin(); it != b->actions.end(); ++it)
            if (it->action == action) {
                if (it->inWorld) impl_->world.removeAction(action);
                b->actions.erase(it);
                // The erase has invalidated the iterator, so the loops must end here.
                return;
            }
}

// ---- stepping -------------------------------------------------------------------------

void PhysicsWorld::flush() {
    Impl& m = *impl_;
    std::vector<PendingExit> exits;
    // A collider switched between trigger and solid since it joined.
    for (std::size_t i = 0; i < m.proxies.size(); ++i) {
        ProxyRec& p = *m.proxies[i];
        if (p.collider->isTrigger == p.trigger) continue;
        // Detached under its old role first: a solid part has to leave its compound, and an
        // existing object has the wrong collision group. assign then places it anew.
        m.detach(p, exits);
        p.trigger = p.collider->isTrigger;
        p.part.trigger = p.trigger;
        m.assignDirty = true;
    }
    if (m.assignDirty) {
        m.assignDirty = false;
        // Before the rebuild below, because assign marks the bodies that gained or lost a part as
        // dirty.
        for (auto& p : m.proxies) m.assign(*p, exits);
    }
    for (auto& b : m.bodies)
        if (b->dirty) m.buildBody(*b);
    // Held back until all records agree again; a handler may well cause another flush, and the
    // list is local to this call.
    if (!exits.empty()) dispatchExits(engine_, exits);
}

void PhysicsWorld::step(double fixedDeltaTime) {
    Impl& m = *impl_;
    if (fixedDeltaTime <= 0) return;
    // Damping is converted for one step length, so a new length needs it converted again for
    // bodies already built.
    if (fixedDeltaTime != m.dt) {
        m.dt = fixedDeltaTime;
        for (auto& b : m.bodies)
            if (b->body) m.applyDamping(*b);
    }
    flush();
    m.syncBeforeStep();
    const auto tick = static_cast<btScalar>(fixedDeltaTime);
    // With one substep as long as the whole tick, Bullet simulates exactly once per call and does
    // not interpolate.
    m.world.stepSimulation(tick, 1, tick);
    ++m.steps;
    // Poses are written before any event goes out, so handlers see their objects where this step
    // has put them.
    m.writeBack();
    m.collectPairs();
    m.diffPairs();
    m.deliver(engine_);
}

// ---- queries ----------------------------------------------------------------------------

bool PhysicsWorld::raycast(const engine::Vec3& origin, const engine::Vec3& direction, float maxDistance,
                           RaycastHit* hit, const RaycastFilter& filter) {
    const engine::Vec3 dir = direction.normalized();
    // Written as a negation so that a NaN distance fails too; a zero direction has nowhere to go.
    if (!(maxDistance > 0) || dir.length() == 0) return false;
    // Brings in colliders and bodies that are waiting to be built. Transforms moved by code since
    // the last step are taken in by syncBeforeStep, not here.
    flush();
    auto accept = [&filter](const btCollisionObject* co) {
        auto* p = static_cast<const Participant*>(co->getUserPointer());
        // Objects put into the Bullet world directly, without a participant, are not hit.
        if (!p || p->id == 0) return false;
        if (p->trigger && !filter.hitTriggers) return false;
        return !(filter.ignore && isUnder(p->raw, filter.ignore));
    };
    RayQueryHit q;
    if (!castRay(impl_->world, toBt(origin), toBt(origin + dir * maxDistance), accept, q)) return false;
    if (hit) {
        *hit = {};
        auto* p = static_cast<const Participant*>(q.object->getUserPointer());
        hit->point = toEngine(q.point);
        hit->normal = toEngine(q.normal);
        // The direction has unit length, so the fraction scales straight to a distance: 0.25 of a
        // 40 metre ray is 10 metres.
        hit->distance = static_cast<float>(q.fraction) * maxDistance;
        hit->object = p->raw;
        // Triggers and static colliders lead straight to their collider. A body is a compound, so
        // the child index tells which collider was hit, and the reported object becomes that
        // collider's own.
        if (p->proxy) {
            hit->collider = p->proxy->collider;
        } else if (p->body) {
            hit->rigidbody = p->body->rb;
            const btCompoundShape& cs = *p->body->compound;
            if (q.child >= 0 && q.child < cs.getNumChildShapes())
                if (auto* part = static_cast<const ProxyRec*>(cs.getChildShape(q.child)->getUserPointer())) {
                    hit->collider = part->collider;
                    hit->object = &part->collider->gameObject();
                }
        }
    }
    return true;
}

} // namespace physics
