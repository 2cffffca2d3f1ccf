/*
 * Gives the menu screens shared helpers that tolerate missing things: a look-up by path, setters
 * that ignore empty references, and a game-state fetch that warns once.
 */
#include "screens/screen_support.h"

#include "core/game_manager.h"
#include "platform/engine/engine.h"

namespace screens {

engine::GameObject* findActiveByPath(engine::Engine& e, std::string_view path) {
    if (path.empty()) return nullptr;
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // "Level3/Stars/Star2" splits into "Level3" and "Stars/Star2". A path without a slash leaves
    // `rest` empty, and the object with the first name is itself the hit.
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    engine::GameObject* found = nullptr;
    e.forEachObject(
        [&](engine::GameObject& o) {
            if (found || o.name() != first) return;
            engine::GameObject* hit = rest.empty() ? &o : o.findChild(rest);
            // An inactive match does not end the search, so a later object with the same first
            // name can still be found.
            if (hit && hit->activeInHierarchy() && !hit->destroyPending()) found = hit;
        },
        false);
    return found;
}

void setActive(const engine::Ref<engine::GameObject>& obj, bool active) {
    if (engine::GameObject* o = obj.get()) o->setActive(active);
}

void setText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.get()) t->text = value;
}

GameManager* gameStateFor(engine::Engine& e, const std::string& screen, bool& warned) {
    GameManager* gm = GameManager::instance(e);
    if (!gm && !warned) {
        warned = true;
        e.log().warning(screen + ": no GameManager in any loaded scene; its checks are skipped");
    }
    return gm;
}

} // namespace screens
