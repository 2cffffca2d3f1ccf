/*
 * Converts JSON into typed C++ values for component fields and method arguments, and finds classes
 * and their members by name. The setters that ClassBuilder makes call a codec's fromJson, which
 * either returns a finished value or throws FieldError, so a plain field keeps its old value when
 * the input is bad. Object and template references are looked up through the RefResolver passed
 * in. Number checks run before any narrowing cast, so a value that does not fit is reported
 * instead of being changed.
 */
#include "platform/engine/reflection.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace engine {

const char* argKindName(ArgKind k) {
    switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    }
    return "?";
}

// Integers are tested before is_number(), which is true for them too; the other way round, 3 would
// be called "a number".
std::string jsonTypeName(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a bool";
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "a list";
    return "an object";
}

// Arguments go through the field codecs, so they follow the same rules: for Int, 3.0 becomes 3 and
// 3.5 throws.
MethodArg MethodArg::fromJson(const Json& j, ArgKind want) {
    // The codecs need a resolver in their signature, but the int, float and string ones ignore it,
    // so these null results are never used.
    struct NoRefs : RefResolver {
        GameObject* resolveObject(std::string_view) const override { return nullptr; }
        TemplateRef resolveTemplate(std::string_view) const override { return nullptr; }
    } none;
    switch (want) {
    case ArgKind::None:
        if (!j.is_null()) throw FieldError("the method takes no argument");
        return {};
    case ArgKind::Int: return ofInt(FieldCodec<int>::fromJson(j, none));
    case ArgKind::Float: return ofFloat(FieldCodec<float>::fromJson(j, none));
    case ArgKind::String: return ofString(FieldCodec<std::string>::fromJson(j, none));
    }
    return {};
}

const FieldInfo* ClassInfo::field(std::string_view n) const {
    // The first match wins. inherit() copies the base entries in at the point where it is called,
    // so with a repeated name the entry added earlier hides the later one.
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const MethodInfo* ClassInfo::method(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}
const RoutineInfo* ClassInfo::routine(std::string_view n) const {
    for (auto& r : routines)
        if (r.name == n) return &r;
    return nullptr;
}

ClassRegistry& ClassRegistry::global() {
    // Built on the first call, so registration does not depend on the order in which static
    // objects are initialised.
    static ClassRegistry r;
    return r;
}

// Keeps only the address, so info must live as long as the table is used; the static in
// buildClassInfo does. Adding a name again replaces the earlier entry.
void ClassRegistry::add(const ClassInfo& info) { classes_[info.name] = &info; }

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

std::vector<std::string> ClassRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : classes_) out.push_back(k);
    return out;
}

// JSON keeps integers above 2^63 - 1 unsigned, so each kind is read as
// itself: an unsigned 2^64 - 1 read through int64 would come out as -1.
int FieldCodec<int>::fromJson(const Json& j, const RefResolver&) {
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    auto outOfRange = [&] {
        return FieldError("integer " + j.dump() + " is out of range (" + std::to_string(lo) + " to " +
                          std::to_string(hi) + ")");
    };
    // Must come before the next test, because is_number_integer() is true for unsigned values as
    // well.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(hi)) throw outOfRange();
        return static_cast<int>(v);
    }
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < lo || v > hi) throw outOfRange();
        return static_cast<int>(v);
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Whole floats are accepted: 3.0 gives 3, while 3.5 falls through to the final throw. The
        // range is checked before the cast because converting a double that does not fit an int is
        // undefined.
        if (std::isfinite(d) && std::floor(d) == d) {
            if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) throw outOfRange();
            return static_cast<int>(d);
        }
    }
    throw FieldError("expected an integer, found " + jsonTypeName(j));
}

// A number a float holds: past its range it would become infinity.
static float toFloat(const Json& j, double d) {
    // Callers rule out NaN first: it compares false here and would pass through.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        throw FieldError("number " + j.dump() + " is out of the float range (-3.4e38 to 3.4e38)");
    return static_cast<float>(d);
}

