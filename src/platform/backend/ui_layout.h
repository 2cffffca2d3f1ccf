#pragma once

// The interface as the window shows it: every canvas's elements laid out in
// window pixels, in drawing order, and the hit-testing that decides which
// button a press reaches. Pure functions of the engine's objects, so they
// are tested without a window.

#include <array>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "platform/engine/texture.h"
#include "platform/engine/ui.h"

namespace backend {

// x' = a x + c y + tx, y' = b x + d y + ty
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2 translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine2 scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine2 rotate(float degrees);
    engine::Vec2 apply(engine::Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const; // this after o
    float determinant() const { return a * d - b * c; }
    // False when the map is degenerate (a zero scale).
    bool inverse(Affine2& out) const;
};

// Window pixels along each edge that the interface keeps clear of: the
// strips of the banners shown and the display's cut-outs.
struct SafeArea {
    float left = 0, right = 0, bottom = 0, top = 0;
    bool operator==(const SafeArea&) const = default;
};

struct UiCanvas {
    engine::Canvas* canvas = nullptr;
    float scale = 1;      // window pixels per reference unit
    engine::Vec2 size;    // in reference units (width follows the safe area's aspect)
    engine::Vec2 origin;  // window pixels of the canvas's lower-left corner (the safe area's)
    engine::Rect bleed;   // the whole window, in canvas units
};

struct UiElement {
    engine::GameObject* object = nullptr;
    int canvas = 0;        // index into UiFrame::canvases
    engine::Rect rect;     // layout rectangle, canvas units
    Affine2 toWindow;      // canvas units -> window pixels (origin lower-left, y up)
    engine::Image* image = nullptr;   // enabled image on the object, if any
    engine::Text* text = nullptr;     // enabled text on the object, if any
    engine::Button* button = nullptr; // button on the object (enabled or not), if any
    engine::Button* owner = nullptr;  // the nearest button on this object or a parent

    // Corners in window pixels: lower-left, lower-right, upper-right, upper-left.
    std::array<engine::Vec2, 4> corners() const;
    // `p` in window pixels, y up.
    bool contains(engine::Vec2 p) const;
    // Window pixels per canvas unit along the element's axes (for text sizes).
    float pixelScale() const;
};

struct UiFrame {
    engine::Vec2 window;
    std::vector<UiCanvas> canvases;  // in drawing order
    std::vector<UiElement> elements; // in drawing order: canvases by sorting order, then hierarchy order
};

// Lays out every enabled canvas on an active object inside the safe area:
// each canvas fills the safe area, scaled so that its reference height fits
// the safe area's height. A background (an image alone that fills its whole
// canvas, such as a full-screen panel or fade) is drawn out to the window's
// edges; what lies in it is still laid out in the safe area. Objects that
// are inactive, or whose x or y scale is 0 (a hidden panel), are left out
// with everything under them.
UiFrame layoutInterface(const engine::Engine& engine, engine::Vec2 windowPixels, const SafeArea& safe = {});

// Whether an element stops a press from reaching what lies under it: a
// button, or an enabled image that is not fully transparent.
bool blocksPointer(const UiElement& e);

// The first element that covers the whole window with an image that shows
// (a fade, the dimmed backdrop of a panel), or the number of elements. What
// the window draws over the game's own interface (the radar, the on-screen
// pedals) goes in under it, so that a fade or a panel covers it too.
std::size_t firstOverlay(const UiFrame& frame);

// The button a press at `point` reaches: the topmost element under the
// point that blocks the pointer decides; the press reaches its nearest
// button when that one can be pressed (active, enabled, interactable, not
// under a zero scale), and nothing otherwise. `point` is in window pixels
// from the top-left corner, y down (as the window system reports it).
engine::Button* buttonAt(const UiFrame& frame, engine::Vec2 point);

// Window pixels per canvas unit, the canvas size and its place for a
// reference resolution scaled with the safe area's height.
UiCanvas canvasScaling(engine::Canvas* canvas, engine::Vec2 windowPixels, const SafeArea& safe = {});

// ---- the banner and the safe area ------------------------------------------

// A banner's strip in window pixels (origin lower-left, y up): the standard
// 728 x 90 strip of a screen 720 high, centred at the top or the bottom of
// the display's safe area.
engine::Rect bannerStrip(engine::Vec2 windowPixels, bool top, const SafeArea& cutouts = {});

// The area the interface is laid out in: the window less the display's
// cut-outs and, on the edges where a banner shows, the banner's strip.
SafeArea safeAreaFor(engine::Vec2 windowPixels, bool bannerTop, bool bannerBottom, const SafeArea& cutouts = {});

// The window's rectangle less `safe`, in window pixels.
engine::Rect safeRect(engine::Vec2 windowPixels, const SafeArea& safe);

// The axis-aligned bounds of an element in window pixels.
engine::Rect windowBounds(const UiElement& e);

} // namespace backend
