/*
 * Resolves interface rectangles from anchors and links buttons to component methods. Layout is
 * computed on demand: a rectangle is found by recursing up to the Canvas or the topmost object and
 * applying each RectTransform's anchors on the way back down. Button bindings are resolved when
 * their JSON is read: fromJson checks the form, bindMethod picks the component and converts the
 * argument, and press() later looks the method up again by name and argument kind. Canvases enter
 * and leave a per-engine set as they are enabled and disabled, which enabledCanvases() sorts.
 */
#include "platform/engine/ui.h"

#include <cmath>

#include "platform/engine/enabled_set.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"

namespace engine {

// ---- layout -----------------------------------------------------------------------

CONVOY_REFLECT(RectTransform) {
    r.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("anchoredPosition", &RectTransform::anchoredPosition);
}

// With the default anchors, pivot and 100 x 100 size in a 1280 x 720 parent, the pivot point is
// (640, 360) and the result starts at (590, 310). With anchors 0 to 1 and a sizeDelta.x of -20 the
// width is 1260 and x is 10, a margin of 10 on both sides.
Rect RectTransform::rectIn(const Rect& parent) const {
    Rect out;
    out.width = parent.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
    out.height = parent.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
    const float px = parent.x + parent.width * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x) + anchoredPosition.x;
    const float py = parent.y + parent.height * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y) + anchoredPosition.y;
    // px and py locate the pivot, so the lower-left corner lies back by the pivot's share of the
    // final size.
    out.x = px - out.width * pivot.x;
    out.y = py - out.height * pivot.y;
    return out;
}

// The recursion ends at a Canvas or at an object with no parent; both count as the whole canvas,
// even when they carry a RectTransform of their own.
static Rect rectOf(const GameObject& o, Vec2 canvasSize) {
    if (o.getComponent<Canvas>() || !o.parent()) return {0, 0, canvasSize.x, canvasSize.y};
    const Rect parent = rectOf(*o.parent(), canvasSize);
    if (auto* rt = o.getComponent<RectTransform>()) return rt->rectIn(parent);
    return parent;
}

Rect RectTransform::canvasRect(Vec2 canvasSize) const {
    // The same end test as in rectOf, needed here because rectIn would otherwise apply the canvas
    // object's own anchors, and because parent() is dereferenced below.
    if (gameObject().getComponent<Canvas>() || !gameObject().parent()) return {0, 0, canvasSize.x, canvasSize.y};
    return rectIn(rectOf(*gameObject().parent(), canvasSize));
}

CONVOY_REFLECT(Canvas) {
    r.field("camera", &Canvas::camera)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("referenceResolution", &Canvas::referenceResolution);
}

std::vector<Canvas*> Canvas::enabledCanvases(const Engine& engine) {
    // Sorting works on a local vector, so the order inside the shared set is left alone.
    std::vector<Canvas*> canvases = EnabledSet<Canvas>::of(engine);
    sortInHierarchyOrder(engine, canvases);
    return canvases;
}

void Canvas::OnEnable() { EnabledSet<Canvas>::add(*this); }
void Canvas::OnDisable() { EnabledSet<Canvas>::remove(*this); }

// ---- text and images -------------------------------------------------------------

CONVOY_REFLECT(Text) {
    r.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment);
}

// fillAmount goes through its setter, so a loaded value is limited too: 1.7 becomes 1, and a value
// that is not finite becomes 0.
CONVOY_REFLECT(Image) {
    r.field("color", &Image::color)
        .property<float>("fillAmount", &Image::fillAmount, &Image::setFillAmount)
        .field("fillMethod", &Image::fillMethod)
        .field("sprite", &Image::sprite);
}

// ---- buttons ------------------------------------------------------------------------

Json FieldCodec<ButtonBinding>::toJson(const ButtonBinding& b) {
    Json j = Json::object();
    GameObject* t = b.target.get();
    j["target"] = t ? Json(t->path()) : Json(nullptr);
    j["method"] = b.method;
    // A method without an argument writes no "arg" key, which fromJson reads back as null.
    switch (b.arg.kind) {
    case ArgKind::None: break;
    case ArgKind::Int: j["arg"] = b.arg.i; break;
    case ArgKind::Float: j["arg"] = b.arg.f; break;
    case ArgKind::String: j["arg"] = b.arg.s; break;
    }
    return j;
}

