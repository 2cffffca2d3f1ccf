#include "platform/engine/engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/reflection.h"
#include "platform/engine/resources.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
constexpr double kTimeEpsilon = 1e-9;
} // namespace

Engine* Engine::current() { return gCurrent; }

Engine::Engine() : previous_(gCurrent) { gCurrent = this; }

Engine::~Engine() {
    Engine* saved = gCurrent;
    gCurrent = this;
    // Objects go first, with their callbacks, while the engine still works.
    while (!roots_.empty()) {
        auto r = roots_.back();
        destroyNow(r);
    }
    routines_.clear();
    delayedHeap_.clear();
    delayedBatch_.clear();
    gCurrent = saved == this ? previous_ : saved;
}

Resources& Engine::resources() {
    if (!resources_) resources_ = std::make_shared<Resources>();
    return *resources_;
}

// ---- world ----------------------------------------------------------------------

void Engine::attachRoot(std::shared_ptr<GameObject> obj) {
    obj->parent_ = nullptr;
    roots_.push_back(std::move(obj));
}

void Engine::detachRoot(GameObject& obj) {
    std::erase_if(roots_, [&](auto& r) { return r.get() == &obj; });
}

void Engine::markLive(GameObject& obj) {
    obj.live_ = true;
    obj.id_ = nextObjectId();
    obj.scene_ = sceneHandle_;
    for (auto& c : obj.components_) {
        c->object_ = &obj;
        registerComponent(*c);
    }
    for (auto& k : obj.children_) {
        k->parent_ = &obj;
        markLive(*k);
    }
}

GameObject* Engine::createObject(std::string name, GameObject* parent) {
    return adopt(std::make_shared<GameObject>(std::move(name)), parent);
}

GameObject* Engine::adopt(std::shared_ptr<GameObject> tree, GameObject* parent) {
    GameObject* raw = tree.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(tree);
    } else {
        attachRoot(tree);
    }
    markLive(*raw);
    raw->propagateActive(parent ? parent->activeInHierarchy_ : true);
    return raw;
}

void Engine::registerComponent(Component& c) {
    if (c.registryIndex_ != static_cast<std::size_t>(-1)) return;
    c.registryIndex_ = components_.size();
    components_.push_back(&c);
}

void Engine::onComponentActivated(Component& c) {
    if (c.enabledCalled_) return;
    c.enabledCalled_ = true;
    c.OnEnable();
    if (!c.started_ && !c.startQueued_ && c.isActiveAndEnabled()) {
        c.startQueued_ = true;
        startQueue_.push_back(std::static_pointer_cast<Component>(c.shared_from_this()));
    }
}

void Engine::onComponentDeactivated(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.OnDisable();
}

void Engine::markDestroyPending(GameObject& o) {
    o.destroyPending_ = true;
    for (auto& k : o.children_) markDestroyPending(*k);
}

void Engine::destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    markDestroyPending(*object);
    destroyQueue_.push_back(object->weak_from_this());
}

void Engine::destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    destroyComponentQueue_.push_back(component->weak_from_this());
}

void Engine::retire(Component& c) {
    ++c.invokeGeneration_;
    stopRoutines(c, nullptr);
    if (c.registryIndex_ != static_cast<std::size_t>(-1) && c.registryIndex_ < components_.size()) {
        components_[c.registryIndex_] = nullptr;
        ++deadComponents_;
    }
    c.registryIndex_ = static_cast<std::size_t>(-1);
}

void Engine::destroyTree(GameObject& obj) {
    const auto kids = obj.children_;
    for (auto& k : kids) destroyTree(*k);
    const auto comps = obj.components_;
    for (auto& c : comps) {
        if (c->awoken_ && !c->destroyedCalled_) {
            c->destroyedCalled_ = true;
            c->OnDestroy();
        }
        retire(*c);
    }
    obj.live_ = false;
}

void Engine::destroyNow(const std::shared_ptr<GameObject>& obj) {
    if (!obj) return;
    obj->destroyPending_ = true;
    // Leaving the hierarchy: OnDisable for what was enabled.
    if (obj->activeInHierarchy_) obj->propagateActive(false);
    destroyTree(*obj);
    if (obj->parent_) {
        auto& siblings = obj->parent_->children_;
        std::erase_if(siblings, [&](auto& c) { return c == obj; });
        obj->parent_ = nullptr;
    } else {
        detachRoot(*obj);
    }
}

