/*
 * Finds an object's place in the hierarchy by climbing to its root, noting the index among
 * siblings at each level, then reversing the list. For example {2, 0, 1} is the second child of
 * the first child of the third root.
 */
#include "platform/engine/enabled_set.h"

namespace engine {

std::vector<std::size_t> hierarchyPath(const Engine& e, const GameObject& o) {
    std::vector<std::size_t> path;
    const GameObject* at = &o;
    for (; at->parent(); at = at->parent()) {
        const auto& siblings = at->parent()->children();
        const auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == at; });
        path.push_back(static_cast<std::size_t>(it - siblings.begin()));
    }
    const auto& roots = e.roots();
    const auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == at; });
    path.push_back(static_cast<std::size_t>(it - roots.begin()));
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace engine
