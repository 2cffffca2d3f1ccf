#pragma once

#include "platform/engine/engine.h"

namespace engine {

// One remembered T per engine: the slot is a service of the engine, so two
// engines in one process never see each other's T. SingleLive below is
// built on it; nothing else needs it.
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

// How SingleLive decides: whether a later claim replaces the current T,
// whether a copy that loses destroys its own object, whether the winner
// survives scene loads, and what instance() does when there is no current T.
struct SingleLivePolicy {
    bool laterReplaces = false;
    bool loserDestroysItself = false;
    bool survivesSceneLoads = false;
    bool adoptOnMiss = false;
    bool adoptInactive = false;      // the adopted T may be inactive
    bool whileBeingDestroyed = false; // instance() still answers with a T being destroyed
};

// The policies, each named after what it does.

// The first T to claim is the one and survives scene loads; a later copy
// destroys its own object. With none current, instance() adopts the first
// active T among the loaded objects (the managers of the menu flows).
inline constexpr SingleLivePolicy FirstClaimWins{
    .loserDestroysItself = true, .survivesSceneLoads = true, .adoptOnMiss = true};

// The first T to claim is the one; later ones stay, unused. With none
// current, instance() adopts the first T among the loaded objects, inactive
// ones included (the driving camera, hidden during a cut-scene).
inline constexpr SingleLivePolicy FirstClaimKept{.adoptOnMiss = true, .adoptInactive = true};

// The last T to claim is the one. With none current, instance() adopts the
// first T among the loaded objects, inactive ones included (the minimap).
inline constexpr SingleLivePolicy LastSetWins{.laterReplaces = true, .adoptOnMiss = true, .adoptInactive = true};

// The T claims on its first frame (Start) and is the one until it goes;
// instance() adopts nothing and still answers while the T is being
// destroyed (the mission's controller and interface).
inline constexpr SingleLivePolicy SetOnFirstFrame{.laterReplaces = true, .whileBeingDestroyed = true};

// "The one T of this run", one per engine, by Policy. T calls claim(this)
// where the policy says (Awake; Start for SetOnFirstFrame) and release(this)
// in OnDestroy; everyone else asks instance(engine).
template <class T, SingleLivePolicy Policy>
class SingleLive {
public:
    // Returns false when `self` is not its engine's T after the claim (with
    // FirstClaimWins its object is then destroyed at the end of the frame).
    static bool claim(T* self) {
        Engine& e = self->engine();
        T* cur = current(e);
        if (cur && cur != self && !Policy.laterReplaces) {
            if constexpr (Policy.loserDestroysItself) e.destroy(&self->gameObject());
            return false;
        }
        take(e, self);
        return true;
    }
    static void release(T* self) { Slot::release(self->engine(), self); }
    // The current T of `e` without adopting one.
    static T* current(const Engine& e) {
        if constexpr (Policy.whileBeingDestroyed) return Slot::remembered(e);
        else return Slot::get(e);
    }
    static T* instance(Engine& e) {
        if (T* cur = current(e)) return cur;
        if constexpr (Policy.adoptOnMiss) {
            Slot::reset(e);
            if (T* found = e.findObjectOfType<T>(Policy.adoptInactive)) {
                take(e, found);
                return found;
            }
        }
        return nullptr;
    }
    static bool isCurrent(const T* self) { return Slot::remembered(self->engine()) == self; }
    static void reset(Engine& e) { Slot::reset(e); }

private:
    using Slot = LiveSlot<T>;
    static void take(Engine& e, T* t) {
        Slot::set(e, t);
        if constexpr (Policy.survivesSceneLoads) t->gameObject().setSurviveSceneLoads(true);
    }
};

} // namespace engine
