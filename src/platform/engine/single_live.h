#pragma once

#include "platform/engine/engine.h"

namespace engine {

// One remembered T per engine: the slot is a service of the engine, so two
// engines in one process never see each other's T. Every "the one X of this
// run" (the game manager, the follow camera, the minimap, the mission UI)
// keeps its T here.
template <class T>
class LiveSlot {
public:
    // The remembered T of `e` while it is not being destroyed, else null.
    static T* get(const Engine& e) {
        T* cur = remembered(e);
        return cur && live(cur) ? cur : nullptr;
    }
    // The remembered T of `e`, even while it is being destroyed.
    static T* remembered(const Engine& e) {
        const Holder* h = e.template service<Holder>();
        return h ? h->ref.get() : nullptr;
    }
    static void set(Engine& e, T* t) { e.template ensureService<Holder>().ref = Ref<T>(t); }
    // Forgets `t` if it is the remembered one.
    static void release(Engine& e, const T* t) {
        if (Holder* h = e.template service<Holder>(); h && h->ref.get() == t) h->ref.reset();
    }
    static void reset(Engine& e) {
        if (Holder* h = e.template service<Holder>()) h->ref.reset();
    }
    // Pending destruction counts as gone: a copy may take over in the same frame.
    static bool live(const T* t) { return !t->destroyPending() && !t->gameObject().destroyPending(); }

private:
    struct Holder {
        Ref<T> ref;
    };
};

// The "single live component" rule: the first instance of T that claims it
// becomes its engine's current T and survives scene loads; a later copy
// destroys its own object. instance() adopts the first T found among loaded
// objects when none is current yet, and returns nullptr when there is none.
template <class T>
class SingleLive {
public:
    // Call from T::Awake(). Returns false when this copy is a duplicate (its
    // object is then destroyed at the end of the frame).
    static bool claim(T* self) {
        Engine& e = self->engine();
        T* cur = Slot::get(e);
        if (cur && cur != self) {
            e.destroy(&self->gameObject());
            return false;
        }
        Slot::set(e, self);
        self->gameObject().setSurviveSceneLoads(true);
        return true;
    }
    static T* instance(Engine& e) {
        if (T* cur = Slot::get(e)) return cur;
        Slot::reset(e);
        if (T* found = e.findObjectOfType<T>()) {
            Slot::set(e, found);
            found->gameObject().setSurviveSceneLoads(true);
            return found;
        }
        return nullptr;
    }
    // For code with no object: the current engine's T.
    static T* instance() {
        Engine* e = Engine::current();
        return e ? instance(*e) : nullptr;
    }
    static bool isCurrent(const T* self) { return Slot::remembered(self->engine()) == self; }
    static void reset(Engine& e) { Slot::reset(e); }
    static void reset() {
        if (Engine* e = Engine::current()) reset(*e);
    }

private:
    using Slot = LiveSlot<T>;
};

} // namespace engine
