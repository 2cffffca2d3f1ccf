/*
 * Computes easing curves and translates curve and loop names to and from their enums. Most
 * families define only an ease-in function, from which outOf() and inOutOf() derive the other two
 * shapes; bounce starts from its ease-out form instead. evaluate() settles both ends before
 * choosing a curve, so the curve functions see progress strictly between 0 and 1. Names come from
 * one table that is indexed by enum value in one direction and searched in the other.
 */
#include "platform/tween/ease.h"

#include <array>
#include <cmath>
#include <string>

namespace tween {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// The three shapes of each family are built from its ease-in curve.
template <class In>
float outOf(In in, float t) { return 1.0f - in(1.0f - t); }
// The first half plays the curve at double speed and half height, the second half is the same
// shape turned around the midpoint. With quad, 0.25 gives 0.125 and 0.75 gives 0.875; both halves
// meet at 0.5.
template <class In>
float inOutOf(In in, float t) {
    return t < 0.5f ? in(2.0f * t) * 0.5f : 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

float quad(float t) { return t * t; }
float cubic(float t) { return t * t * t; }
float quart(float t) { return t * t * t * t; }
float quint(float t) { return t * t * t * t * t; }
float sine(float t) { return 1.0f - std::cos(t * kPi * 0.5f); }
// The formula alone would give 2^-10, about 0.001, at 0, hence the separate case.
float expo(float t) { return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f); }
// The clamp keeps the square root from turning into NaN should t * t exceed 1.
float circ(float t) { return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t)); }
float back(float t) {
    constexpr float s = 1.70158f; // about a 10% overshoot
    // The result is negative at first, about -0.1 near t = 0.42, so a value tweened with it first
    // backs away from its target.
    return t * t * ((s + 1.0f) * t - s);
}
float elastic(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    constexpr float period = 0.3f;
    // The exponential makes the swings grow towards the end. The quarter-period shift puts the
    // sine at -1 for t = 1, so the curve arrives at 1 on a crest.
    return -std::exp2(10.0f * t - 10.0f) * std::sin((t - 1.0f - period / 4.0f) * (2.0f * kPi) / period);
}
float bounceOut(float t) {
    // Four falling arcs, each lower than the last.
    constexpr float k = 7.5625f;
    // Since k is 2.75 squared, the first arc reaches exactly 1 at t = 1 / 2.75.
    if (t < 1.0f / 2.75f) return k * t * t;
    // Each later arc is centred on its own lowest point. This one dips to 0.75 at 1.5 / 2.75 and
    // is back at 1 on both edges, so neighbouring arcs join without a jump.
    if (t < 2.0f / 2.75f) { t -= 1.5f / 2.75f; return k * t * t + 0.75f; }
    if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return k * t * t + 0.9375f; }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}
float bounceIn(float t) { return 1.0f - bounceOut(1.0f - t); }
// A damped spring released towards the target: it overshoots, swings back
// a few times and settles exactly on 1.
float spring(float t) { return 1.0f - std::cos(4.5f * kPi * t) * std::exp(-6.0f * t); }

struct Named {
    Ease ease;
    const char* name;
};
// Rows must stand in the order of the Ease enum, because easeName() uses the enum value as the
// index. A new curve needs its row at the matching position.
constexpr std::array<Named, kEaseCount> kNames{{
    {Ease::Linear, "linear"},
    {Ease::EaseInQuad, "easeInQuad"}, {Ease::EaseOutQuad, "easeOutQuad"}, {Ease::EaseInOutQuad, "easeInOutQuad"},
    {Ease::EaseInCubic, "easeInCubic"}, {Ease::EaseOutCubic, "easeOutCubic"}, {Ease::EaseInOutCubic, "easeInOutCubic"},
    {Ease::EaseInQuart, "easeInQuart"}, {Ease::EaseOutQuart, "easeOutQuart"}, {Ease::EaseInOutQuart, "easeInOutQuart"},
    {Ease::EaseInQuint, "easeInQuint"}, {Ease::EaseOutQuint, "easeOutQuint"}, {Ease::EaseInOutQuint, "easeInOutQuint"},
    {Ease::EaseInSine, "easeInSine"}, {Ease::EaseOutSine, "easeOutSine"}, {Ease::EaseInOutSine, "easeInOutSine"},
    {Ease::EaseInExpo, "easeInExpo"}, {Ease::EaseOutExpo, "easeOutExpo"}, {Ease::EaseInOutExpo, "easeInOutExpo"},
    {Ease::EaseInCirc, "easeInCirc"}, {Ease::EaseOutCirc, "easeOutCirc"}, {Ease::EaseInOutCirc, "easeInOutCirc"},
    {Ease::EaseInBack, "easeInBack"}, {Ease::EaseOutBack, "easeOutBack"}, {Ease::EaseInOutBack, "easeInOutBack"},
    {Ease::EaseInElastic, "easeInElastic"}, {Ease::EaseOutElastic, "easeOutElastic"},
    {Ease::EaseInOutElastic, "easeInOutElastic"},
    {Ease::EaseInBounce, "easeInBounce"}, {Ease::EaseOutBounce, "easeOutBounce"},
    {Ease::EaseInOutBounce, "easeInOutBounce"},
    {Ease::Spring, "spring"},
}};

