#pragma once

// Reads and changes a running game the way scenario scripts address it:
// "/A/B" is a scene object by path (inactive objects included); "Class.field"
// is the field of the first live component of the class (active ones first,
// depth first in hierarchy order), "[i]" steps into a list, and a reference
// field stands for the object it points to.

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/runner/script.h"

namespace engine {
class Component;
class Engine;
class GameObject;
struct ClassInfo;
struct FieldInfo;
} // namespace engine

namespace runner {

// The script asks for something that cannot exist (an unknown class, field or
// method, a value of the wrong type): the script is wrong, not the game.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The game is not in the state the script expects.
struct Failure {
    std::string expected;
    std::string found;
};

struct Outcome {
    bool held = false;
    std::string found; // what was there instead (set when the condition did not hold)
};

// Equal JSON values, numbers within 1e-4.
bool sameValue(const Json& expected, const Json& found);

class Probe {
public:
    explicit Probe(engine::Engine& engine) : engine_(engine) {}

    // Every condition except pref, log and no-log (those need the store and
    // the log record, which the runner keeps). Throws ScriptError.
    Outcome check(const Expectation& e);

    // The object a target stands for; null with `why` set when there is none.
    engine::GameObject* object(const Target& t, std::string& why);
    // A field's value (after the indices); nullopt with `why` when there is no
    // live component of the class or an index is out of range.
    std::optional<Json> read(const Target& t, std::string& why);
    // `set`: throws ScriptError for a bad field or value, Failure when there is
    // no live component to change.
    void write(const Target& t, const Json& value);
    // `call`: a method (or a routine) by name, with an optional argument.
    void call(const Target& t, const Json* arg);

    const engine::ClassInfo& classNamed(const std::string& name) const; // throws ScriptError
    // The first live component of the class (or a subclass): active ones first.
    engine::Component* firstOf(const engine::ClassInfo& info) const;

private:
    const engine::FieldInfo& fieldNamed(const engine::ClassInfo& info, const Target& t) const; // throws ScriptError
    Outcome checkActive(const Target& t, bool wantActive);
    Outcome checkShown(const Target& t, bool wantShown);

    engine::Engine& engine_;
};

} // namespace runner
