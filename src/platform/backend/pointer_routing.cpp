/*
 * Converts presses from window pixels to reference units and offers them to the window's layers in
 * turn; the first layer that claims a press ends the search.
 */
#include "platform/backend/pointer_routing.h"

namespace backend {

using engine::Rect;
using engine::Vec2;

float referenceScale(Vec2 windowPixels) { return windowPixels.y / kReferenceHeight; }

// In a window 1080 high the scale is 1.5, so the pixel (300, 930) becomes (200, 100): y is flipped
// before dividing.
Vec2 toReference(Vec2 p, Vec2 windowPixels) {
    const float s = referenceScale(windowPixels);
    return {p.x / s, (windowPixels.y - p.y) / s};
}

Rect controlsArea(Vec2 windowPixels, const SafeArea& safe) {
    const float s = referenceScale(windowPixels);
    const Rect r = safeRect(windowPixels, safe);
    return {r.x / s, r.y / s, r.width / s, r.height / s};
}

Rect controlsToWindow(const Rect& r, Vec2 windowPixels, const SafeArea& safe) {
    const float s = referenceScale(windowPixels);
    const Rect area = controlsArea(windowPixels, safe);
    return {(area.x + r.x) * s, (area.y + r.y) * s, r.width * s, r.height * s};
}

TouchRoute routeTouch(const UiFrame& frame, const TouchLayers& layers, Vec2 pixels) {
    using Target = TouchRoute::Target;
    TouchRoute route;
    const Vec2 ref = toReference(pixels, frame.window);
    // Returns even when the close control is missed, so the target stays Nothing and no layer
    // below the card sees the press.
    if (layers.card) {
        if (rectContains(layers.cardClose, ref)) route.target = Target::CardClose;
        return route;
    }
    for (const Rect& strip : layers.banners)
        if (rectContains(strip, ref)) {
            route.target = Target::Banner;
            return route;
        }
    if (engine::Button* b = buttonAt(frame, pixels)) {
        route.target = Target::Button;
        route.button = b;
        return route;
    }
    if (layers.controls) {
        const Rect area = controlsArea(frame.window, layers.safe);
        // The controls are laid out from the area's corner, so its origin is subtracted here, as
        // controlsToWindow adds it.
        const Vec2 at{ref.x - area.x, ref.y - area.y};
        if (layers.controls->hits(at)) {
            route.target = Target::Controls;
            route.controlsPoint = at;
        }
    }
    return route;
}

} // namespace backend
