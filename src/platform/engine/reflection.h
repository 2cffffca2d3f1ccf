#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/object_template.h"
// Components that add to saved counters and balances do so through these.
#include "platform/engine/saturating.h"

namespace engine {

using Json = nlohmann::json;

// Thrown by field setters on a value of the wrong type or a reference that
// does not resolve; the scene loader adds file, object path and component.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Resolves references while a scene or template is being loaded, or while a
// script sets a field. Paths: "/A/B" from the scene's roots, "." or "./A/B"
// from the root of the tree being loaded (a template's root).
class RefResolver {
public:
    virtual ~RefResolver() = default;
    virtual GameObject* resolveObject(std::string_view path) const = 0;
    virtual TemplateRef resolveTemplate(std::string_view name) const = 0;
};

enum class ArgKind { None, Int, Float, String };
const char* argKindName(ArgKind k);

struct MethodArg {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0;
    std::string s;
    static MethodArg none() { return {}; }
    static MethodArg ofInt(int v) { MethodArg a; a.kind = ArgKind::Int; a.i = v; return a; }
    static MethodArg ofFloat(float v) { MethodArg a; a.kind = ArgKind::Float; a.f = v; return a; }
    static MethodArg ofString(std::string v) { MethodArg a; a.kind = ArgKind::String; a.s = std::move(v); return a; }
    // From a JSON scalar (null = none); throws FieldError when it cannot be `want`.
    static MethodArg fromJson(const Json& j, ArgKind want);
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    bool configured = true; // set from scene files; state fields only through code and scripts
    std::function<Json(const Component&)> get;
    std::function<void(Component&, const Json&, const RefResolver&)> set;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const MethodArg&)> call;
};

struct RoutineInfo {
    std::string name;
    std::function<Routine(Component&)> start;
};

struct ClassInfo {
    std::string name;
    std::function<std::shared_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance; // dynamic_cast test, for subclasses
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<RoutineInfo> routines;
    // Whether the class has its own per-frame callbacks; the frame loop visits
    // only the components that do. Set by buildClassInfo, conservatively true.
    bool overridesUpdate = true;
    bool overridesFixedUpdate = true;
    bool overridesLateUpdate = true;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
    const RoutineInfo* routine(std::string_view n) const;
};

// Name -> class table, filled by the modules' registerTypes() functions.
class ClassRegistry {
public:
    static ClassRegistry& global();
    void add(const ClassInfo& info);
    const ClassInfo* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, const ClassInfo*, std::less<>> classes_;
};

// ---- field codecs: JSON <-> C++ values --------------------------------------

template <class T, class = void>
struct FieldCodec; // specialise for further types

std::string jsonTypeName(const Json& j);

template <>
struct FieldCodec<bool> {
    static constexpr const char* name = "bool";
    static Json toJson(bool v) { return v; }
    static bool fromJson(const Json& j, const RefResolver&) {
        if (!j.is_boolean()) throw FieldError("expected a bool, found " + jsonTypeName(j));
        return j.get<bool>();
    }
};

template <>
struct FieldCodec<int> {
    static constexpr const char* name = "int";
    static Json toJson(int v) { return v; }
    static int fromJson(const Json& j, const RefResolver&);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* name = "enum";
    static Json toJson(E v) { return static_cast<int>(v); }
    static E fromJson(const Json& j, const RefResolver& r) { return static_cast<E>(FieldCodec<int>::fromJson(j, r)); }
};

template <>
struct FieldCodec<float> {
    static constexpr const char* name = "float";
    static Json toJson(float v) { return v; }
    static float fromJson(const Json& j, const RefResolver&);
};

template <>
struct FieldCodec<double> {
    static constexpr const char* name = "double";
    static Json toJson(double v) { return v; }
    static double fromJson(const Json& j, const RefResolver&);
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* name = "string";
    static Json toJson(const std::string& v) { return v; }
    static std::string fromJson(const Json& j, const RefResolver&) {
        if (!j.is_string()) throw FieldError("expected a string, found " + jsonTypeName(j));
        return j.get<std::string>();
    }
};

