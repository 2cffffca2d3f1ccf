#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tween {

// Easing curves: each maps the progress of a run (0..1) to the fraction of
// the way from the start value to the target. Every curve gives 0 at 0 and 1
// at 1; Back, Elastic and Spring overshoot in between.
enum class Ease : std::uint8_t {
    Linear,
    EaseInQuad, EaseOutQuad, EaseInOutQuad,
    EaseInCubic, EaseOutCubic, EaseInOutCubic,
    EaseInQuart, EaseOutQuart, EaseInOutQuart,
    EaseInQuint, EaseOutQuint, EaseInOutQuint,
    EaseInSine, EaseOutSine, EaseInOutSine,
    EaseInExpo, EaseOutExpo, EaseInOutExpo,
    EaseInCirc, EaseOutCirc, EaseInOutCirc,
    EaseInBack, EaseOutBack, EaseInOutBack,
    EaseInElastic, EaseOutElastic, EaseInOutElastic,
    EaseInBounce, EaseOutBounce, EaseInOutBounce,
    Spring,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::Spring) + 1;

// How a tween carries on after one run of its duration.
enum class LoopMode : std::uint8_t {
    None,     // ends, sets the exact target and calls its completion method
    Loop,     // starts again from the start value, forever
    PingPong, // runs forward, then backward, forever
};

// The fraction for progress t; t is clamped to 0..1.
float evaluate(Ease e, float t);

// Curve names as the game writes them: "linear", "easeOutExpo",
// "easeInOutBounce", "spring", ... Matching ignores letter case.
const char* easeName(Ease e);
std::optional<Ease> easeFromName(std::string_view name);

// "none", "loop", "pingPong" (letter case ignored).
const char* loopName(LoopMode m);
std::optional<LoopMode> loopFromName(std::string_view name);

} // namespace tween
