/*
 * Turns the names a script uses into live components, fields and objects of the engine, then
 * reads, changes, calls or tests what it finds. Class and member names are looked up first, and an
 * unknown one throws ScriptError. After that the first live component of the class is picked; its
 * absence is a fact about the game, reported through `why` or thrown as Failure. Conditions on
 * objects and values build on the same steps: `check` goes through `object` or `read`, and
 * `object` uses `read` to follow a reference field. Nothing found is kept between calls, so a
 * component destroyed in the meantime is not used again.
 */
#include "platform/runner/probe.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/runner/strings.h"
#include "platform/runner/ui_access.h"

namespace runner {

namespace {

// Absolute, not relative to the size of the numbers: 100.00005 matches 100, and 0.00005 matches 0.
constexpr double kTolerance = 1e-4;

std::string vec3(const engine::Vec3& v) {
    return cat("(", describe(Json(v.x)), ", ", describe(Json(v.y)), ", ", describe(Json(v.z)), ")");
}

std::string names(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& n : list) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// Fields of these two types read as a path string, which `object` then looks up in the scene.
bool isReferenceType(const std::string& typeName) {
    return typeName == "object reference" || typeName == "component reference";
}

// Resolves "/A/B" against the world when a script sets a reference field.
class WorldRefs : public engine::RefResolver {
public:
    explicit WorldRefs(engine::Engine& e) : engine_(e) {}
    engine::GameObject* resolveObject(std::string_view path) const override { return engine_.findPath(path); }
    engine::TemplateRef resolveTemplate(std::string_view) const override { return nullptr; }

private:
    // Borrowed; the resolver is a temporary that lives for one `set` call in `write`.
    engine::Engine& engine_;
};

// "/A/B" or "PlayUI.Keypad (/A/B)" for messages.
std::string shownAs(const Target& t, const engine::GameObject& o) {
    if (t.kind == Target::Kind::Path) return t.text();
    return t.text() + " (" + o.path() + ")";
}

} // namespace

// Numbers compare by value across JSON's float, signed and unsigned kinds; other values must agree
// in type. Arrays and objects recurse, so the tolerance reaches nested numbers too: [1, 2.00005]
// equals [1, 2].
bool sameValue(const Json& expected, const Json& found) {
    if (expected.is_number() && found.is_number()) {
        // One float on either side is enough to apply the tolerance. NaN equals nothing here, not
        // even NaN, because the comparison is then false.
        if (expected.is_number_float() || found.is_number_float())
            return std::fabs(expected.get<double>() - found.get<double>()) <= kTolerance;
        // The same integer can be stored signed on one side and unsigned on the other. The double
        // comparison settles the sign: unsigned 18446744073709551615 and signed -1 share a bit
        // pattern but differ as doubles. The integer comparison then separates large neighbours
        // such as 2^53 and 2^53 + 1, which round to the same double.
        if (expected.is_number_unsigned() || found.is_number_unsigned())
            return expected.get<double>() == found.get<double>() &&
                   (expected.is_number_unsigned() ? expected.get<std::uint64_t>() == found.get<std::uint64_t>()
                                                  : expected.get<std::int64_t>() == found.get<std::int64_t>());
        return expected.get<std::int64_t>() == found.get<std::int64_t>();
    }
    if (expected.type() != found.type()) return false;
    if (expected.is_array()) {
        if (expected.size() != found.size()) return false;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!sameValue(expected[i], found[i])) return false;
        return true;
    }
    if (expected.is_object()) {
        // With equal sizes and each expected key present in `found`, there is no room for an extra
        // key, so one pass over `expected` is enough.
        if (expected.size() != found.size()) return false;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            auto other = found.find(it.key());
            if (other == found.end() || !sameValue(it.value(), *other)) return false;
        }
        return true;
    }
    return expected == found;
}

const engine::ClassInfo& Probe::classNamed(const std::string& name) const {
    const engine::ClassInfo* info = engine::ClassRegistry::global().find(name);
    if (!info) throw ScriptError("there is no component class " + name);
    return *info;
}

// Keeps the first inactive match as a fallback while the walk goes on looking for an active one.
// Null means the scene holds no live instance at all.
engine::Component* Probe::firstOf(const engine::ClassInfo& info) const {
    engine::Component* active = nullptr;
    engine::Component* inactive = nullptr;
    engine_.forEachObject([&](engine::GameObject& o) {
        // The callback returns nothing and so cannot end the walk; once an active match is known,
        // the remaining objects are skipped here.
        if (active) return;
        for (auto& c : o.components()) {
            // A component already marked for destruction is not live, even while it is still
            // attached to its object. A class without an `isInstance` test matches nothing.
            if (c->destroyPending() || !info.isInstance || !info.isInstance(*c)) continue;
            if (o.activeInHierarchy()) {
                active = c.get();
                return;
            }
            if (!inactive) inactive = c.get();
        }
    });
    return active ? active : inactive;
}