float FieldCodec<float>::fromJson(const Json& j, const RefResolver&) {
    if (!j.is_number()) throw FieldError("expected a number, found " + jsonTypeName(j));
    const double d = j.get<double>();
    if (!std::isfinite(d)) throw FieldError("expected a finite number");
    return toFloat(j, d);
}

double FieldCodec<double>::fromJson(const Json& j, const RefResolver&) {
    if (!j.is_number()) throw FieldError("expected a number, found " + jsonTypeName(j));
    const double d = j.get<double>();
    if (!std::isfinite(d)) throw FieldError("expected a finite number");
    return d;
}

// The caller checks the list's size first, since indexing a const list past its end is not
// checked.
static float componentAt(const Json& j, std::size_t i) {
    if (!j[i].is_number()) throw FieldError("expected numbers in the list, found " + jsonTypeName(j[i]));
    const double d = j[i].get<double>();
    if (!std::isfinite(d)) throw FieldError("expected finite numbers");
    return toFloat(j[i], d);
}

Vec3 FieldCodec<Vec3>::fromJson(const Json& j, const RefResolver&) {
    if (!j.is_array() || j.size() != 3) throw FieldError("expected [x, y, z], found " + jsonTypeName(j));
    return {componentAt(j, 0), componentAt(j, 1), componentAt(j, 2)};
}

Vec2 FieldCodec<Vec2>::fromJson(const Json& j, const RefResolver&) {
    if (!j.is_array() || j.size() != 2) throw FieldError("expected [x, y], found " + jsonTypeName(j));
    return {componentAt(j, 0), componentAt(j, 1)};
}

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color FieldCodec<Color>::fromJson(const Json& j, const RefResolver&) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1, so the six-digit form is opaque.
            float ch[4] = {1, 1, 1, 1};
            // i steps over digit pairs after the '#': 0, 2, 4 for seven characters, plus 6 for
            // nine, and i / 2 is the channel. "#FF8000" gives 1, about 0.502 and 0.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) throw FieldError("bad colour \"" + s + "\"");
                ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            return {ch[0], ch[1], ch[2], ch[3]};
        }
        throw FieldError("bad colour \"" + s + "\" (use #RRGGBB, #RRGGBBAA or [r, g, b, a])");
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw FieldError("expected a colour [r, g, b] or [r, g, b, a], found " + jsonTypeName(j));
    // List components are not clamped, so 2.0 stays 2.0.
    return {componentAt(j, 0), componentAt(j, 1), componentAt(j, 2), j.size() == 4 ? componentAt(j, 3) : 1.0f};
}

// An empty reference and one whose target was destroyed both come out as null.
Json FieldCodec<Ref<GameObject>>::toJson(const Ref<GameObject>& r) {
    GameObject* o = r.get();
    return o ? Json(o->path()) : Json(nullptr);
}

Ref<GameObject> FieldCodec<Ref<GameObject>>::fromJson(const Json& j, const RefResolver& res) {
    if (j.is_null()) return {};
    if (!j.is_string()) throw FieldError("expected an object path, found " + jsonTypeName(j));
    const std::string path = j.get<std::string>();
    GameObject* o = res.resolveObject(path);
    // Only null means "no object"; a path that finds nothing throws, so a mistyped path is not
    // taken for an empty reference.
    if (!o) throw FieldError("reference \"" + path + "\" does not resolve");
    return Ref<GameObject>(o);
}

TemplateRef FieldCodec<TemplateRef>::fromJson(const Json& j, const RefResolver& res) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) throw FieldError("expected a template name, found " + jsonTypeName(j));
    const std::string name = j.get<std::string>();
    TemplateRef t = res.resolveTemplate(name);
    if (!t) throw FieldError("template \"" + name + "\" does not exist");
    return t;
}

} // namespace engine
