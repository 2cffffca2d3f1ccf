#pragma once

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
    // The key that puts a stuck vehicle back on the road (R on a keyboard).
    bool resetKeyDown() const { return resetKeyDown_; }
    void pressReset() { resetPending_ = true; }

    // Driving input held by a backend, a script or a bot.
    const DriveInput& drive() const { return drive_; }
    void setDrive(const DriveInput& d) { drive_ = d; }

    // Called by the engine at the start of each frame.
    void beginFrame() {
        backKeyDown_ = backPending_;
        backPending_ = false;
        resetKeyDown_ = resetPending_;
        resetPending_ = false;
    }

private:
    bool backKeyDown_ = false;
    bool backPending_ = false;
    bool resetKeyDown_ = false;
    bool resetPending_ = false;
    DriveInput drive_;
};

} // namespace engine
