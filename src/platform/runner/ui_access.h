#pragma once

// The runner's view of the interface components: text elements, animation
// controllers and buttons, as a player sees them.

#include <optional>
#include <string>
#include <vector>

#include "platform/runner/script.h"

namespace engine {
class Component;
class Engine;
class GameObject;
} // namespace engine

namespace runner {

// The content of the text element on `o`; nullopt with `why` when it has none.
std::optional<std::string> shownText(const engine::GameObject& o, std::string& why);
// The state the animation controller on `o` last played; nullopt with `why`
// when it has no controller or none was played yet.
std::optional<std::string> lastPlayedState(const engine::GameObject& o, std::string& why);

// A button with a binding that calls the method a script names.
struct BoundButton {
    engine::Component* button = nullptr;
    std::string path;     // its object
    std::string bindings; // how its bindings read, e.g. "PlayUI.SelectLevel(3)"
    bool argMatches = false; // a binding of the method takes the script's argument (or none was asked for)
    bool pressable = false;  // a player could press it now
};

// Every live button (active or not) with a binding that calls `method`.
std::vector<BoundButton> buttonsCalling(engine::Engine& engine, const std::string& method, const Json* arg);
// Presses it as a player would.
void press(engine::Component& button);

} // namespace runner
