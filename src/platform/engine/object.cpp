/*
 * Derives world poses from local ones and carries activation through the object tree. Only local
 * values are stored, so each world read walks up the parents and each world write converts back
 * through them. For a live object, a change of active state, component or parent runs callbacks at
 * once through its engine; before that, the calls mostly just record state. Callbacks may reshape
 * the tree, so the activation loops work on copies and recheck after each step.
 */
#include "platform/engine/object.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

namespace engine {

// ---- Transform -----------------------------------------------------------------

static GameObject* parentOf(const Transform& t) { return t.gameObject().parent(); }

Quat Transform::rotation() const {
    GameObject* p = parentOf(*this);
    return p ? (p->transform().rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(const Quat& world) {
    GameObject* p = parentOf(*this);
    // The parent's inverse goes on the left to cancel the factor that rotation() puts there.
    localRotation_ = p ? (p->transform().rotation().inverse() * world).normalized() : world.normalized();
}

// Multiplies axis by axis and ignores rotation, so the result is approximate for a turned child of
// an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
    GameObject* p = parentOf(*this);
    return p ? scaleEach(p->transform().lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return position() + rotation().rotate(scaleEach(lossyScale(), local));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Vec3 d = rotation().inverse().rotate(world - position());
    const Vec3 s = lossyScale();
    // An axis scaled to 0 cannot be undone, so it yields 0 instead of infinity or NaN.
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

Vec3 Transform::position() const {
    GameObject* p = parentOf(*this);
    return p ? p->transform().transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vec3& world) {
    GameObject* p = parentOf(*this);
    // With an unrotated parent at (10, 0, 0) scaled by 2, world (14, 0, 0) is stored as (2, 0, 0).
    localPosition_ = p ? p->transform().inverseTransformPoint(world) : world;
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
    const Vec3 dir = target - position();
    if (dir.length() < 1e-6f) return;
    setRotation(Quat::lookRotation(dir, up));
}

void Transform::rotate(const Vec3& eulerDegrees) {
    // Multiplying on the right turns about the object's own axes, not the parent's.
    localRotation_ = (localRotation_ * Quat::fromEuler(eulerDegrees)).normalized();
}

// ---- GameObject --------------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // A child kept alive elsewhere must not point at a parent that is gone.
    for (auto& k : children_)
        if (k->parent_ == this) k->parent_ = nullptr;
    // Only components that something else also owns outlive this object, so only they need the
    // pointer cleared.
    for (auto& c : components_)
        if (c.use_count() > 1 && c->object_ == this) c->object_ = nullptr;
}

GameObject* GameObject::child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

// Empty parts and "." are skipped, so "a//b" and "./a/b/" find the same child and an empty path
// returns this object. Inactive children are found too; among equal names the first one not
// pending destruction wins.
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part && !c->destroyPending_) { next = c.get(); break; }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

std::size_t GameObject::siblingIndex() const {
    if (!parent_) return 0;
    for (std::size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return i;
    return 0;
}

std::string GameObject::path() const {
    std::string p = "/" + name_;
    for (GameObject* a = parent_; a; a = a->parent_) p = "/" + a->name_ + p;
    return p;
}

GameObject* GameObject::root() {
    GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return r;
}

Component* GameObject::getComponentByClass(std::string_view className) const {
    for (auto& c : components_)
        if (!c->destroyPending() && c->className() == className) return c.get();
    return nullptr;
}

Component* GameObject::addComponent(std::shared_ptr<Component> component) {
    Component* raw = component.get();
    raw->object_ = this;
    components_.push_back(std::move(component));
    if (live_) {
        Engine* e = engine_;
        e->registerComponent(*raw);
        if (activeInHierarchy_) {
            // Set before the call, so that toggling the object inside Awake cannot run Awake
            // again.
            raw->awoken_ = true;
            raw->Awake();
            // Awake may have disabled or destroyed the component or deactivated the object, hence
            // the second look at all three.
            if (raw->enabled_ && activeInHierarchy_ && !raw->destroyPending_) e->onComponentActivated(*raw);
        }
    }
    return raw;
}

// The flag lands on the current root, even when called on a child, and does not follow the child
// to another tree later.
void GameObject::setSurviveSceneLoads(bool s) {
    GameObject* r = root();
    r->survive_ = s;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!live_) return;
    propagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Brings this subtree in line with the parent's state. An object whose effective state stays the
// same ends the descent, as nothing changes for its children either: a child switched off by
// itself stays off when its parent turns on.
void GameObject::propagateActive(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !destroyPending_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Engine* e = engine_ ? engine_ : Engine::current();
    // Copies: callbacks may add or remove components and children.
    const auto comps = components_;
    for (auto& c : comps) {
        // The nested call that flipped the state has already dealt with the components, so going
        // on would apply an outdated state.
        if (activeInHierarchy_ != now) return; // a callback flipped us back
        if (c->destroyPending_) continue;
        if (now) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (c->enabled_ && activeInHierarchy_) e->onComponentActivated(*c);
        } else {
            // This and stopRoutines also apply to disabled components; only the deactivation call
            // depends on enabledCalled_.
            ++c->invokeGeneration_;
            e->stopRoutines(*c, nullptr);
            if (c->enabledCalled_) e->onComponentDeactivated(*c);
        }
    }
    const auto kids = children_;
    for (auto& k : kids) {
        if (activeInHierarchy_ != now) return;
        // A callback may have moved this child elsewhere, and then its state follows the new
        // parent.
        if (k->parent_ == this) k->propagateActive(now);
    }
}

void GameObject::setParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    for (GameObject* a = newParent; a; a = a->parent_)
        if (a == this) return; // would make a cycle
    // World values depend on the parent chain, so they must be read before the links change.
    const Vec3 wp = transform_.position();
    const Quat wr = transform_.rotation();
    const Vec3 ws = transform_.lossyScale();
    // Keeps the object alive while the old parent's list or the engine's root list drops its
    // reference. The object must already be owned by a shared_ptr.
    std::shared_ptr<GameObject> self = shared_from_this();
    Engine* e = engine_;
    if (parent_) {
        std::erase_if(parent_->children_, [this](auto& c) { return c.get() == this; });
    } else if (live_ && e) {
        e->detachRoot(*this);
    }
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(self);
    else if (live_ && e) e->attachRoot(self);
    if (keepWorld) {
        transform_.setPosition(wp);
        transform_.setRotation(wr);
        const Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3{1, 1, 1};
        // World scale 6 under a parent scaled by 2 becomes local 3. A zero parent axis keeps the
        // world figure as it is.
        auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
        transform_.setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    // Comes last so that callbacks see the new parent and the final pose.
    if (live_) propagateActive(newParent ? newParent->activeInHierarchy_ : true);
}

} // namespace engine
