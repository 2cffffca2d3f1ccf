#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/app_services.h"
#include "platform/engine/component.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/random.h"
#include "platform/engine/routine.h"
#include "platform/engine/time.h"

namespace engine {

class PrefStore;
class Resources;
struct MethodInfo;

// The physics world plugs in here; the engine calls step() once per fixed tick.
// The world delivers trigger and contact callbacks through Engine::dispatch*.
class PhysicsHook {
public:
    virtual ~PhysicsHook() = default;
    virtual void step(double fixedDeltaTime) = 0;
};

// Points in the frame where platform systems (tweens, animation, backends,
// downloads, ad networks) do their work. In frame order:
enum class FramePhase {
    Input,      // backends fill Input; downloads and ad networks deliver results
    AfterStart, // after the start phase, before physics
    Tweens,     // after per-frame callbacks, delayed calls and routines
    Animation,  // after tweens, before late per-frame callbacks
    Present,    // after late per-frame callbacks: drawing, audio
    EndOfFrame, // after destruction and scene switch
};

// Builds a scene's objects into the engine (the scene-file loader installs one).
// Returns false and fills `error` when the scene cannot be loaded.
using SceneBuilder = std::function<bool(Engine&, const std::string& sceneName, std::string& error)>;
// Builds a copy of a template under `parent`; throws std::runtime_error on a bad template.
using TemplateBuilder = std::function<GameObject*(Engine&, const ObjectTemplate&, GameObject* parent)>;

struct EngineStats {
    std::size_t liveObjects = 0;
    std::size_t liveComponents = 0;
    std::size_t pendingDelayedCalls = 0;
    std::size_t runningRoutines = 0;
};

// The engine: world of scene objects, frame loop, time, delayed calls,
// routines, scene switching and the services game code reaches through it.
// A run's state has one owner: every object that goes live (adopt,
// createObject, instantiate, scene loads) records its engine, components
// reach it through Component::engine(), and every platform system (physics
// world, tweens, simulated ads, downloads, the autopilot maker, single-live
// slots) is a service of the engine. Several engines may live in one process
// and stay apart.
//
// One engine is "current" besides: the last constructed, and the one running
// while it runs a frame, loads a scene, quits or is destroyed. Only code that
// has no object (start-up, the runner, free helpers) reaches it, through
// Engine::current() or the free shorthands at the end of this file.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    // ---- world ------------------------------------------------------------
    // A new root object (or child of `parent`), live at once.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Adds an object tree built off-world (all components attached) to the
    // world as a root or under `parent`; Awake/OnEnable run for its active part.
    GameObject* adopt(std::shared_ptr<GameObject> tree, GameObject* parent = nullptr);
    // Destruction happens at the end of the frame.
    void destroy(GameObject* object);
    void destroy(Component* component);

    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
    // By name (anywhere in the hierarchy) or by path "/A/B"; active objects only.
    GameObject* find(std::string_view nameOrPath) const;
    // By path "/A/B", inactive objects included.
    GameObject* findPath(std::string_view path) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    Component* findComponentByClass(std::string_view className, bool includeInactive = false) const;
    // Visits every live object, depth first in hierarchy order.
    void forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true) const;

    // ---- scenes -----------------------------------------------------------
    void setSceneBuilder(SceneBuilder b) { sceneBuilder_ = std::move(b); }
    void setTemplateBuilder(TemplateBuilder b) { templateBuilder_ = std::move(b); }
    // Switches scene at the end of this frame (objects that survive scene loads stay).
    void loadScene(std::string name);
    // Loads at once (start-up, tests). Returns false with `error` filled on failure.
    bool loadSceneNow(const std::string& name, std::string& error);
    const std::string& sceneName() const { return sceneName_; }
    int sceneHandle() const { return sceneHandle_; }
    bool sceneSwitchPending() const { return !pendingScene_.empty(); }
    // The last scene switch that failed (set at the end of the frame), empty if none.
    const std::string& sceneLoadError() const { return sceneLoadError_; }
    // Forgets the failed switch once the caller has dealt with it.
    void clearSceneLoadError() { sceneLoadError_.clear(); }
    GameObject* instantiate(const ObjectTemplate& t, GameObject* parent = nullptr);

    // ---- frame --------------------------------------------------------------
    // Runs one whole frame of `dt` real seconds.
    void frame(double dt);
    void setPhysics(PhysicsHook* p) { physics_ = p; }
    PhysicsHook* physics() const { return physics_; }
    // Hooks of one phase run in the order they were added; `name` says what
    // runs (systems name themselves, so the order can be read and checked).
    int addPhaseHook(FramePhase phase, std::function<void()> fn, std::string name = {});
    void removePhaseHook(int id);
    // The names of the phase's hooks in the order they run ("" where unnamed).
    std::vector<std::string> phaseHooks(FramePhase phase) const;
    // Runs OnApplicationQuit on every live component (once).
    void quit();

    // Physics delivers contacts through these: callbacks of every active and
    // enabled component of `self`, with `other`.
    void dispatchTriggerEnter(GameObject& self, GameObject& other);
    void dispatchTriggerStay(GameObject& self, GameObject& other);
    void dispatchTriggerExit(GameObject& self, GameObject& other);
    void dispatchCollisionEnter(GameObject& self, GameObject& other);

    // ---- services -----------------------------------------------------------
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Log& log() { return log_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    AppServices& app() { return app_; }
    Resources& resources();
    void setResources(std::shared_ptr<Resources> r) { resources_ = std::move(r); }
    PrefStore* prefs() const { return prefs_; }
    void setPrefs(PrefStore* p) { prefs_ = p; }
    EngineStats stats() const;

    // Per-engine state of platform systems (audio backend, animation, scene
    // loader, ...): one shared object per type, owned by the engine and
    // released after its objects.
    template <class T> T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T> void setService(std::shared_ptr<T> s) { services_[std::type_index(typeid(T))] = std::move(s); }
    // The service of type T, made (default-constructed) on first use.
    template <class T> T& ensureService() {
        if (T* s = service<T>()) return *s;
        auto made = std::make_shared<T>();
        T& ref = *made;
        setService(std::move(made));
        return ref;
    }

    // ---- delayed calls and routines (used through Component) ---------------
    void scheduleInvoke(Component& c, const std::string& method, double delay, double repeat);
    void cancelInvokes(const Component& c, const std::string* method);
    bool isInvoking(const Component& c, const std::string& method) const;
    RoutineHandle startRoutine(Component& c, Routine r, std::string name);
    void stopRoutines(const Component& c, const std::string* name);
    void stopRoutine(RoutineHandle h);
    bool callMethod(Component& c, std::string_view name);

    // ---- called by objects and components -----------------------------------
    void registerComponent(Component& c);
    void onComponentActivated(Component& c); // became active and enabled
    void onComponentDeactivated(Component& c);
    std::uint64_t nextObjectId() { return ++lastObjectId_; }
    // Makes this engine current until the returned guard goes (its work runs
    // as current even when another engine was constructed later).
    class CurrentScope;
    void attachRoot(std::shared_ptr<GameObject> obj);
    void detachRoot(GameObject& obj);

private:
    // A pending call lives in a slot; the heap holds only small keys, so
    // ordering never moves or chases the call itself.
    struct DelayedCall {
        std::weak_ptr<Component> target;
        const MethodInfo* method = nullptr; // resolved when scheduled; class tables never move
        double repeat = -1;                 // < 0: one-off
        std::uint32_t generation = 0;
        bool cancelled = false;
        bool inUse = false;
    };
    struct DelayedKey {
        double due;
        std::uint64_t seq;
        std::uint32_t slot;
    };
    struct DelayedLater {
        bool operator()(const DelayedKey& a, const DelayedKey& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    std::uint32_t allocDelayedSlot();
    void freeDelayedSlot(std::uint32_t slot);
    void pushDelayed(double due, std::uint32_t slot);
    struct RoutineSlot {
        std::uint64_t id;
        std::weak_ptr<Component> owner;
        std::uint32_t generation;
        std::string name;
        Routine routine;
        bool running = false;
        bool stopped = false;
    };
    struct PhaseHook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
        std::string name;
    };

    void runPhase(FramePhase phase);
    void startPhase();
    void physicsPhase();
    void updatePhase();
    void delayedPhase();
    void routinePhase();
    void latePhase();
    void endOfFrame();
    void destroyQueued();
    void switchScene();
    void resumeRoutine(RoutineSlot& slot);
    bool routineReady(RoutineSlot& slot);
    void destroyNow(const std::shared_ptr<GameObject>& obj);
    void detachRoots(const std::vector<std::shared_ptr<GameObject>>& batch);
    void destroyTree(GameObject& obj);
    void detach(GameObject& obj);
    enum ListKind { kAllComponents, kUpdateList, kFixedUpdateList, kLateUpdateList, kListCount };
    struct ComponentList {
        std::vector<Component*> items; // registration order; null where retired
        std::size_t dead = 0;
    };
    void listComponent(ListKind k, Component& c);
    template <class F> void forEachLiveComponent(ListKind k, F&& f);
    void compactComponents();
    void markLive(GameObject& obj);
    static void markDestroyPending(GameObject& obj);
    void retire(Component& c);

    Time time_;
    Log log_;
    Input input_;
    Random random_;
    AppServices app_;
    std::shared_ptr<Resources> resources_;
    PrefStore* prefs_ = nullptr;
    PhysicsHook* physics_ = nullptr;
    SceneBuilder sceneBuilder_;
    TemplateBuilder templateBuilder_;

    std::vector<std::shared_ptr<GameObject>> roots_;
    ComponentList lists_[kListCount];
    std::vector<std::weak_ptr<Component>> startQueue_;
    std::vector<std::weak_ptr<GameObject>> destroyQueue_;
    std::vector<std::weak_ptr<Component>> destroyComponentQueue_;

    std::vector<DelayedCall> delayedSlots_;
    std::vector<std::uint32_t> freeDelayedSlots_;
    std::vector<DelayedKey> delayedHeap_;     // min-heap on (due, seq)
    std::vector<DelayedKey> delayedBatch_; // the calls running this frame
    std::uint64_t delayedSeq_ = 0;
    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    std::uint64_t routineSeq_ = 0;
    std::vector<PhaseHook> hooks_;
    int nextHookId_ = 1;

    std::string sceneName_;
    std::string pendingScene_;
    std::string sceneLoadError_;
    int sceneHandle_ = 0;
    std::uint64_t lastObjectId_ = 0;
    double physicsAccumulator_ = 0;
    bool quitDone_ = false;
    Engine* previous_ = nullptr;
    std::map<std::type_index, std::shared_ptr<void>> services_;
};

namespace detail {
// Depth first in hierarchy order; objects and components pending destruction are skipped.
template <class T, class Visit>
bool visitLiveComponents(const GameObject& o, bool includeInactive, Visit& visit) {
    if (o.destroyPending() || (!includeInactive && !o.activeInHierarchy())) return false;
    for (auto& c : o.components())
        if (!c->destroyPending())
            if (auto* t = dynamic_cast<T*>(c.get()))
                if (visit(t)) return true;
    for (auto& k : o.children())
        if (visitLiveComponents<T>(*k, includeInactive, visit)) return true;
    return false;
}
} // namespace detail

template <class T> T* Engine::findObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    auto take = [&](T* t) { found = t; return true; };
    for (auto& r : roots_)
        if (detail::visitLiveComponents<T>(*r, includeInactive, take)) break;
    return found;
}

template <class T> std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    auto add = [&](T* t) { out.push_back(t); return false; };
    for (auto& r : roots_) detail::visitLiveComponents<T>(*r, includeInactive, add);
    return out;
}

// Makes `e` the current engine for the guard's lifetime.
class Engine::CurrentScope {
public:
    explicit CurrentScope(Engine& e);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    Engine* saved_;
};

// Shorthands for code that has no object (components use engine()).
inline Engine& current() { return *Engine::current(); }
inline Time& time() { return Engine::current()->time(); }
inline Input& input() { return Engine::current()->input(); }
inline void destroy(GameObject* o) { Engine::current()->destroy(o); }

} // namespace engine