const engine::FieldInfo& Probe::fieldNamed(const engine::ClassInfo& info, const Target& t) const {
    if (const engine::FieldInfo* f = info.field(t.field)) return *f;
    std::vector<std::string> fields;
    for (auto& fi : info.fields) fields.push_back(fi.name);
    throw ScriptError(t.className + " has no field " + t.field + " (its fields: " + names(fields) + ")");
}

// Wrong names, and an index on a plain field, throw before the component is looked up, so a
// mistake in the script is reported the same way whether or not the component exists. What depends
// on the state of the game gives nullopt instead.
std::optional<Json> Probe::read(const Target& t, std::string& why) {
    const engine::ClassInfo& info = classNamed(t.className);
    const engine::FieldInfo* f = &fieldNamed(info, t);
    // The type name "computed" does not tell whether the value is a list, so indices on such a
    // field are tested against the value itself in the loop below.
    if (!t.indices.empty() && f->typeName != "list" && f->typeName != "computed")
        throw ScriptError(t.className + "." + t.field + " is a " + f->typeName + " field, not a list");
    engine::Component* c = firstOf(info);
    if (!c) {
        why = "no live " + t.className + " component";
        return std::nullopt;
    }
    Json v = f->get(*c);
    // Grows with each index so that a message names the level that failed. For a field holding
    // [[1, 2], [3]] and the indices [1][4], the first step leaves [3] and the second reports that
    // the field's [1] has 1 item.
    std::string at = t.className + "." + t.field;
    for (std::size_t index : t.indices) {
        if (!v.is_array()) {
            why = at + " is not a list (it holds " + describe(v) + ")";
            return std::nullopt;
        }
        if (index >= v.size()) {
            why = at + " has " + std::to_string(v.size()) + " item" + (v.size() == 1 ? "" : "s");
            return std::nullopt;
        }
        // The element lives inside `v`, so it is copied out before `v` is replaced.
        Json next = v[index];
        v = std::move(next);
        at += cat("[", std::to_string(index), "]");
    }
    return v;
}

// A field target takes two lookups: `read` gives the reference as a path string, and that path is
// then searched in the scene. A null result leaves the reason in `why`, worded by the step that
// failed.
engine::GameObject* Probe::object(const Target& t, std::string& why) {
    if (t.kind == Target::Kind::Path) {
        engine::GameObject* o = engine_.findPath(t.path);
        if (!o) why = "there is no object " + t.text();
        return o;
    }
    if (t.kind != Target::Kind::Field) throw ScriptError("no object named");
    const engine::ClassInfo& info = classNamed(t.className);
    const engine::FieldInfo& f = fieldNamed(info, t);
    // With indices, the field's type says nothing about its elements, so the decision is left to
    // the value test further down.
    if (t.indices.empty() && !isReferenceType(f.typeName) && f.typeName != "computed")
        throw ScriptError(t.text() + " is a " + f.typeName + " field, not a reference to an object");
    std::optional<Json> v = read(t, why);
    if (!v) return nullptr;
    if (v->is_null()) {
        why = t.text() + " is null (it points to no object)";
        return nullptr;
    }
    // The test for an empty string must come before front(), which is undefined on one.
    if (!v->is_string() || v->get<std::string>().empty() || v->get<std::string>().front() != '/') {
        why = t.text() + " holds " + describe(*v) + ", not a reference to an object";
        return nullptr;
    }
    engine::GameObject* o = engine_.findPath(v->get<std::string>());
    if (!o) why = t.text() + " points to " + v->get<std::string>() + ", which is not in the scene";
    return o;
}

// Sets a whole field, or one element of a list by reading, changing and writing back the complete
// list. A missing component or item is a Failure; a wrong name, type or value is a ScriptError.
void Probe::write(const Target& t, const Json& value) {
    const engine::ClassInfo& info = classNamed(t.className);
    const engine::FieldInfo* f = &fieldNamed(info, t);
    engine::Component* c = firstOf(info);
    if (!c) throw Failure{"a live " + t.className + " component to set " + t.field + " on", "none"};
    Json whole = value;
    if (!t.indices.empty()) {
        // Change one element: read the list, replace the element, write it all back.
        if (f->typeName != "list") throw ScriptError(t.text() + " is a " + f->typeName + " field, not a list");
        // `whole` is a copy and `slot` points into it, so the component sees nothing until `set`.
        // Setting index 1 of [10, 20, 30] to 5 makes the copy [10, 5, 30], which is then stored in
        // one call.
        whole = f->get(*c);
        Json* slot = &whole;
        for (std::size_t index : t.indices) {
            // An index can replace an item but not append one: index 3 in a list of three items
            // fails.
            if (!slot->is_array() || index >= slot->size())
                throw Failure{"an item " + t.text() + " to set", describe(whole)};
            slot = &(*slot)[index];
        }
        *slot = value;
    }
    // The message names the field, its class and the object it lives on.
    auto refused = [&](const char* why) {
        return ScriptError("cannot set " + t.text() + " (a " + f->typeName + ") to " + describe(value) + " on " +
                           c->gameObject().path() + ": " + why);
    };
    // A value of the wrong shape can surface as the engine's FieldError or as an exception of the
    // JSON library. Both become ScriptError here; otherwise the runner would report that the game
    // stopped.
    try {
        f->set(*c, whole, WorldRefs(engine_));
    } catch (const engine::FieldError& e) {
        throw refused(e.what());
    } catch (const Json::exception& e) {
        throw refused(e.what());
    }
}