// Components are tried in order and the first one whose method accepts the argument wins. A
// component that has the name but not a fitting argument does not end the search, since a later
// one may still match.
ButtonBinding bindMethod(GameObject& target, const std::string& method, const Json& arg) {
    const MethodInfo* mismatch = nullptr;
    const Component* mismatchOn = nullptr;
    for (auto& c : target.components()) {
        if (c->destroyPending()) continue;
        const MethodInfo* m = c->classInfo().method(method);
        if (!m) continue;
        try {
            ButtonBinding b;
            b.arg = MethodArg::fromJson(arg, m->arg);
            b.target = Ref<GameObject>(&target);
            b.method = method;
            b.component = Ref<Component>(c);
            return b;
        } catch (const FieldError&) {
            // Just the first mismatch is kept, for the error message.
            if (!mismatch) {
                mismatch = m;
                mismatchOn = c.get();
            }
        }
    }
    // A method found with the wrong argument is reported ahead of the plain "no such method"
    // error, because it tells more about the mistake.
    if (mismatch) {
        const std::string given = arg.is_null() ? "no argument" : jsonTypeName(arg);
        throw FieldError("method " + mismatchOn->className() + "." + method + " takes " +
                         (mismatch->arg == ArgKind::None ? std::string("no argument")
                                                         : std::string("a ") + argKindName(mismatch->arg)) +
                         ", the binding gives " + given);
    }
    throw FieldError("no component of " + target.path() + " has a method " + method);
}

ButtonBinding FieldCodec<ButtonBinding>::fromJson(const Json& j, const RefResolver& res) {
    if (!j.is_object())
        throw FieldError("expected a binding {\"target\": path, \"method\": name, \"arg\": value}, found " +
                         jsonTypeName(j));
    // Unknown keys are refused, so a misspelt "args" fails at load and is not silently dropped.
    for (auto& [key, value] : j.items())
        if (key != "target" && key != "method" && key != "arg")
            throw FieldError("unknown binding key \"" + key + "\" (target, method, arg)");
    if (!j.contains("target") || !j["target"].is_string()) throw FieldError("a binding needs a \"target\" path");
    if (!j.contains("method") || !j["method"].is_string() || j["method"].get_ref<const std::string&>().empty())
        throw FieldError("a binding needs a \"method\" name");
    const Json arg = j.contains("arg") ? j["arg"] : Json(nullptr);
    // Arrays and objects stop here; whether a single value suits the method is settled in
    // bindMethod.
    if (!arg.is_null() && !arg.is_primitive()) throw FieldError("a binding's \"arg\" is a number or a string");
    const std::string path = j["target"].get<std::string>();
    GameObject* target = res.resolveObject(path);
    if (!target) throw FieldError("binding target \"" + path + "\" does not resolve");
    return bindMethod(*target, j["method"].get<std::string>(), arg);
}

CONVOY_REFLECT(Button) {
    r.field("interactable", &Button::interactable)
        .field("targetImage", &Button::targetImage)
        .field("onClick", &Button::onClick)
        .computed("pressable", [](const Button& b) { return Json(b.canBePressed()); });
}

bool Button::canBePressed() const {
    if (!isActiveAndEnabled() || !interactable) return false;
    // The walk starts at the button's own object. A z scale of 0 does not count, as it leaves the
    // flat element visible.
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        const Vec3& s = o->transform().localScale();
        if (s.x == 0.0f || s.y == 0.0f) return false;
    }
    return true;
}

void Button::press() {
    // Handlers act on the button's engine, even when pressed between frames.
    const Engine::CurrentScope running(engine());
    const auto bindings = onClick; // a handler may change or destroy this button
    const auto listeners = listeners_;
    // Taken before any handler runs, since a handler may remove the object the path is read from.
    const std::string where = hasObject() ? gameObject().path() : std::string("?");
    for (const auto& b : bindings) {
        // The lock holds the component for the duration of the call, even if the handler destroys
        // it. A binding whose target is gone is logged and the remaining ones still run.
        auto target = b.component.weak().lock();
        if (!target || target->destroyPending()) {
            engine().log().warning("Button " + where + ": the target of " + b.method + " is gone");
            continue;
        }
        const MethodInfo* m = nullptr;
        // Name and argument kind must both match, and a later match replaces an earlier one.
        // Without a match the binding does nothing.
        for (auto& mi : target->classInfo().methods)
            if (mi.name == b.method && mi.arg == b.arg.kind) m = &mi;
        if (m) m->call(*target, b.arg);
    }
    for (auto& fn : listeners)
        if (fn) fn();
}

// A null arg matches on the name alone. Otherwise the value is compared by the binding's kind: an
// Int binding of 2 matches 2.0 but not 2.5, a Float binding of 0.5 matches 0.50005, and a binding
// without an argument matches no value.
bool Button::boundTo(std::string_view method, const Json& arg) const {
    for (const auto& b : onClick) {
        if (b.method != method) continue;
        if (arg.is_null()) return true;
        switch (b.arg.kind) {
        case ArgKind::None: break;
        case ArgKind::Int:
            if (arg.is_number() && arg.get<double>() == b.arg.i) return true;
            break;
        case ArgKind::Float:
            if (arg.is_number() && std::fabs(arg.get<double>() - b.arg.f) < 1e-4) return true;
            break;
        case ArgKind::String:
            if (arg.is_string() && arg.get_ref<const std::string&>() == b.arg.s) return true;
            break;
        }
    }
    return false;
}

} // namespace engine
