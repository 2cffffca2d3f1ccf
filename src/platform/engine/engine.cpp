/*
 * Runs a world of objects frame by frame: the clock, hooks, queued starts, physics steps, updates,
 * due delayed calls, routines, late updates, then removal and scene change. Destruction asked for
 * during a frame has two steps. Marking acts at once, through flags and a raised generation number
 * that voids pending calls and routines, while removal waits for the end of the frame so that
 * running loops stay valid. Components sit in flat lists by the callbacks they override, and a
 * retired one leaves a null there until the list is compacted.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/reflection.h"
#include "platform/engine/resources.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
// Allowance for rounding in summed times: ten steps of 0.1 add up to slightly less than 1.0, and a
// call due at 1.0 should still run then.
constexpr double kTimeEpsilon = 1e-9;

// A component that is being destroyed, or whose object is, takes no further
// part in the frame: no Start, no per-frame callbacks, no delayed calls.
bool leaving(const Component& c) {
    return c.destroyPending() || !c.hasObject() || c.gameObject().destroyPending();
}
} // namespace

Engine* Engine::current() { return gCurrent; }

// The newest engine becomes the current one and remembers its predecessor for the destructor.
Engine::Engine() : previous_(gCurrent) { gCurrent = this; }

// Scopes nest, as each puts back the engine it found, also on an early return or an exception.
Engine::CurrentScope::CurrentScope(Engine& e) : saved_(gCurrent) { gCurrent = &e; }
Engine::CurrentScope::~CurrentScope() { gCurrent = saved_; }

Engine::~Engine() {
    Engine* saved = gCurrent;
    gCurrent = this;
    // Objects go first, with their callbacks, while the engine still works.
    while (!roots_.empty()) {
        // A copy, because detaching empties roots_. The outer loop goes round again for roots
        // created by the callbacks of those being destroyed.
        const auto doomed = roots_;
        for (auto& r : doomed) markDestroyPending(*r);
        detachRoots(doomed);
        for (auto& r : doomed) destroyNow(r);
    }
    routines_.clear();
    delayedHeap_.clear();
    delayedBatch_.clear();
    delayedSlots_.clear();
    // If this engine was current, its predecessor takes over; if another one was, that one stays
    // current.
    gCurrent = saved == this ? previous_ : saved;
}

Resources& Engine::resources() {
    if (!resources_) resources_ = std::make_shared<Resources>();
    return *resources_;
}

// ---- world ----------------------------------------------------------------------

void Engine::attachRoot(std::shared_ptr<GameObject> obj) {
    obj->parent_ = nullptr;
    // An object already listed only loses its parent link; a second entry would make walks meet it
    // twice.
    if (obj->inRoots_) return;
    obj->inRoots_ = true;
    roots_.push_back(std::move(obj));
}

void Engine::detachRoot(GameObject& obj) {
    if (!obj.inRoots_) return;
    obj.inRoots_ = false;
    // Usually the newest root goes (a screen replaced, a vehicle removed): search from the back.
    for (auto it = roots_.end(); it != roots_.begin();) {
        --it;
        if (it->get() == &obj) {
            roots_.erase(it);
            return;
        }
    }
}

void Engine::detachRoots(const std::vector<std::shared_ptr<GameObject>>& batch) {
    // One pass over the roots for a whole batch, instead of one pass per object.
    std::size_t marked = 0;
    // Only listed roots are marked. The pass below clears marks on entries of roots_ alone, so a
    // mark on any other object would stay set.
    for (auto& o : batch)
        if (o->inRoots_ && !o->parent_) {
            o->detachMark_ = true;
            ++marked;
        }
    if (marked == 0) return;
    std::erase_if(roots_, [](const std::shared_ptr<GameObject>& r) {
        if (!r->detachMark_) return false;
        r->detachMark_ = false;
        r->inRoots_ = false;
        return true;
    });
}

// Gives a whole subtree its engine, ids and scene number from the top down, and sets the object
// and parent links again on the way.
void Engine::markLive(GameObject& obj) {
    obj.live_ = true;
    obj.engine_ = this;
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
    // Links, ids and component lists are complete before activation is passed down, because
    // callbacks it sets off may already look up the engine or other components.
    markLive(*raw);
    raw->propagateActive(parent ? parent->activeInHierarchy_ : true);
    return raw;
}

void Engine::listComponent(ListKind k, Component& c) {
    // The component remembers its slot, so retire() can clear it without a search.
    c.listIndex_[k] = lists_[k].items.size();
    lists_[k].items.push_back(&c);
}

void Engine::registerComponent(Component& c) {
    // Already listed; a second entry would run its callbacks twice in a frame.
    if (c.listIndex_[kAllComponents] != static_cast<std::size_t>(-1)) return;
    const ClassInfo& info = c.classInfo();
    listComponent(kAllComponents, c);
    // Classes that do not override a per-frame callback stay out of its list and cost nothing in
    // that pass.
    if (info.overridesUpdate) listComponent(kUpdateList, c);
    if (info.overridesFixedUpdate) listComponent(kFixedUpdateList, c);
    if (info.overridesLateUpdate) listComponent(kLateUpdateList, c);
}

void Engine::onComponentActivated(Component& c) {
    if (c.enabledCalled_) return;
    // Set before the callback, so that an activation nested inside OnEnable returns at the top
    // instead of delivering it twice.
    c.enabledCalled_ = true;
    c.OnEnable();
    // Checked after OnEnable, which may have switched the component off or destroyed it.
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

// leaving() looks only at a component's own object, so the mark has to reach every descendant.
void Engine::markDestroyPending(GameObject& o) {
    o.destroyPending_ = true;
    // Its pending delayed calls and routines are dropped now, not at the end of the frame.
    for (auto& c : o.components_) ++c->invokeGeneration_;
    for (auto& k : o.children_) markDestroyPending(*k);
}

void Engine::destroy(GameObject* object) {
    // An object already marked, on its own or through a parent, is not queued again.
    if (!object || object->destroyPending_) return;
    markDestroyPending(*object);
    destroyQueue_.push_back(object->weak_from_this());
}

void Engine::destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    ++component->invokeGeneration_;
    destroyComponentQueue_.push_back(component->weak_from_this());
}

void Engine::retire(Component& c) {
    ++c.invokeGeneration_;
    stopRoutines(c, nullptr);
    for (int k = 0; k < kListCount; ++k) {
        std::size_t& idx = c.listIndex_[k];
        if (idx != static_cast<std::size_t>(-1) && idx < lists_[k].items.size()) {
            // Nulled, not erased: a pass may be going over this list by index, and erasing would
            // shift the slots that other components remember.
            lists_[k].items[idx] = nullptr;
            ++lists_[k].dead;
        }
        idx = static_cast<std::size_t>(-1);
    }
}

// Children go before their parent. Both lists are copied because OnDestroy may change them while
// they are being walked.
void Engine::destroyTree(GameObject& obj) {
    const auto kids = obj.children_;
    for (auto& k : kids) destroyTree(*k);
    const auto comps = obj.components_;
    for (auto& c : comps) {
        // A component that never woke gets no OnDestroy, and the flag keeps a second one from
        // being sent.
        if (c->awoken_ && !c->destroyedCalled_) {
            c->destroyedCalled_ = true;
            c->OnDestroy();
        }
        retire(*c);
    }
    obj.live_ = false;
    // From here on, findEngine() on these components falls back to the current engine.
    obj.engine_ = nullptr;
}

// OnDisable reaches the whole subtree first, then OnDestroy, and the link to the parent is cut
// last. Callers pass a pointer held outside the children list, since the erase below would
// otherwise remove the very pointer that obj refers to.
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

// Depth first, parent before children. An object that is skipped as inactive or marked for
// destruction hides its whole subtree.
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
        // With "/Hud/Panel/Title" the root name is "Hud" and "Panel/Title" is looked up below it.
        // Several roots may share a name, so a miss here moves on to the next one.
        if (GameObject* f = r->findChild(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

GameObject* Engine::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* o = findPath(nameOrPath);
        // findPath() does not test whether the root is active, so the result is tested here.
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
    // Only the root list is copied, so fn may add or remove roots. Children are walked in place:
    // fn must not change the child list of an ancestor of the object it is given.
    const auto roots = roots_;
    for (auto& r : roots) walk(*r);
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    // Returning true means found, and ends the walk at every level above.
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
    // A registered class also matches its subclasses.
    const ClassInfo* info = ClassRegistry::global().find(className);
    auto matches = [&](const Component& c) {
        return c.className() == className || (info && info->isInstance && info->isInstance(c));
    };
    Component* found = nullptr;
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        if (o.destroyPending() || (!includeInactive && !o.activeInHierarchy())) return false;
        for (auto& c : o.components())
            if (!c->destroyPending() && matches(*c)) { found = c.get(); return true; }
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
    // Retired components still occupy null slots, which are counted in dead.
    s.liveComponents = lists_[kAllComponents].items.size() - lists_[kAllComponents].dead;
    // Counts a call only if its target could still run it; cancelled and voided calls keep their
    // slots until they fall due.
    for (auto& d : delayedSlots_) {
        if (!d.inUse || d.cancelled) continue;
        auto t = d.target.lock();
        if (t && !leaving(*t) && t->invokeGeneration_ == d.generation) ++s.pendingDelayedCalls;
    }
    for (auto& r : routines_)
        if (!r->stopped) ++s.runningRoutines;
    return s;
}

// ---- scenes ------------------------------------------------------------------------

void Engine::loadScene(std::string name) { pendingScene_ = std::move(name); }

bool Engine::loadSceneNow(const std::string& name, std::string& error) {
    const CurrentScope running(*this);
    std::vector<std::shared_ptr<GameObject>> doomed;
    // All departing roots are marked and unlisted before the first callback, so a lookup made from
    // OnDestroy does not find an object that is about to go.
    for (auto& r : roots_)
        if (!r->survive_) {
            markDestroyPending(*r);
            doomed.push_back(r);
        }
    detachRoots(doomed);
    for (auto& r : doomed) destroyNow(r);
    // Raised before building, because markLive() stamps new objects with this number.
    ++sceneHandle_;
    sceneName_ = name;
    // The sky belongs to the scene that set it; the new scene's file may set its own.
    resources().resetSkybox();
    // The old scene is already gone here, so a failure does not bring it back.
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
    // Taken and cleared before loading, so a scene requested while the new one is being built is
    // kept for the next switch.
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    std::string error;
    if (!loadSceneNow(name, error)) {
        sceneLoadError_ = error;
        log_.error("Scene " + name + " could not be loaded: " + error);
    }
}

// ---- frame loop --------------------------------------------------------------------

int Engine::addPhaseHook(FramePhase phase, std::function<void()> fn, std::string name) {
    hooks_.push_back({nextHookId_, phase, std::move(fn), std::move(name)});
    return nextHookId_++;
}

std::vector<std::string> Engine::phaseHooks(FramePhase phase) const {
    std::vector<std::string> names;
    for (const PhaseHook& h : hooks_)
        if (h.phase == phase && h.fn) names.push_back(h.name);
    return names;
}

// Emptied rather than erased, since runPhase() may be indexing hooks_ at this moment; it drops the
// empty entries after its loop.
void Engine::removePhaseHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Engine::runPhase(FramePhase phase) {
    // Goes by index and reads the size each time, because a hook may add hooks and move the
    // storage. One added for this same phase still runs in this pass.
    for (std::size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].phase == phase && hooks_[i].fn) {
            auto fn = hooks_[i].fn; // the hook may remove itself
            fn();
        }
    std::erase_if(hooks_, [](const PhaseHook& h) { return !h.fn; });
}

void Engine::frame(double dt) {
    const CurrentScope running(*this);
    // A negative step counts as 0, so it cannot turn real time back.
    if (dt < 0) dt = 0;
    time_.unscaledDeltaTime = dt;
    // With dt 0.02 and timeScale 0.5, game time moves by 0.01 and real time by 0.02. A scale of 0
    // halts game time and waits measured in it, while Update and real-time waits go on.
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.realTime += dt;
    ++time_.frameCount;

    input_.beginFrame();
    runPhase(FramePhase::Input);
    // Runs before physics and updates, so a component started here takes part in them in the same
    // frame.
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
    // These hooks see the world after removals and any scene change.
    runPhase(FramePhase::EndOfFrame);
}

void Engine::startPhase() {
    // Taken out of the member first: components activated by a Start call join a new queue and
    // wait for the next frame.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& w : queue) {
        auto c = w.lock();
        if (!c) continue;
        // Cleared even when Start is skipped below, so that a later activation can queue the
        // component again.
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled() || leaving(*c)) continue;
        c->started_ = true;
        c->Start();
    }
}

template <class F>
void Engine::forEachLiveComponent(ListKind k, F&& f) {
    // Components listed during the pass (new objects) wait for their Start.
    const std::size_t n = lists_[k].items.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Fetched anew by index, because a callback may grow the list and move its storage.
        // Retired components show up as null.
        Component* c = lists_[k].items[i];
        // Tested right before each call, since a callback earlier in the pass may have disabled or
        // destroyed this component.
        if (c && c->started_ && c->enabled_ && !c->destroyPending_ && c->object_->activeInHierarchy_ &&
            !c->object_->destroyPending_)
            f(*c);
    }
}

void Engine::physicsPhase() {
    physicsAccumulator_ += time_.deltaTime;
    // Read once, so a change made by FixedUpdate takes effect in the next frame. It must be above
    // zero, or the loop would never use up the accumulator.
    const double step = time_.fixedDeltaTime;
    // Whole steps only, with the rest carried over: 0.05 gathered at a step of 0.02 gives two
    // steps and leaves 0.01 for the next frame.
    while (physicsAccumulator_ + kTimeEpsilon >= step) {
        physicsAccumulator_ -= step;
        time_.inFixedStep = true;
        time_.fixedTime += step;
        ++time_.fixedStepCount;
        // Runs ahead of the physics step, so changes made by FixedUpdate are in place for it.
        forEachLiveComponent(kFixedUpdateList, [](Component& c) { c.FixedUpdate(); });
        if (physics_) physics_->step(step);
        time_.inFixedStep = false;
    }
}

void Engine::updatePhase() {
    forEachLiveComponent(kUpdateList, [](Component& c) { c.Update(); });
}

void Engine::latePhase() {
    forEachLiveComponent(kLateUpdateList, [](Component& c) { c.LateUpdate(); });
}

// Calls `callback` on every active and enabled component of `self`. Indexed,
// not copied: components are only removed at the end of the frame, and one
// added by a callback is simply appended.
template <class F>
static void dispatchContact(const std::vector<std::shared_ptr<Component>>& comps, F&& callback) {
    const std::size_t n = comps.size();
    // n leaves out components added by a callback; the second test guards against a list that has
    // become shorter.
    for (std::size_t i = 0; i < n && i < comps.size(); ++i) {
        const std::shared_ptr<Component> c = comps[i]; // alive through the call
        if (c->isActiveAndEnabled()) callback(*c);
    }
}

void Engine::dispatchTriggerEnter(GameObject& self, GameObject& other) {
    dispatchContact(self.components_, [&](Component& c) { c.OnTriggerEnter(other); });
}
void Engine::dispatchTriggerStay(GameObject& self, GameObject& other) {
    dispatchContact(self.components_, [&](Component& c) { c.OnTriggerStay(other); });
}
void Engine::dispatchTriggerExit(GameObject& self, GameObject& other) {
    dispatchContact(self.components_, [&](Component& c) { c.OnTriggerExit(other); });
}
void Engine::dispatchCollisionEnter(GameObject& self, GameObject& other) {
    dispatchContact(self.components_, [&](Component& c) { c.OnCollisionEnter(other); });
}

void Engine::endOfFrame() {
    // What the old scene destroyed goes before the switch, so its callbacks still run under the
    // old scene's name and number.
    destroyQueued();
    switchScene();
    // Copies that the new scene's objects destroyed on waking go in the same frame.
    destroyQueued();
    // Slots move here, which is possible only because the per-frame passes over the lists are
    // finished.
    compactComponents();
}

void Engine::destroyQueued() {
    // Goes round again because OnDisable and OnDestroy may queue more. Components go before
    // objects in each round.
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
            // The engine's lists hold raw pointers, so they are cleared before the object gives up
            // its ownership.
            retire(*c);
            std::erase_if(o.components_, [&](auto& x) { return x == c; });
        }
        auto queued = std::move(destroyQueue_);
        destroyQueue_.clear();
        std::vector<std::shared_ptr<GameObject>> objs;
        objs.reserve(queued.size());
        for (auto& w : queued)
            if (auto o = w.lock()) objs.push_back(std::move(o));
        // Several roots leave in one pass, and destroyNow() then finds them unlisted. A single
        // object is left to detachRoot(), which searches from the back.
        if (objs.size() > 1) detachRoots(objs);
        for (auto& o : objs) destroyNow(o);
    }
}

void Engine::compactComponents() {
    for (int k = 0; k < kListCount; ++k) {
        ComponentList& list = lists_[k];
        // Compacts only when more than 256 slots are dead and they make up over half the list. 300
        // dead of 500 are cleared out; 300 dead of 700 stay, which spares copying a mostly live
        // list.
        if (list.dead <= 256 || list.dead * 2 <= list.items.size()) continue;
        std::vector<Component*> kept;
        kept.reserve(list.items.size() - list.dead);
        for (Component* c : list.items) {
            if (!c) continue;
            // The remembered slot must follow the move, or retire() would later null another
            // component's entry.
            c->listIndex_[k] = kept.size();
            kept.push_back(c);
        }
        list.items = std::move(kept);
        list.dead = 0;
    }
}

void Engine::quit() {
    if (quitDone_) return;
    quitDone_ = true;
    const CurrentScope running(*this);
    auto& all = lists_[kAllComponents].items;
    // The size is read on each turn, so components added by a quit callback are told as well.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (Component* c = all[i]; c && !c->destroyPending_) c->OnApplicationQuit();
}

// ---- delayed calls -----------------------------------------------------------------------

std::uint32_t Engine::allocDelayedSlot() {
    // Freed slots are reused first, so the table grows only when all of its slots are taken.
    if (!freeDelayedSlots_.empty()) {
        const std::uint32_t slot = freeDelayedSlots_.back();
        freeDelayedSlots_.pop_back();
        return slot;
    }
    delayedSlots_.emplace_back();
    return static_cast<std::uint32_t>(delayedSlots_.size() - 1);
}

// A slot must be freed just once; listed twice as free, it would be given to two calls.
void Engine::freeDelayedSlot(std::uint32_t slot) {
    delayedSlots_[slot] = DelayedCall{};
    freeDelayedSlots_.push_back(slot);
}

void Engine::pushDelayed(double due, std::uint32_t slot) {
    // The rising number tells entries with the same due time apart by age.
    delayedHeap_.push_back({due, ++delayedSeq_, slot});
    std::push_heap(delayedHeap_.begin(), delayedHeap_.end(), DelayedLater{});
}

void Engine::scheduleInvoke(Component& c, const std::string& method, double delay, double repeat) {
    const MethodInfo* m = c.classInfo().method(method);
    if (!m || m->arg != ArgKind::None) {
        log_.error("Cannot invoke " + c.className() + "." + method + ": no such method without arguments");
        return;
    }
    if (leaving(c)) return; // it would be dropped anyway
    // Slots are referred to by number, because the table may move when it grows. The reference
    // below stays good since nothing is allocated until the call is filled in.
    const std::uint32_t slot = allocDelayedSlot();
    DelayedCall& call = delayedSlots_[slot];
    call.target = c.weak_from_this();
    call.method = m;
    call.repeat = repeat;
    // A snapshot: once the component's number has moved on, this call is void.
    call.generation = c.invokeGeneration_;
    call.inUse = true;
    // At time 10 a delay of 2.5 is due at 12.5. A negative delay counts as 0 and is due at 10, for
    // the next delayed phase to run.
    pushDelayed(time_.time + std::max(0.0, delay), slot);
}

namespace {
// Same target, compared by owner: no reference-count traffic per pending call.
bool sameTarget(const std::weak_ptr<Component>& a, const std::weak_ptr<const Component>& b) {
    // Neither sorts before the other when both share one owner, and this holds even after the
    // target has expired.
    return !a.owner_before(b) && !b.owner_before(a);
}
} // namespace

void Engine::cancelInvokes(const Component& c, const std::string* method) {
    const std::weak_ptr<const Component> self = c.weak_from_this();
    // Only marks the call. Its heap entry still names the slot, so delayedPhase() frees it when it
    // falls due; freed now, the slot could be reused and the new call would run at the old time.
    for (auto& d : delayedSlots_)
        if (d.inUse && !d.cancelled && sameTarget(d.target, self) && (!method || d.method->name == *method))
            d.cancelled = true;
}

bool Engine::isInvoking(const Component& c, const std::string& method) const {
    const std::weak_ptr<const Component> self = c.weak_from_this();
    // A single call no longer counts once it is running, as its slot is freed beforehand; a
    // repeating one still does.
    for (auto& d : delayedSlots_)
        if (d.inUse && !d.cancelled && d.generation == c.invokeGeneration_ && d.method->name == method &&
            sameTarget(d.target, self))
            return true;
    return false;
}

void Engine::delayedPhase() {
    // Only calls already due when processing begins run now; calls they
    // schedule (even with delay 0) wait for the next processing.
    delayedBatch_.clear();
    // The heap gives up its earliest entry first, so the batch is in order of due time.
    while (!delayedHeap_.empty() && delayedHeap_.front().due <= time_.time + kTimeEpsilon) {
        std::pop_heap(delayedHeap_.begin(), delayedHeap_.end(), DelayedLater{});
        delayedBatch_.push_back(delayedHeap_.back());
        delayedHeap_.pop_back();
    }
    static const MethodArg kNoArgument;
    // Slots are looked up afresh for every call: a call may schedule more (the
    // table grows) or cancel later calls of this batch.
    for (std::size_t i = 0; i < delayedBatch_.size(); ++i) {
        const std::uint32_t slot = delayedBatch_[i].slot;
        const double due = delayedBatch_[i].due;
        DelayedCall& d = delayedSlots_[slot];
        const bool repeating = d.repeat >= 0;
        std::shared_ptr<Component> target = d.cancelled ? nullptr : d.target.lock();
        // The call is void if it was cancelled, or if its target is gone, leaving, no longer live
        // or has moved to a newer generation. Its heap entry is already popped, so the slot can be
        // freed.
        if (!target || leaving(*target) || target->invokeGeneration_ != d.generation || !target->object_->live_) {
            freeDelayedSlot(slot);
            continue;
        }
        // Copied out, because freeing the slot resets d and the call itself may move the table.
        const MethodInfo* m = d.method;
        if (repeating) {
            // Back on the heap before the call, so the call can cancel its own repetition.
            double next = due + (d.repeat > 0 ? d.repeat : time_.deltaTime);
            // Counting from the due time keeps the rhythm: due 1.0, repeat 0.5, run at 1.2 gives
            // 1.5. Run as late as 3.0, the next is 3.5, so missed repeats are dropped and not made
            // up.
            if (next <= time_.time) next = time_.time + (d.repeat > 0 ? d.repeat : 0);
            pushDelayed(next, slot);
        } else {
            // Freed before the call, so the method may schedule itself again and even get this
            // same slot.
            freeDelayedSlot(slot);
        }
        m->call(*target, kNoArgument);
    }
    delayedBatch_.clear();
}

// Runs at once, whether or not the component is enabled. A method that takes an argument counts as
// not found.
bool Engine::callMethod(Component& c, std::string_view name) {
    const MethodInfo* m = c.classInfo().method(name);
    if (!m || m->arg != ArgKind::None) return false;
    m->call(c, MethodArg::none());
    return true;
}

// ---- routines ------------------------------------------------------------------------------

RoutineHandle Engine::startRoutine(Component& c, Routine r, std::string name) {
    if (!r.valid()) return {};
    // Only the object has to be active: a disabled component on an active object can still start
    // routines.
    if (!c.hasObject() || !c.gameObject().activeInHierarchy() || leaving(c)) {
        log_.warning("Routine " + name + " not started: " + c.className() + " is not active");
        return {};
    }
    auto slot = std::make_unique<RoutineSlot>();
    slot->id = ++routineSeq_;
    slot->owner = c.weak_from_this();
    slot->generation = c.invokeGeneration_;
    slot->name = std::move(name);
    slot->routine = std::move(r);
    // Slots are held by pointer, so this one keeps its address if the routine starts others and
    // routines_ grows.
    RoutineSlot* raw = slot.get();
    routines_.push_back(std::move(slot));
    resumeRoutine(*raw); // runs until its first wait, like any call
    return {raw->id};
}

void Engine::resumeRoutine(RoutineSlot& slot) {
    // While this is set, routinePhase() neither resumes nor erases the slot; erasing it would
    // destroy a routine in the middle of its run.
    slot.running = true;
    // The old wait is cleared, so a routine that suspends without asking for one is resumed at the
    // next routine phase.
    slot.routine.handle().promise().wait = {};
    slot.routine.handle().resume();
    slot.running = false;
    if (slot.routine.done()) {
        slot.stopped = true;
        return;
    }
    RoutineWait& w = slot.routine.handle().promise().wait;
    switch (w.kind) {
    // Lengths become end times, counted from the moment of waiting: 1.5 seconds asked for at 4.0
    // end at 5.5.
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
    // A wait begun in frame 7 is over in frame 8. Being strict, the test keeps a routine started
    // in Update from resuming later in that same frame.
    case RoutineWait::Kind::Frame: return static_cast<double>(time_.frameCount) > w.until;
    // A missing operation counts as finished, so the routine does not hang.
    case RoutineWait::Kind::Operation: return !w.operation || w.operation->isDone();
    case RoutineWait::Kind::None: return true;
    }
    return true;
}

void Engine::routinePhase() {
    // Routines started during this pass have already run to their first wait, so they are left for
    // the next frame.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineSlot& s = *routines_[i];
        if (s.stopped || s.running) continue;
        // Holding the owner keeps the component alive while its routine runs.
        auto owner = s.owner.lock();
        if (!owner || leaving(*owner) || owner->invokeGeneration_ != s.generation) {
            s.stopped = true;
            continue;
        }
        if (routineReady(s)) resumeRoutine(s);
    }
    // The stop methods only mark slots, and erasing waits until here so that the indices of the
    // loop above stay valid.
    std::erase_if(routines_, [](const std::unique_ptr<RoutineSlot>& s) { return s->stopped && !s->running; });
}

// A null name stops all of the component's routines. A routine may stop itself this way: it still
// runs on to its next wait or its end, and is not resumed after that.
void Engine::stopRoutines(const Component& c, const std::string* name) {
    for (auto& s : routines_) {
        if (s->stopped) continue;
        if (s->owner.lock().get() != &c) continue;
        if (name && s->name != *name) continue;
        s->stopped = true;
    }
}

// Marking a routine that has already stopped changes nothing, and an id that is no longer listed
// matches none.
void Engine::stopRoutine(RoutineHandle h) {
    for (auto& s : routines_)
        if (s->id == h.id) s->stopped = true;
}

} // namespace engine
