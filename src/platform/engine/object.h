#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace engine {

class Component;
class GameObject;
class Engine;

// Position, rotation and scale of a scene object, local to its parent.
// World values are derived through the parent chain on request.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) { localPosition_ = p; }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) { localRotation_ = q.normalized(); }
    Vec3 localEulerAngles() const { return localRotation_.toEuler(); }
    void setLocalEulerAngles(const Vec3& deg) { localRotation_ = Quat::fromEuler(deg); }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) { localScale_ = s; }

    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const { return rotation().toEuler(); }
    void setEulerAngles(const Vec3& deg) { setRotation(Quat::fromEuler(deg)); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation().rotate({0, 0, 1}); }
    Vec3 right() const { return rotation().rotate({1, 0, 0}); }
    Vec3 up() const { return rotation().rotate({0, 1, 0}); }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    void lookAt(const Vec3& worldTarget, const Vec3& up = {0, 1, 0});
    void rotate(const Vec3& eulerDegrees); // about local axes

    GameObject& gameObject() const { return owner_; }

private:
    GameObject& owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

// A node of a scene: name, tag, active flag, parent, ordered children,
// transform and components.
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    // Moves this object under `parent` (nullptr: a root of its scene), keeping
    // its world position unless keepWorld is false.
    void setParent(GameObject* parent, bool keepWorld = true);
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t index) const;
    // Direct child by name, or a relative path "A/B/C"; inactive objects included.
    GameObject* findChild(std::string_view nameOrPath) const;
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    std::size_t siblingIndex() const;
    // "/Root/Child/Grandchild"
    std::string path() const;
    GameObject* root();

    // Components
    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* addComponent();
    Component* addComponent(std::shared_ptr<Component> component);
    Component* getComponentByClass(std::string_view className) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    bool surviveSceneLoads() const { return survive_; }
    void setSurviveSceneLoads(bool s);
    bool destroyPending() const { return destroyPending_; }
    std::uint64_t id() const { return id_; }
    int sceneHandle() const { return scene_; }
    // The engine whose world holds this object; null while it is off-world
    // (built but not adopted yet, or destroyed).
    Engine* engine() const { return engine_; }

private:
    friend class Engine;
    friend class Component;

    void propagateActive(bool parentActive);
    void awakeIfNeeded();

    std::string name_;
    std::string tag_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // false until attached to the live world
    bool live_ = false;              // part of the engine's world
    bool inRoots_ = false;           // held in the engine's list of roots
    bool detachMark_ = false;        // leaving that list in the current batch
    bool survive_ = false;
    bool destroyPending_ = false;
    int scene_ = 0;
    std::uint64_t id_ = 0;
    Engine* engine_ = nullptr;
    Transform transform_{*this};
    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

} // namespace engine

#include "platform/engine/component.h"

namespace engine {

template <class T> T* GameObject::getComponent() const {
    for (auto& c : components_)
        if (!c->destroyPending())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto& c : components_)
        if (!c->destroyPending())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) {
        auto sub = ch->getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T> T* GameObject::addComponent() {
    auto c = std::make_shared<T>();
    T* raw = c.get();
    addComponent(std::move(c));
    return raw;
}

} // namespace engine
