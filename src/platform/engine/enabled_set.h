#pragma once

// The active and enabled Ts of one engine, kept by T's OnEnable and
// OnDisable, so that finding them walks no objects (the cameras and the
// canvases, looked for every frame). Held by weak reference: a T that goes
// without its OnDisable is simply gone from the list.

#include <algorithm>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/ref.h"

namespace engine {

template <class T>
class EnabledSet {
public:
    // From T::OnEnable and T::OnDisable.
    static void add(T& t) {
        if (Engine* e = t.findEngine()) e->template ensureService<Holder>().items.emplace_back(&t);
    }
    static void remove(T& t) {
        if (Engine* e = t.findEngine())
            if (Holder* h = e->template service<Holder>())
                std::erase_if(h->items, [&](const Ref<T>& r) { return r.get() == &t || !r; });
    }
    // The live ones (not pending destruction), in the order they were enabled.
    static std::vector<T*> of(const Engine& e) {
        std::vector<T*> out;
        if (const Holder* h = e.template service<Holder>())
            for (const Ref<T>& r : h->items)
                if (T* t = r.get(); t && !t->destroyPending() && !t->gameObject().destroyPending()) out.push_back(t);
        return out;
    }

private:
    struct Holder {
        std::vector<Ref<T>> items;
    };
};

// Where an object stands in its engine's hierarchy: its root's index among
// the roots, then its index among its siblings at each level down. Ordering
// by it lists objects as a depth-first walk meets them.
std::vector<std::size_t> hierarchyPath(const Engine& e, const GameObject& o);

// `items` (components of live objects) in the order a walk of the hierarchy meets them.
template <class T>
void sortInHierarchyOrder(const Engine& e, std::vector<T*>& items) {
    if (items.size() < 2) return;
    std::vector<std::pair<std::vector<std::size_t>, T*>> keyed;
    keyed.reserve(items.size());
    for (T* t : items) keyed.emplace_back(hierarchyPath(e, t->gameObject()), t);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = keyed[i].second;
}

} // namespace engine
