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

// Keys that move through a panel's controls (arrow keys and Enter).
enum class NavKey { Up, Down, Left, Right, Confirm };
inline constexpr int kNavKeys = 5;

// Input as the frame sees it. Backends (window, headless runner) fill it in
// the input phase; game code only reads it.
class Input {
public:
    // The back key went down this frame. While a panel holds the back key
    // (holdBack), only that panel hears it (backKeyDownFor), so the screen
    // under it does not act on it as well.
    bool backKeyDown() const { return backKeyDown_ && !backHolder_; }
    bool backKeyDownFor(const void* holder) const { return backKeyDown_ && holder && backHolder_ == holder; }
    void pressBack() { backPending_ = true; }
    void holdBack(const void* holder) { backHolder_ = holder; }
    void releaseBack(const void* holder) {
        if (backHolder_ == holder) backHolder_ = nullptr;
    }

    // The key that puts a stuck vehicle back on the road (R on a keyboard).
    bool resetKeyDown() const { return resetKeyDown_; }
    void pressReset() { resetPending_ = true; }

    // A navigation key went down this frame.
    bool navKeyDown(NavKey k) const { return (navDown_ >> static_cast<int>(k)) & 1u; }
    void pressNav(NavKey k) { navPending_ |= 1u << static_cast<int>(k); }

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
        resetKeyDown_ = resetPending_;
        resetPending_ = false;
        navDown_ = navPending_;
        navPending_ = 0;
    }

private:
    bool backKeyDown_ = false;
    bool backPending_ = false;
    const void* backHolder_ = nullptr;
    bool resetKeyDown_ = false;
    bool resetPending_ = false;
    unsigned navDown_ = 0;
    unsigned navPending_ = 0;
    DriveInput drive_;
    std::function<bool()> driveGate_;
};

} // namespace engine