// Only the letters A to Z are folded, independently of the locale.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

float evaluate(Ease e, float t) {
    if (!(t > 0.0f)) return 0.0f; // also NaN
    // Fixing both ends here gives exactly 0 and 1 whatever rounding a curve's formula has.
    if (t >= 1.0f) return 1.0f;
    switch (e) {
    case Ease::Linear: return t;
    case Ease::EaseInQuad: return quad(t);
    case Ease::EaseOutQuad: return outOf(quad, t);
    case Ease::EaseInOutQuad: return inOutOf(quad, t);
    case Ease::EaseInCubic: return cubic(t);
    case Ease::EaseOutCubic: return outOf(cubic, t);
    case Ease::EaseInOutCubic: return inOutOf(cubic, t);
    case Ease::EaseInQuart: return quart(t);
    case Ease::EaseOutQuart: return outOf(quart, t);
    case Ease::EaseInOutQuart: return inOutOf(quart, t);
    case Ease::EaseInQuint: return quint(t);
    case Ease::EaseOutQuint: return outOf(quint, t);
    case Ease::EaseInOutQuint: return inOutOf(quint, t);
    case Ease::EaseInSine: return sine(t);
    case Ease::EaseOutSine: return outOf(sine, t);
    case Ease::EaseInOutSine: return inOutOf(sine, t);
    case Ease::EaseInExpo: return expo(t);
    case Ease::EaseOutExpo: return outOf(expo, t);
    case Ease::EaseInOutExpo: return inOutOf(expo, t);
    case Ease::EaseInCirc: return circ(t);
    case Ease::EaseOutCirc: return outOf(circ, t);
    case Ease::EaseInOutCirc: return inOutOf(circ, t);
    case Ease::EaseInBack: return back(t);
    case Ease::EaseOutBack: return outOf(back, t);
    case Ease::EaseInOutBack: return inOutOf(back, t);
    case Ease::EaseInElastic: return elastic(t);
    case Ease::EaseOutElastic: return outOf(elastic, t);
    case Ease::EaseInOutElastic: return inOutOf(elastic, t);
    case Ease::EaseInBounce: return bounceIn(t);
    case Ease::EaseOutBounce: return bounceOut(t);
    // Bounce passes bounceIn because inOutOf() expects an ease-in curve.
    case Ease::EaseInOutBounce: return inOutOf(bounceIn, t);
    case Ease::Spring: return spring(t);
    }
    // Reached only with a value outside the enum, which then behaves as linear.
    return t;
}

const char* easeName(Ease e) {
    const auto i = static_cast<std::size_t>(e);
    // A value past the table also falls back to linear, matching evaluate().
    return i < kNames.size() ? kNames[i].name : "linear";
}

std::optional<Ease> easeFromName(std::string_view name) {
    // An unknown or empty name gives nullopt, leaving the choice of a default to the caller.
    for (const auto& n : kNames)
        if (sameIgnoringCase(name, n.name)) return n.ease;
    return std::nullopt;
}

const char* loopName(LoopMode m) {
    switch (m) {
    case LoopMode::None: return "none";
    case LoopMode::Loop: return "loop";
    case LoopMode::PingPong: return "pingPong";
    }
    return "none";
}

std::optional<LoopMode> loopFromName(std::string_view name) {
    // Comparing against loopName() keeps the spellings in one place.
    for (LoopMode m : {LoopMode::None, LoopMode::Loop, LoopMode::PingPong})
        if (sameIgnoringCase(name, loopName(m))) return m;
    return std::nullopt;
}

} // namespace tween