static GameObject* findByName(const GameObject& o, std::string_view name, bool includeInactive) {
    if (!includeInactive && !o.activeInHierarchy()) return nullptr;
    if (o.destroyPending()) return nullptr;
    if (o.name() == name) return const_cast<GameObject*>(&o);
    for (auto& k : o.children())
        if (GameObject* f = findByName(*k, name, includeInactive)) return f;
    return nullptr;
}

GameObject* Engine::findPath(std::string_view path) const {
    while (path.starts_with('/')) path.remove_prefix(1);
    if (path.empty()) return nullptr;
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != rootName || r->destroyPending()) continue;
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* f = r->findChild(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

GameObject* Engine::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* o = findPath(nameOrPath);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    for (auto& r : roots_)
        if (GameObject* f = findByName(*r, nameOrPath, false)) return f;
    return nullptr;
}

void Engine::forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (o.destroyPending()) return;
        if (!includeInactive && !o.activeInHierarchy()) return;
        fn(o);
        for (auto& k : o.children()) walk(*k);
    };
    const auto roots = roots_;
    for (auto& r : roots) walk(*r);
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        if (!o.activeInHierarchy() || o.destroyPending()) return false;
        if (o.tag() == tag) { found = &o; return true; }
        for (auto& k : o.children())
            if (walk(*k)) return true;
        return false;
    };
    for (auto& r : roots_)
        if (walk(*r)) break;
    return found;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject([&](GameObject& o) { if (o.tag() == tag) out.push_back(&o); }, false);
    return out;
}

Component* Engine::findComponentByClass(std::string_view className, bool includeInactive) const {
    Component* found = nullptr;
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        if (o.destroyPending() || (!includeInactive && !o.activeInHierarchy())) return false;
        for (auto& c : o.components())
            if (!c->destroyPending() && c->className() == className) { found = c.get(); return true; }
        for (auto& k : o.children())
            if (walk(*k)) return true;
        return false;
    };
    for (auto& r : roots_)
        if (walk(*r)) break;
    return found;
}

EngineStats Engine::stats() const {
    EngineStats s;
    forEachObject([&](GameObject&) { ++s.liveObjects; });
    s.liveComponents = components_.size() - deadComponents_;
    for (auto& d : delayedHeap_)
        if (!d->cancelled) ++s.pendingDelayedCalls;
    for (auto& r : routines_)
        if (!r->stopped) ++s.runningRoutines;
    return s;
}

// ---- scenes ------------------------------------------------------------------------

void Engine::loadScene(std::string name) { pendingScene_ = std::move(name); }

bool Engine::loadSceneNow(const std::string& name, std::string& error) {
    const auto roots = roots_;
    for (auto& r : roots)
        if (!r->survive_) destroyNow(r);
    ++sceneHandle_;
    sceneName_ = name;
    if (!sceneBuilder_) {
        error = "no scene loader is installed";
        return false;
    }
    return sceneBuilder_(*this, name, error);
}

GameObject* Engine::instantiate(const ObjectTemplate& t, GameObject* parent) {
    if (!templateBuilder_) throw std::runtime_error("no template builder is installed");
    return templateBuilder_(*this, t, parent);
}

void Engine::switchScene() {
    if (pendingScene_.empty()) return;
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    std::string error;
    if (!loadSceneNow(name, error)) {
        sceneLoadError_ = error;
        log_.error("Scene " + name + " could not be loaded: " + error);
    }
}

// ---- frame loop --------------------------------------------------------------------

int Engine::addPhaseHook(FramePhase phase, std::function<void()> fn) {
    hooks_.push_back({nextHookId_, phase, std::move(fn)});
    return nextHookId_++;
}

void Engine::removePhaseHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Engine::runPhase(FramePhase phase) {
    for (std::size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].phase == phase && hooks_[i].fn) {
            auto fn = hooks_[i].fn; // the hook may remove itself
            fn();
        }
    std::erase_if(hooks_, [](const PhaseHook& h) { return !h.fn; });
}

void Engine::frame(double dt) {
    if (dt < 0) dt = 0;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.realTime += dt;
    ++time_.frameCount;

    input_.beginFrame();
    runPhase(FramePhase::Input);
    startPhase();
    runPhase(FramePhase::AfterStart);
    physicsPhase();
    updatePhase();
    delayedPhase();
    routinePhase();
    runPhase(FramePhase::Tweens);
    runPhase(FramePhase::Animation);
    latePhase();
    runPhase(FramePhase::Present);
    endOfFrame();
    runPhase(FramePhase::EndOfFrame);
}

void Engine::startPhase() {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& w : queue) {
        auto c = w.lock();
        if (!c) continue;
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
}

