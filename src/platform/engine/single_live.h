#pragma once

#include "platform/engine/engine.h"

namespace engine {

// The "single live component" rule: the first instance of T that claims it
// becomes current and survives scene loads; a later copy destroys its own
// object. instance() adopts the first T found among loaded objects when none
// is current yet, and returns nullptr when there is none at all.
template <class T>
class SingleLive {
public:
    // Call from T::Awake(). Returns false when this copy is a duplicate (its
    // object is then destroyed at the end of the frame).
    static bool claim(T* self) {
        T* cur = current_.get();
        if (cur && cur != self && live(cur)) {
            Engine::current()->destroy(&self->gameObject());
            return false;
        }
        current_ = Ref<T>(self);
        self->gameObject().setSurviveSceneLoads(true);
        return true;
    }
    static T* instance() {
        T* cur = current_.get();
        if (cur && live(cur)) return cur;
        current_.reset();
        if (Engine* e = Engine::current()) {
            if (T* found = e->findObjectOfType<T>()) {
                current_ = Ref<T>(found);
                found->gameObject().setSurviveSceneLoads(true);
                return found;
            }
        }
        return nullptr;
    }
    static bool isCurrent(const T* self) { return current_.get() == self; }
    static void reset() { current_.reset(); }

private:
    // Pending destruction counts as gone: a copy may take over in the same frame.
    static bool live(const T* t) { return !t->destroyPending() && !t->gameObject().destroyPending(); }
    static inline Ref<T> current_;
};

} // namespace engine