template <>
struct FieldCodec<Vec3> {
    static constexpr const char* name = "vector3";
    static Json toJson(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static Vec3 fromJson(const Json& j, const RefResolver&);
};

template <>
struct FieldCodec<Vec2> {
    static constexpr const char* name = "vector2";
    static Json toJson(const Vec2& v) { return Json::array({v.x, v.y}); }
    static Vec2 fromJson(const Json& j, const RefResolver&);
};

template <>
struct FieldCodec<Color> {
    static constexpr const char* name = "color";
    static Json toJson(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
    // [r,g,b] or [r,g,b,a] in 0..1, or "#RRGGBB" / "#RRGGBBAA"
    static Color fromJson(const Json& j, const RefResolver&);
};

template <>
struct FieldCodec<Ref<GameObject>> {
    static constexpr const char* name = "object reference";
    static Json toJson(const Ref<GameObject>& r);
    static Ref<GameObject> fromJson(const Json& j, const RefResolver& res);
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr const char* name = "component reference";
    static Json toJson(const Ref<T>& r) {
        T* t = r.get();
        return t ? Json(t->gameObject().path()) : Json(nullptr);
    }
    static Ref<T> fromJson(const Json& j, const RefResolver& res) {
        Ref<GameObject> o = FieldCodec<Ref<GameObject>>::fromJson(j, res);
        if (!o) return {};
        T* c = o->template getComponent<T>();
        if (!c)
            throw FieldError("object " + o->path() + " has no " + T::staticClassInfo().name + " component");
        return Ref<T>(c);
    }
};

template <>
struct FieldCodec<TemplateRef> {
    static constexpr const char* name = "template";
    static Json toJson(const TemplateRef& t) { return t ? Json(t->name) : Json(nullptr); }
    static TemplateRef fromJson(const Json& j, const RefResolver& res);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* name = "list";
    static Json toJson(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::toJson(e));
        return a;
    }
    static std::vector<T> fromJson(const Json& j, const RefResolver& res) {
        if (!j.is_array()) throw FieldError("expected a list, found " + jsonTypeName(j));
        std::vector<T> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                out.push_back(FieldCodec<T>::fromJson(j[i], res));
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        return out;
    }
};

// ---- class builder ------------------------------------------------------------

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // A configured field: loaded from scene files, readable and settable by scripts.
    template <class V>
    ClassBuilder& field(std::string name, V T::*member) { return addField(std::move(name), member, true); }
    // A state field kept by the code: readable and settable by scripts, not in scene files.
    template <class V>
    ClassBuilder& state(std::string name, V T::*member) { return addField(std::move(name), member, false); }
    // A read-only computed value for scripts.
    ClassBuilder& computed(std::string name, std::function<Json(const T&)> get) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = "computed";
        f.configured = false;
        f.get = [get](const Component& c) { return get(static_cast<const T&>(c)); };
        f.set = [n = f.name](Component&, const Json&, const RefResolver&) {
            throw FieldError("field " + n + " is read-only");
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A field read and written through the class's accessors (a setter that
    // clamps or reacts): property<float>("fillAmount", &Image::fillAmount, &Image::setFillAmount).
    template <class V, class Get, class Set>
    ClassBuilder& property(std::string name, Get getter, Set setter, bool configured = true) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldCodec<V>::name;
        f.configured = configured;
        f.get = [getter](const Component& c) {
            return FieldCodec<V>::toJson(std::invoke(getter, static_cast<const T&>(c)));
        };
        f.set = [setter](Component& c, const Json& j, const RefResolver& r) {
            std::invoke(setter, static_cast<T&>(c), FieldCodec<V>::fromJson(j, r));
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A field with its own JSON conversion; the setter sees the component (and
    // through it its object), for values that are checked against the tree.
    ClassBuilder& custom(std::string name, std::string typeName, std::function<Json(const T&)> get,
                         std::function<void(T&, const Json&, const RefResolver&)> set, bool configured = true) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = std::move(typeName);
        f.configured = configured;
        f.get = [get](const Component& c) { return get(static_cast<const T&>(c)); };
        f.set = [set](Component& c, const Json& j, const RefResolver& r) { set(static_cast<T&>(c), j, r); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A method called by name whose body is a callable rather than a member
    // function: for methods that are data, such as the steps of a table.
    ClassBuilder& callable(std::string name, std::function<void(T&)> fn) {
        info_.methods.push_back({std::move(name), ArgKind::None,
                                 [fn = std::move(fn)](Component& c, const MethodArg&) { fn(static_cast<T&>(c)); }});
        return *this;
    }
    ClassBuilder& method(std::string name, void (T::*m)()) {
        info_.methods.push_back({std::move(name), ArgKind::None,
                                 [m](Component& c, const MethodArg&) { (static_cast<T&>(c).*m)(); }});
        return *this;
    }
    ClassBuilder& method(std::string name, void (T::*m)(int)) {
        info_.methods.push_back({std::move(name), ArgKind::Int,
                                 [m](Component& c, const MethodArg& a) { (static_cast<T&>(c).*m)(a.i); }});
        return *this;
    }
    ClassBuilder& method(std::string name, void (T::*m)(float)) {
        info_.methods.push_back({std::move(name), ArgKind::Float,
                                 [m](Component& c, const MethodArg& a) { (static_cast<T&>(c).*m)(a.f); }});
        return *this;
    }
    ClassBuilder& method(std::string name, void (T::*m)(const std::string&)) {
        info_.methods.push_back({std::move(name), ArgKind::String,
                                 [m](Component& c, const MethodArg& a) { (static_cast<T&>(c).*m)(a.s); }});
        return *this;
    }
    ClassBuilder& method(std::string name, void (T::*m)(std::string)) {
        info_.methods.push_back({std::move(name), ArgKind::String,
                                 [m](Component& c, const MethodArg& a) { (static_cast<T&>(c).*m)(a.s); }});
        return *this;
    }
    ClassBuilder& routine(std::string name, Routine (T::*m)()) {
        info_.routines.push_back({std::move(name), [m](Component& c) { return (static_cast<T&>(c).*m)(); }});
        return *this;
    }
    // Takes over the fields, methods and routines of a registered base class.
    template <class Base>
    ClassBuilder& inherit() {
        static_assert(std::is_base_of_v<Base, T>);
        const ClassInfo& b = Base::staticClassInfo();
        info_.fields.insert(info_.fields.end(), b.fields.begin(), b.fields.end());
        info_.methods.insert(info_.methods.end(), b.methods.begin(), b.methods.end());
        info_.routines.insert(info_.routines.end(), b.routines.begin(), b.routines.end());
        return *this;
    }

private:
    template <class V>
    ClassBuilder& addField(std::string name, V T::*member, bool configured) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldCodec<V>::name;
        f.configured = configured;
        f.get = [member](const Component& c) { return FieldCodec<V>::toJson(static_cast<const T&>(c).*member); };
        f.set = [member](Component& c, const Json& j, const RefResolver& r) {
            static_cast<T&>(c).*member = FieldCodec<V>::fromJson(j, r);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    ClassInfo& info_;
};

// True when T and every class between it and Component leave the callback as
// Component's own. A callback that cannot be named from here (private, or
// overloaded) counts as overridden.
template <class T> concept keepsBaseUpdate = std::is_same_v<decltype(&T::Update), void (Component::*)()>;
template <class T> concept keepsBaseFixedUpdate = std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
template <class T> concept keepsBaseLateUpdate = std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;

template <class T>
const ClassInfo& buildClassInfo(const char* name, void (*reflect)(ClassBuilder<T>&)) {
    static ClassInfo info = [&] {
        ClassInfo i;
        i.name = name;
        i.overridesUpdate = !keepsBaseUpdate<T>;
        i.overridesFixedUpdate = !keepsBaseFixedUpdate<T>;
        i.overridesLateUpdate = !keepsBaseLateUpdate<T>;
        if constexpr (!std::is_abstract_v<T>) {
            i.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
        }
        i.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        ClassBuilder<T> b(i);
        reflect(b);
        return i;
    }();
    return info;
}

// Registers a class by calling its staticClassInfo() (add it to the module's registerTypes()).
template <class... T>
void registerClasses() {
    (ClassRegistry::global().add(T::staticClassInfo()), ...);
}

} // namespace engine

// In the class's .cpp:
//   CONVOY_REFLECT(PlayUI) {
//       r.field("TimeText", &PlayUI::TimeText).method("onClickDriveButton", &PlayUI::onClickDriveButton);
//   }
#define CONVOY_REFLECT(ClassName)                                                             \
    static void convoyReflect_##ClassName(::engine::ClassBuilder<ClassName>& r);              \
    const ::engine::ClassInfo& ClassName::staticClassInfo() {                                 \
        return ::engine::buildClassInfo<ClassName>(#ClassName, &convoyReflect_##ClassName);   \
    }                                                                                         \
    static void convoyReflect_##ClassName([[maybe_unused]] ::engine::ClassBuilder<ClassName>& r)