template <class F>
void Engine::forEachLiveComponent(F&& f) {
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enabled_ && !c->destroyPending_ && c->object_->activeInHierarchy_) f(*c);
    }
}

void Engine::physicsPhase() {
    physicsAccumulator_ += time_.deltaTime;
    const double step = time_.fixedDeltaTime;
    while (physicsAccumulator_ + kTimeEpsilon >= step) {
        physicsAccumulator_ -= step;
        time_.inFixedStep = true;
        time_.fixedTime += step;
        ++time_.fixedStepCount;
        forEachLiveComponent([](Component& c) { c.FixedUpdate(); });
        if (physics_) physics_->step(step);
        time_.inFixedStep = false;
    }
}

void Engine::updatePhase() {
    forEachLiveComponent([](Component& c) { c.Update(); });
}

void Engine::latePhase() {
    forEachLiveComponent([](Component& c) { c.LateUpdate(); });
}

void Engine::dispatchTriggerEnter(GameObject& self, GameObject& other) {
    const auto comps = self.components_;
    for (auto& c : comps)
        if (c->isActiveAndEnabled()) c->OnTriggerEnter(other);
}
void Engine::dispatchTriggerStay(GameObject& self, GameObject& other) {
    const auto comps = self.components_;
    for (auto& c : comps)
        if (c->isActiveAndEnabled()) c->OnTriggerStay(other);
}
void Engine::dispatchTriggerExit(GameObject& self, GameObject& other) {
    const auto comps = self.components_;
    for (auto& c : comps)
        if (c->isActiveAndEnabled()) c->OnTriggerExit(other);
}
void Engine::dispatchCollisionEnter(GameObject& self, GameObject& other) {
    const auto comps = self.components_;
    for (auto& c : comps)
        if (c->isActiveAndEnabled()) c->OnCollisionEnter(other);
}

void Engine::endOfFrame() {
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (auto& w : comps) {
            auto c = w.lock();
            if (!c || !c->object_) continue;
            GameObject& o = *c->object_;
            if (c->enabledCalled_) onComponentDeactivated(*c);
            if (c->awoken_ && !c->destroyedCalled_) {
                c->destroyedCalled_ = true;
                c->OnDestroy();
            }
            retire(*c);
            std::erase_if(o.components_, [&](auto& x) { return x == c; });
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& w : objs)
            if (auto o = w.lock()) destroyNow(o);
    }
    switchScene();
    if (deadComponents_ > 256 && deadComponents_ * 2 > components_.size()) compactComponents();
}

void Engine::compactComponents() {
    std::vector<Component*> kept;
    kept.reserve(components_.size() - deadComponents_);
    for (Component* c : components_) {
        if (!c) continue;
        c->registryIndex_ = kept.size();
        kept.push_back(c);
    }
    components_ = std::move(kept);
    deadComponents_ = 0;
}

void Engine::quit() {
    if (quitDone_) return;
    quitDone_ = true;
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && !c->destroyPending_) c->OnApplicationQuit();
}

// ---- delayed calls -----------------------------------------------------------------------

void Engine::scheduleInvoke(Component& c, const std::string& method, double delay, double repeat) {
    const MethodInfo* m = c.classInfo().method(method);
    if (!m || m->arg != ArgKind::None) {
        log_.error("Cannot invoke " + c.className() + "." + method + ": no such method without arguments");
        return;
    }
    auto call = std::make_shared<DelayedCall>();
    call->due = time_.time + std::max(0.0, delay);
    call->seq = ++delayedSeq_;
    call->target = c.weak_from_this();
    call->generation = c.invokeGeneration_;
    call->method = method;
    call->repeat = repeat;
    delayedHeap_.push_back(std::move(call));
    std::push_heap(delayedHeap_.begin(), delayedHeap_.end(), DelayedLater{});
}

void Engine::cancelInvokes(const Component& c, const std::string* method) {
    auto match = [&](const std::shared_ptr<DelayedCall>& d) {
        return d->target.lock().get() == &c && (!method || d->method == *method);
    };
    for (auto& d : delayedHeap_)
        if (match(d)) d->cancelled = true;
    for (auto& d : delayedBatch_)
        if (match(d)) d->cancelled = true;
}

bool Engine::isInvoking(const Component& c, const std::string& method) const {
    for (auto& d : delayedHeap_)
        if (!d->cancelled && d->generation == c.invokeGeneration_ && d->method == method &&
            d->target.lock().get() == &c)
            return true;
    return false;
}

