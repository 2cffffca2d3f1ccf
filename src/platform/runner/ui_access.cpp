/*
 * Lets scenario commands read text and animator state from scene objects, and find and press
 * buttons through the method they call. The two readers return nullopt and put the reason in
 * `why`. buttonsCalling() collects the candidates with the facts needed to choose among them, and
 * the chosen entry's component then goes to press().
 */
#include "platform/runner/ui_access.h"

#include "platform/engine/animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/ui.h"

namespace runner {

namespace {

// Without a component the class prefix is left out, giving "Method(3)". Float and string arguments
// go through JSON, so a string appears in quotes.
std::string bindingText(const engine::ButtonBinding& b) {
    std::string s;
    if (engine::Component* c = b.component.get()) s = c->className() + ".";
    s += b.method + "(";
    switch (b.arg.kind) {
    case engine::ArgKind::None: break;
    case engine::ArgKind::Int: s += std::to_string(b.arg.i); break;
    case engine::ArgKind::Float: s += describe(Json(b.arg.f)); break;
    case engine::ArgKind::String: s += describe(Json(b.arg.s)); break;
    }
    return s + ")";
}

} // namespace

std::optional<std::string> shownText(const engine::GameObject& o, std::string& why) {
    if (const auto* t = o.getComponent<engine::Text>()) return t->text;
    why = o.path() + " has no Text component";
    return std::nullopt;
}

std::optional<std::string> lastPlayedState(const engine::GameObject& o, std::string& why) {
    const auto* a = o.getComponent<engine::Animator>();
    if (!a) {
        why = o.path() + " has no Animator component";
        return std::nullopt;
    }
    const std::string& state = a->lastPlayedState();
    if (state.empty()) {
        why = "the Animator on " + o.path() + " has played no state yet";
        return std::nullopt;
    }
    return state;
}

std::vector<BoundButton> buttonsCalling(engine::Engine& engine, const std::string& method, const Json* arg) {
    std::vector<BoundButton> out;
    engine.forEachObject([&](engine::GameObject& o) {
        for (auto& c : o.components()) {
            auto* b = dynamic_cast<engine::Button*>(c.get());
            // Inactive buttons stay in the list and are told apart by `pressable`.
            if (!b || b->destroyPending() || !b->boundTo(method)) continue;
            BoundButton found;
            found.button = b;
            found.path = o.path();
            for (const auto& binding : b->onClick) {
                // A button may call several methods, and only bindings of the requested one are
                // described.
                if (binding.method != method) continue;
                found.bindings += (found.bindings.empty() ? "" : ", ") + bindingText(binding);
            }
            // A null `arg` means the script named no argument, so a binding of the method is
            // enough.
            found.argMatches = !arg || b->boundTo(method, *arg);
            found.pressable = b->canBePressed();
            out.push_back(std::move(found));
        }
    });
    return out;
}

void press(engine::Component& button) {
    // A component that is not a Button is ignored without a message.
    if (auto* b = dynamic_cast<engine::Button*>(&button)) b->press();
}

} // namespace runner
