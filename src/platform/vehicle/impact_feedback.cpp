/*
 * Turns the velocity a contact takes from the vehicle into one strength value that scales sparks,
 * camera shake and sound. FixedUpdate stores the velocity ahead of the contact and
 * OnCollisionEnter subtracts it from the one afterwards, so a collision before the first stored
 * value is ignored. Sparks live in a pool: throwSparks restarts burnt-out ones, Update flies and
 * shrinks them, and OnDisable puts them all out.
 */
#include "platform/vehicle/impact_feedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/engine/reflection.h"
#include "platform/engine/render.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/follow_camera.h"

namespace vehicle {

CONVOY_REFLECT(ImpactFeedback) {
    r.field("lightClip", &ImpactFeedback::lightClip)
        .field("heavyClip", &ImpactFeedback::heavyClip)
        .field("minSpeed", &ImpactFeedback::minSpeed)
        .field("fullSpeed", &ImpactFeedback::fullSpeed)
        .field("maxShake", &ImpactFeedback::maxShake)
        .field("sparksAtFull", &ImpactFeedback::sparksAtFull)
        .computed("impacts", [](const ImpactFeedback& f) { return engine::Json(f.impacts()); })
        .computed("lastStrength", [](const ImpactFeedback& f) { return engine::Json(f.lastStrength()); })
        .computed("lastSound", [](const ImpactFeedback& f) { return engine::Json(f.lastSound()); })
        .computed("sparksFlying", [](const ImpactFeedback& f) { return engine::Json(f.sparksFlying()); });
}

namespace {
constexpr float kGravity = 9.81f;
constexpr float kHeavyFrom = 0.5f; // strength from which the heavy clip plays
} // namespace

float ImpactFeedback::strengthOf(float speed) const {
    // Written as negated tests so that NaN gives 0 too; the second keeps a zero loss from counting
    // when minSpeed is 0 or less.
    if (!(speed >= minSpeed) || !(speed > 0)) return 0;
    // The floor avoids dividing by zero when fullSpeed is not above minSpeed. With the defaults, 8
    // m/s gives 0.1 + 0.9 * 6 / 12 = 0.55.
    const float span = std::max(fullSpeed - minSpeed, 1e-3f);
    // A touch just over the threshold still shows: strength starts at 0.1.
    return std::clamp(0.1f + 0.9f * (speed - minSpeed) / span, 0.1f, 1.0f);
}

// A spark flies while its age is below its life; a newly built one has both at 0 and so counts as
// burnt out.
int ImpactFeedback::sparksFlying() const {
    int n = 0;
    for (const Spark& s : sparks_)
        if (s.age < s.life) ++n;
    return n;
}

void ImpactFeedback::Awake() { haveBefore_ = false; }

void ImpactFeedback::FixedUpdate() {
    if (auto* rb = getComponent<physics::Rigidbody>()) {
        before_ = rb->velocity();
        haveBefore_ = true;
    }
}

// Creates the source as a child of the vehicle on first use, and again if source_ no longer
// resolves.
engine::AudioSource* ImpactFeedback::soundSource() {
    if (engine::AudioSource* s = source_.get()) return s;
    engine::GameObject* o = engine().createObject("ImpactSound", &gameObject());
    auto* s = o->addComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->category = engine::AudioCategory::Effects;
    source_ = engine::Ref<engine::AudioSource>(s);
    return s;
}

// The collision callback names only the other object, so the point is estimated with a ray from 1
// m above the vehicle's origin. A purely vertical loss gives no direction to search, and the other
// object's position is used.
engine::Vec3 ImpactFeedback::contactPoint(engine::GameObject& other, const engine::Vec3& lost) const {
    // The other object lies against the way the contact pushed the vehicle.
    engine::Vec3 toward = lost * -1.0f;
    toward.y = 0;
    const engine::Vec3 centre = transform().position() + engine::Vec3{0, 1.0f, 0};
    if (toward.length() < 1e-4f) return other.transform().position();
    toward = toward.normalized();
    physics::RaycastHit hit;
    physics::RaycastFilter filter;
    filter.ignore = &gameObject();
    if (physics::raycast(engine(), centre, toward, 12.0f, &hit, filter)) return hit.point;
    // Nothing met within 12 m: settle for a point 2 m out on that side.
    return centre + toward * 2.0f;
}

void ImpactFeedback::OnCollisionEnter(engine::GameObject& other) {
    auto* rb = getComponent<physics::Rigidbody>();
    // Without a stored velocity there is nothing to subtract from.
    if (!rb || !haveBefore_ || rb->kinematic()) return;
    // Colliders of the ground (the road) meet the wheels' rays, not the body; a body that touches
    // the ground has landed, which is not a crash.
    if (other.getComponent<physics::GroundCollider>()) return;
    // Points the way the contact pushed: slowing from 10 to 3 m/s gives 7 m/s backwards, a
    // strength of 0.475 with the default speeds.
    const engine::Vec3 lost = rb->velocity() - before_;
    const float speed = lost.length();
    const float strength = strengthOf(speed);
    if (strength <= 0) return;
    ++impacts_;
    lastStrength_ = strength;
    const engine::Vec3 at = contactPoint(other, lost);
    throwSparks(at, lost, strength);
    // Only the vehicle the camera follows may shake it; crashes of others still spark and sound.
    if (FollowCamera* cam = FollowCamera::instance(engine()))
        if (cam->playerCar.get() && &cam->playerCar.get()->gameObject() == &gameObject()) cam->shake(maxShake * strength);
    // With the default speeds the heavy clip takes over at about 7.3 m/s lost.
    const bool heavy = strength >= kHeavyFrom;
    lastSound_ = heavy ? heavyClip : lightClip;
    // Runs from about 0.42 at the weakest impact (strength 0.1) to 1 at full strength.
    const float loud = 0.35f + 0.65f * strength;
    if (!lastSound_.empty())
        if (engine::AudioSource* s = soundSource()) s->playOneShot(engine().resources().audioClip(lastSound_), loud);
    // snprintf cuts text to these buffers, so a long clip name shortens the tail; the object's
    // path is joined as a string and is not cut.
    char head[64], tail[96];
    std::snprintf(head, sizeof head, "Impact: %.1f m/s against ", static_cast<double>(speed));
    // The spark count covers all in flight, including those left from an earlier impact.
    std::snprintf(tail, sizeof tail, " (%s): %s at %.2f, shake %.2f m, %d sparks", heavy ? "heavy" : "light",
                  lastSound_.c_str(), static_cast<double>(loud), static_cast<double>(maxShake * strength),
                  sparksFlying());
    engine().log().info(head + other.path() + tail);
}

void ImpactFeedback::throwSparks(const engine::Vec3& at, const engine::Vec3& lost, float strength) {
    engine::GameObject* holder = holder_.get();
    if (!holder) {
        // Kept apart from the vehicle, so that sparks in flight are not carried along with it.
        holder = engine().createObject("ImpactSparks");
        holder_ = engine::Ref<engine::GameObject>(holder);
    }
    engine::Vec3 away = lost;
    away.y = 0;
    away = away.length() > 1e-4f ? away.normalized() : engine::Vec3{0, 0, 1};
    const engine::Vec3 side = engine::cross(away, engine::Vec3{0, 1, 0});
    // With 24 at full, strength 0.55 gives 13 sparks, while 0.1 would round to 2 and is raised to
    // 4.
    const int count = std::max(4, static_cast<int>(std::lround(static_cast<float>(sparksAtFull) * strength)));
    int made = 0;
    // Reuse sparks that have burnt out before making new ones.
    for (std::size_t k = 0; made < count; ++k) {
        // The loop ends only when enough sparks are made, so the pool grows to the most ever
        // needed at once and is then reused.
        if (k == sparks_.size()) {
            engine::GameObject* o = engine().createObject("Spark", holder);
            auto* mr = o->addComponent<engine::MeshRenderer>();
            mr->shape = engine::MeshShape::Cube;
            mr->color = {1.0f, 0.72f, 0.25f, 1};
            mr->glow = {1.0f, 0.6f, 0.15f, 1};
            mr->castShadows = false;
            Spark s;
            s.object = engine::Ref<engine::GameObject>(o);
            sparks_.push_back(s);
        }
        // Taken after the push_back above, which may move the elements and would leave an earlier
        // reference dangling.
        Spark& s = sparks_[k];
        engine::GameObject* o = s.object.get();
        if (!o || s.age < s.life) continue;
        // Out of the whole width of the contact, fanning sideways and up (so that they show past
        // the vehicle's own body), faster and longer the harder the hit.
        const float spread = random_.range(-1.0f, 1.0f), up = random_.range(0.6f, 1.6f);
        const float fast = (4.0f + 7.0f * strength) * random_.range(0.6f, 1.0f);
        s.velocity = (away * 0.5f + side * (spread * 1.4f) + engine::Vec3{0, up, 0}).normalized() * fast;
        s.age = 0;
        s.life = random_.range(0.35f, 0.8f);
        s.size = random_.range(0.14f, 0.26f);
        o->transform().setPosition(at + side * (spread * 1.3f) + engine::Vec3{0, random_.range(0.0f, 0.8f), 0});
        // Four times longer in z, the axis Update turns along the flight with lookAt.
        o->transform().setLocalScale({s.size, s.size, s.size * 4});
        o->setActive(true);
        ++made;
    }
}

void ImpactFeedback::Update() {
    const float dt = static_cast<float>(engine().time().deltaTime);
    for (Spark& s : sparks_) {
        engine::GameObject* o = s.object.get();
        if (!o || s.age >= s.life) continue;
        s.age += dt;
        if (s.age >= s.life) {
            // Hidden rather than destroyed, so throwSparks can use the object again.
            o->setActive(false);
            continue;
        }
        // Speed changes before position, so this frame's move already includes the fall.
        s.velocity.y -= kGravity * dt;
        engine::Transform& t = o->transform();
        t.setPosition(t.position() + s.velocity * dt);
        // Streaks along their flight that shrink as they cool.
        if (s.velocity.length() > 1e-3f) t.lookAt(t.position() + s.velocity);
        const float k = s.size * (1 - s.age / s.life);
        t.setLocalScale({k, k, k * 4});
    }
}

void ImpactFeedback::OnDisable() {
    for (Spark& s : sparks_) {
        // Marks each spark as burnt out, so none hangs in mid-air without Update and all are free
        // for reuse.
        s.age = s.life;
        if (engine::GameObject* o = s.object.get()) o->setActive(false);
    }
    // A velocity from before the pause would look like a huge loss at the first contact after
    // enabling again.
    haveBefore_ = false;
}

} // namespace vehicle
