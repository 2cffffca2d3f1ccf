#pragma once

// Interface elements: rectangle layout, canvas, text, images with fill, and
// buttons with method bindings. Layout units are the canvas's reference
// pixels, origin at the canvas's lower-left corner, y up.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/named_enum.h"
#include "platform/engine/ref.h"
#include "platform/engine/resource_codecs.h"
#include "platform/engine/texture.h"

namespace engine {

class Camera;

// Anchored rectangle inside the parent's rectangle: the anchors are
// fractions of the parent (min = lower-left, max = upper-right), sizeDelta is
// added to the anchored span, anchoredPosition moves the pivot from the
// anchors' pivot-weighted point.
class RectTransform : public Component {
    CONVOY_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};

    Rect rectIn(const Rect& parent) const;
    // Through the parents up to the object holding the Canvas, whose
    // rectangle is (0, 0, canvasSize); parents without a RectTransform pass
    // their parent's rectangle through.
    Rect canvasRect(Vec2 canvasSize) const;
};

// The root of an interface tree, drawn on top of the scene through `camera`
// (none: screen overlay), lower sortingOrder first.
class Canvas : public Component {
    CONVOY_COMPONENT(Canvas)
public:
    Ref<Camera> camera;
    int sortingOrder = 0;
    Vec2 referenceResolution{1280, 720};

    // The enabled canvases on active objects, in hierarchy order (no walk of the scene).
    static std::vector<Canvas*> enabledCanvases(const Engine& engine);
    void OnEnable() override;
    void OnDisable() override;
};

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};
CONVOY_NAMED_ENUM(TextAlignment, "alignment", {TextAlignment::UpperLeft, "upperLeft"},
                  {TextAlignment::UpperCenter, "upperCenter"}, {TextAlignment::UpperRight, "upperRight"},
                  {TextAlignment::MiddleLeft, "middleLeft"}, {TextAlignment::MiddleCenter, "middleCenter"},
                  {TextAlignment::MiddleRight, "middleRight"}, {TextAlignment::LowerLeft, "lowerLeft"},
                  {TextAlignment::LowerCenter, "lowerCenter"}, {TextAlignment::LowerRight, "lowerRight"});

class Text : public Component {
    CONVOY_COMPONENT(Text)
public:
    std::string text;
    int fontSize = 14;
    Color color{0.2f, 0.2f, 0.2f, 1};
    TextAlignment alignment = TextAlignment::UpperLeft;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
CONVOY_NAMED_ENUM(FillMethod, "fill method", {FillMethod::None, "none"}, {FillMethod::Horizontal, "horizontal"},
                  {FillMethod::Vertical, "vertical"}, {FillMethod::Radial360, "radial360"});

// A picture: a sprite (or a plain rectangle without one) tinted by `color`,
// partly drawn by `fillAmount` when fillMethod is not none. Hidden by
// disabling the component.
class Image : public Component {
    CONVOY_COMPONENT(Image)
public:
    Color color{1, 1, 1, 1};
    FillMethod fillMethod = FillMethod::None;
    Sprite sprite;

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float v) { fillAmount_ = std::isfinite(v) ? clamp01(v) : 0.0f; }

private:
    float fillAmount_ = 1;
};

// One method a button calls when pressed: the method (by its registered
// name) of the first component on `target` that has it with a matching
// argument kind. Written {"target": "/Canvas/Play", "method": "OnPlayButtonClicked", "arg": 2}.
struct ButtonBinding {
    Ref<GameObject> target;
    std::string method;
    MethodArg arg;
    Ref<Component> component; // the component whose method it calls, found at load
};

template <>
struct FieldCodec<ButtonBinding> {
    static constexpr const char* name = "button binding";
    static Json toJson(const ButtonBinding& b);
    static ButtonBinding fromJson(const Json& j, const RefResolver& res);
};

// Finds the component of `target` whose method `method` takes `arg`
// (converted to the method's argument kind). Throws FieldError naming what is wrong.
ButtonBinding bindMethod(GameObject& target, const std::string& method, const Json& arg);

class Button : public Component {
    CONVOY_COMPONENT(Button)
public:
    bool interactable = true;
    Ref<Image> targetImage;
    std::vector<ButtonBinding> onClick;

    // What a player could press: the button is active and enabled,
    // interactable, and neither its object nor any parent has a local x or
    // y scale of 0 (a hidden panel).
    bool canBePressed() const;
    // Calls every binding in order, then the listeners added in code. It does
    // not check canBePressed(): backends and scripts do before they press.
    void press();
    void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    // Whether a binding calls `method` (with `arg`, when arg is not null).
    bool boundTo(std::string_view method, const Json& arg = nullptr) const;

    Image* image() const { return targetImage.get(); }

private:
    std::vector<std::function<void()>> listeners_;
};

} // namespace engine
