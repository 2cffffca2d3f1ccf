#pragma once

// Who gets a press in the window: one ordered rule, kept apart from the
// window system and OpenGL so that it is tested on its own.
//
//   1. A full-screen ad card takes every press; only its close control
//      answers.
//   2. A banner's strip keeps the presses that land on it.
//   3. The interface: the topmost element under the press that stops
//      pointers decides, and the press reaches its button when that one
//      can be pressed (buttonAt). A panel's buttons are never under the
//      driving controls.
//   4. The on-screen driving controls, while they are shown.
//   5. Nothing.
//
// The window's own layers are placed in reference units of the whole
// window: 720 high, y up, 0 at the lower-left corner.

#include <vector>

#include "platform/backend/drive_controls.h"
#include "platform/backend/ui_layout.h"
#include "platform/engine/math.h"

namespace backend {

constexpr float kReferenceHeight = 720;

// Window pixels per reference unit.
float referenceScale(engine::Vec2 windowPixels);
// A point in window pixels (from the top-left corner, y down, as the window
// system reports it) in reference units.
engine::Vec2 toReference(engine::Vec2 pixels, engine::Vec2 windowPixels);
// The area the driving controls and the notices are laid out in: the safe
// area, in reference units.
engine::Rect controlsArea(engine::Vec2 windowPixels, const SafeArea& safe);
// A rectangle of the driving controls (laid out in `controlsArea`) in
// window pixels, y up, as windowBounds gives the interface's.
engine::Rect controlsToWindow(const engine::Rect& r, engine::Vec2 windowPixels, const SafeArea& safe);

// The window's own layers this frame.
struct TouchLayers {
    bool card = false;                 // an ad card is shown
    engine::Rect cardClose;            // its close control, reference units
    std::vector<engine::Rect> banners; // the banners' strips shown, reference units
    const OnScreenControls* controls = nullptr; // the driving controls when shown
    SafeArea safe;                     // what the controls were laid out in
};

struct TouchRoute {
    enum class Target { Nothing, CardClose, Banner, Button, Controls };
    Target target = Target::Nothing;
    engine::Button* button = nullptr; // Target::Button only
    engine::Vec2 controlsPoint;       // the press in the controls' units (Target::Controls)
};

// Where a press at `pixels` (window pixels, y down) goes, `frame` being
// the interface as the window lays it out now.
TouchRoute routeTouch(const UiFrame& frame, const TouchLayers& layers, engine::Vec2 pixels);

} // namespace backend