void Engine::delayedPhase() {
    // Only calls already due when processing begins run now; calls they
    // schedule (even with delay 0) wait for the next processing.
    delayedBatch_.clear();
    while (!delayedHeap_.empty() && delayedHeap_.front()->due <= time_.time + kTimeEpsilon) {
        std::pop_heap(delayedHeap_.begin(), delayedHeap_.end(), DelayedLater{});
        delayedBatch_.push_back(std::move(delayedHeap_.back()));
        delayedHeap_.pop_back();
    }
    for (std::size_t i = 0; i < delayedBatch_.size(); ++i) {
        auto call = delayedBatch_[i];
        if (call->cancelled) continue;
        auto target = call->target.lock();
        if (!target || target->destroyPending_ || target->invokeGeneration_ != call->generation ||
            !target->object_ || !target->object_->live_)
            continue;
        if (call->repeat >= 0) {
            call->due += call->repeat > 0 ? call->repeat : time_.deltaTime;
            if (call->due <= time_.time) call->due = time_.time + (call->repeat > 0 ? call->repeat : 0);
            call->seq = ++delayedSeq_;
            delayedHeap_.push_back(call);
            std::push_heap(delayedHeap_.begin(), delayedHeap_.end(), DelayedLater{});
        }
        if (const MethodInfo* m = target->classInfo().method(call->method)) m->call(*target, MethodArg::none());
    }
    delayedBatch_.clear();
}

bool Engine::callMethod(Component& c, std::string_view name) {
    const MethodInfo* m = c.classInfo().method(name);
    if (!m || m->arg != ArgKind::None) return false;
    m->call(c, MethodArg::none());
    return true;
}

// ---- routines ------------------------------------------------------------------------------

RoutineHandle Engine::startRoutine(Component& c, Routine r, std::string name) {
    if (!r.valid()) return {};
    if (!c.hasObject() || !c.gameObject().activeInHierarchy() || c.destroyPending_) {
        log_.warning("Routine " + name + " not started: " + c.className() + " is not active");
        return {};
    }
    auto slot = std::make_unique<RoutineSlot>();
    slot->id = ++routineSeq_;
    slot->owner = c.weak_from_this();
    slot->generation = c.invokeGeneration_;
    slot->name = std::move(name);
    slot->routine = std::move(r);
    RoutineSlot* raw = slot.get();
    routines_.push_back(std::move(slot));
    resumeRoutine(*raw); // runs until its first wait, like any call
    return {raw->id};
}

void Engine::resumeRoutine(RoutineSlot& slot) {
    slot.running = true;
    slot.routine.handle().promise().wait = {};
    slot.routine.handle().resume();
    slot.running = false;
    if (slot.routine.done()) {
        slot.stopped = true;
        return;
    }
    RoutineWait& w = slot.routine.handle().promise().wait;
    switch (w.kind) {
    case RoutineWait::Kind::GameSeconds: w.until = time_.time + w.seconds; break;
    case RoutineWait::Kind::RealSeconds: w.until = time_.realTime + w.seconds; break;
    case RoutineWait::Kind::Frame: w.until = static_cast<double>(time_.frameCount); break;
    default: break;
    }
    w.armed = true;
}

bool Engine::routineReady(RoutineSlot& slot) {
    const RoutineWait& w = slot.routine.handle().promise().wait;
    switch (w.kind) {
    case RoutineWait::Kind::GameSeconds: return time_.time + kTimeEpsilon >= w.until;
    case RoutineWait::Kind::RealSeconds: return time_.realTime + kTimeEpsilon >= w.until;
    case RoutineWait::Kind::Frame: return static_cast<double>(time_.frameCount) > w.until;
    case RoutineWait::Kind::Operation: return !w.operation || w.operation->isDone();
    case RoutineWait::Kind::None: return true;
    }
    return true;
}

void Engine::routinePhase() {
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineSlot& s = *routines_[i];
        if (s.stopped || s.running) continue;
        auto owner = s.owner.lock();
        if (!owner || owner->destroyPending_ || owner->invokeGeneration_ != s.generation) {
            s.stopped = true;
            continue;
        }
        if (routineReady(s)) resumeRoutine(s);
    }
    std::erase_if(routines_, [](const std::unique_ptr<RoutineSlot>& s) { return s->stopped && !s->running; });
}

void Engine::stopRoutines(const Component& c, const std::string* name) {
    for (auto& s : routines_) {
        if (s->stopped) continue;
        if (s->owner.lock().get() != &c) continue;
        if (name && s->name != *name) continue;
        s->stopped = true;
    }
}

void Engine::stopRoutine(RoutineHandle h) {
    for (auto& s : routines_)
        if (s->id == h.id) s->stopped = true;
}

} // namespace engine
