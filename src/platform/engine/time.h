#pragma once

#include <cstdint>

namespace engine {

// Clock state of the current frame. Game time advances by the frame duration
// times the time scale; real time by the frame duration.
struct Time {
    double timeScale = 1.0;
    double deltaTime = 0;         // game seconds of this frame
    double unscaledDeltaTime = 0; // real seconds of this frame
    double time = 0;              // game seconds since start
    double realTime = 0;          // real seconds since start
    double fixedDeltaTime = 0.02; // game seconds per physics step
    double fixedTime = 0;         // game time of the last physics step
    std::uint64_t frameCount = 0;
    std::uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

} // namespace engine
