#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/ref.h"
#include "platform/engine/routine.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
struct ClassInfo;

// Base of every scene component. The engine calls the callbacks below:
//   Awake      once, when the object is first active in the hierarchy
//   OnEnable   each time the component becomes active and enabled
//   Start      once, at the start phase of the next frame, before its first Update
//   Update / FixedUpdate / LateUpdate  per frame / per physics step / late per frame
//   OnTrigger* / OnCollisionEnter       physics contacts, with the other object
//   OnDisable  when it stops being active and enabled
//   OnDestroy  when destroyed (at the end of the frame), if it was awake
//   OnApplicationQuit
// Every concrete class is registered in the reflection table (see reflection.h)
// and names itself through CONVOY_COMPONENT(ClassName).
class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual const ClassInfo& classInfo() const = 0;
    const std::string& className() const;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    bool hasObject() const { return object_ != nullptr; }
    // The engine that runs this component: its object's engine once the
    // object is live; before that (and after destruction) the current engine.
    Engine& engine() const;
    // The same, or null when the object is not live and no engine exists.
    Engine* findEngine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;
    bool destroyPending() const { return destroyPending_; }
    bool awake() const { return awoken_; }
    bool started() const { return started_; }

    template <class T> T* getComponent() const;

    // Delayed calls of one of this component's methods, by name, in game time.
    void invoke(const std::string& method, double delaySeconds);
    void invokeRepeating(const std::string& method, double delaySeconds, double repeatSeconds);
    void cancelInvoke();
    void cancelInvoke(const std::string& method);
    bool isInvoking(const std::string& method) const;

    // Routines. By name: a routine method registered in the reflection table.
    RoutineHandle startRoutine(const std::string& name);
    RoutineHandle startRoutine(Routine routine, std::string name = {});
    void stopRoutine(const std::string& name);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Calls a registered method by name (no argument). Returns false if there is none.
    bool callMethod(std::string_view name);

    // Callbacks
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(GameObject& /*other*/) {}
    virtual void OnTriggerStay(GameObject& /*other*/) {}
    virtual void OnTriggerExit(GameObject& /*other*/) {}
    virtual void OnCollisionEnter(GameObject& /*other*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    std::uint32_t invokeGeneration() const { return invokeGeneration_; }

private:
    friend class GameObject;
    friend class Engine;

    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false; // OnEnable delivered and OnDisable not yet
    bool destroyPending_ = false;
    bool destroyedCalled_ = false;
    std::uint32_t invokeGeneration_ = 0; // bumped to drop pending calls and routines
    // Slots in the engine's component lists (all, per frame, per physics step,
    // late per frame); -1 where it is not listed.
    std::size_t listIndex_[4] = {static_cast<std::size_t>(-1), static_cast<std::size_t>(-1),
                                 static_cast<std::size_t>(-1), static_cast<std::size_t>(-1)};
};

} // namespace engine

// Declares the reflection hook of a component class; pair it with a
// registration in the module's registerTypes() (see reflection.h).
#define CONVOY_COMPONENT(ClassName)                                         \
public:                                                                     \
    static const ::engine::ClassInfo& staticClassInfo();                    \
    const ::engine::ClassInfo& classInfo() const override { return staticClassInfo(); }

#include "platform/engine/object.h"

namespace engine {
template <class T> T* Component::getComponent() const { return object_ ? object_->getComponent<T>() : nullptr; }
} // namespace engine