// A method wins over a routine of the same name. The argument is converted before the component is
// looked up, so a bad argument is reported even when no component is live.
void Probe::call(const Target& t, const Json* arg) {
    const engine::ClassInfo& info = classNamed(t.className);
    const engine::MethodInfo* m = info.method(t.field);
    const engine::RoutineInfo* r = m ? nullptr : info.routine(t.field);
    if (!m && !r) {
        std::vector<std::string> callable;
        for (auto& mi : info.methods) callable.push_back(mi.name);
        for (auto& ri : info.routines) callable.push_back(ri.name + " (routine)");
        throw ScriptError(t.className + " has no method " + t.field + " (its methods: " + names(callable) + ")");
    }
    engine::MethodArg a;
    if (m) {
        try {
            // A missing argument is handed over as JSON null, and `fromJson` judges it against the
            // kind the method takes.
            a = engine::MethodArg::fromJson(arg ? *arg : Json(nullptr), m->arg);
        } catch (const engine::FieldError& e) {
            throw ScriptError("call " + t.text() + ": " + e.what() + " (it takes " + engine::argKindName(m->arg) + ")");
        }
    } else if (arg) {
        throw ScriptError("call " + t.text() + ": a routine takes no argument");
    }
    engine::Component* c = firstOf(info);
    if (!c) throw Failure{"a live " + t.className + " component to call " + t.field + " on", "none"};
    if (m) {
        m->call(*c, a);
    } else {
        c->startRoutine(t.field);
    }
}

Outcome Probe::checkActive(const Target& t, bool wantActive) {
    std::string why;
    engine::GameObject* o = object(t, why);
    if (!o) return {false, why};
    if (o->activeInHierarchy() == wantActive) return {true, {}};
    if (o->activeInHierarchy()) return {false, shownAs(t, *o) + " is active"};
    std::string reason = "its own active flag is off";
    if (o->activeSelf()) {
        // The loop runs on to the root without stopping, so the outermost inactive ancestor is the
        // one named. For /A/B/C with both /A and /A/B switched off, the reason is that /A is off.
        for (engine::GameObject* p = o->parent(); p; p = p->parent())
            if (!p->activeSelf()) reason = p->path() + " is switched off";
    }
    return {false, shownAs(t, *o) + " is inactive (" + reason + ")"};
}

Outcome Probe::checkShown(const Target& t, bool wantShown) {
    std::string why;
    engine::GameObject* o = object(t, why);
    if (!o) return {false, why};
    const engine::Vec3& s = o->transform().localScale();
    // Hidden means scaled to exactly zero on all three axes; (0, 1, 1) still counts as shown. The
    // active flag plays no part here.
    const bool hidden = s.x == 0 && s.y == 0 && s.z == 0;
    if (hidden != wantShown) return {true, {}};
    return {false, "the local scale of " + shownAs(t, *o) + " is " + vec3(s)};
}

Outcome Probe::check(const Expectation& e) {
    switch (e.check) {
    case Check::Scene: {
        if (engine_.sceneName() == e.text) return {true, {}};
        std::string found = "scene " + (engine_.sceneName().empty() ? std::string("(none)") : engine_.sceneName());
        if (engine_.sceneSwitchPending()) found += " (a scene switch is pending)";
        return {false, found};
    }
    case Check::Active: return checkActive(e.target, true);
    case Check::Inactive: return checkActive(e.target, false);
    case Check::Shown: return checkShown(e.target, true);
    case Check::Hidden: return checkShown(e.target, false);
    case Check::Text:
    case Check::State: {
        std::string why;
        engine::GameObject* o = object(e.target, why);
        if (!o) return {false, why};
        const std::optional<std::string> s = e.check == Check::Text ? shownText(*o, why) : lastPlayedState(*o, why);
        if (!s) return {false, why};
        if (*s == e.text) return {true, {}};
        // Wrapping the string in Json lets `describe` treat it as a JSON value, as it does for the
        // other messages.
        return {false, shownAs(e.target, *o) + " has " + describe(Json(*s))};
    }
    case Check::Value: {
        std::string why;
        const std::optional<Json> v = read(e.target, why);
        if (!v) return {false, why};
        if (sameValue(e.value, *v)) return {true, {}};
        return {false, describe(*v)};
    }
    case Check::TimeScale: {
        const double scale = engine_.time().timeScale;
        if (std::fabs(scale - e.value.get<double>()) <= kTolerance) return {true, {}};
        return {false, "timescale " + describe(Json(scale))};
    }
    // These leave the switch for the throw below; `Run::check` answers them itself and does not
    // pass them on to a Probe.
    case Check::Pref:
    case Check::Log:
    case Check::NoLog: break;
    }
    throw ScriptError("this condition is checked by the runner");
}

} // namespace runner
