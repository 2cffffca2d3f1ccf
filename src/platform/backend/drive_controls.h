#pragma once

// The on-screen driving controls drawn while a car is being driven: steering
// by arrow buttons, a steering wheel or a joystick on the left, gas and
// brake pedals on the right. Works in reference units (a canvas 720 high,
// y up) and knows nothing of the window, so it is tested on its own.

#include <cstdint>
#include <vector>

#include "platform/engine/input.h"
#include "platform/engine/math.h"
#include "platform/engine/texture.h"

namespace backend {

enum class ControlMode { TouchButtons, SteeringWheel, Joystick };

// What the game says about driving right now.
struct DrivingView {
    bool driving = false; // a player car is under control: draw the controls
    ControlMode mode = ControlMode::TouchButtons;
    bool pausable = false; // a drive is on (the car may be held, the controls hidden): losing the window pauses it
    float speedKmh = 0;    // the driven car's speed (key steering eases in slower at speed)
};

class OnScreenControls {
public:
    static constexpr float kWheelTurn = 180; // degrees of wheel for a full steer

    void layout(engine::Vec2 canvasSize);
    void setMode(ControlMode mode); // a change lets go of everything
    ControlMode mode() const { return mode_; }

    // Pointer `id` (a finger, or the mouse) goes down at `p`. True when it
    // lands on a control, which then follows that pointer until it is lifted.
    bool press(std::int64_t id, engine::Vec2 p);
    // Whether a press at `p` would land on a control of the current mode.
    bool hits(engine::Vec2 p) const;
    // What takes presses in the current mode, as rectangles (a wheel's or a
    // stick's square around its circle of reach).
    std::vector<engine::Rect> touchAreas() const;
    void move(std::int64_t id, engine::Vec2 p);
    void release(std::int64_t id);
    void releaseAll();
    // Lets a released wheel turn back to the centre.
    void update(float dt);

    // Throttle 1 for gas, -1 for brake (the car brakes, then reverses); steer -1..1.
    engine::DriveInput drive() const;
    bool anyHeld() const;

    struct Pad {
        engine::Rect rect;
        std::int64_t pointer = kNone;
        bool held() const { return pointer != kNone; }
    };
    static constexpr std::int64_t kNone = INT64_MIN;

    Pad left, right, gas, brake;
    engine::Vec2 wheelCentre;
    float wheelRadius = 0;
    float wheelAngle = 0; // degrees, positive = turned right
    engine::Vec2 stickCentre;
    float stickRadius = 0;
    engine::Vec2 knob; // offset of the joystick's knob from its centre

private:
    ControlMode mode_ = ControlMode::TouchButtons;
    std::int64_t wheelPointer_ = kNone;
    float wheelGrabAngle_ = 0; // pointer angle at the last move, degrees
    std::int64_t stickPointer_ = kNone;
};

// Steering from keys (or a gamepad's direction buttons), which are either
// down or up: the steer eases towards the held side and back to the centre
// as a thumb on a pad would, instead of jumping to full lock. It turns in
// faster at low speed (a full lock in about a quarter of a second when
// standing, in about 0.8 s from 80 km/h up) and comes back to the centre
// faster than it turns in.
class KeySteering {
public:
    // `direction`: -1 left, 0 none (or both), 1 right. Returns the steer, -1..1.
    float update(int direction, float speedKmh, float dt);
    float value() const { return steer_; }
    void reset() { steer_ = 0; }

private:
    float steer_ = 0;
};

bool rectContains(const engine::Rect& r, engine::Vec2 p);

} // namespace backend
