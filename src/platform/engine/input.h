#pragma once

#include <functional>
#include <utility>

namespace engine {

// Driving axes, -1..1 (brake 0..1).
struct DriveInput {
    float throttle = 0;
    float steer = 0;
    float brake = 0;
    bool handbrake = false;
    friend bool operator==(const DriveInput&, const DriveInput&) = default;
};

// Input as the frame sees it. Backends (window, headless runner) fill it in
// the input phase; game code only reads it.
class Input {
public:
    bool backKeyDown() const { return backKeyDown_; }
    void pressBack() { backPending_ = true; }
    // Something in front of the game (a full-screen ad) answered this
    // frame's back key: the game does not see it.
    void takeBack() { backKeyDown_ = false; }

    // Driving input held by a backend, a script or a bot.
    const DriveInput& drive() const { return drive_; }
    void setDrive(const DriveInput& d) { drive_ = d; }

    // Whether the driving input may move a vehicle now. The game says when
    // (a mission only while it is being driven); with no gate it always may.
    // Vehicles read the input only through it, so no input source (keys,
    // on-screen pads, a gamepad, a script) can get round it.
    void setDriveGate(std::function<bool()> gate) { driveGate_ = std::move(gate); }
    bool drivingAllowed() const { return !driveGate_ || driveGate_(); }

    // Called by the engine at the start of each frame.
    void beginFrame() {
        backKeyDown_ = backPending_;
        backPending_ = false;
    }

private:
    bool backKeyDown_ = false;
    bool backPending_ = false;
    DriveInput drive_;
    std::function<bool()> driveGate_;
};

} // namespace engine
