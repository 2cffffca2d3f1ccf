/*
 * Turns the car's applied input and speed into a squeal level every frame, and starts, adjusts or
 * stops the audio source by it. The reflected loudness comes from the same function but ignores
 * the kAudible cut-off, so it can be above zero while nothing plays.
 */
#include "platform/vehicle/tyre_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/object.h"
#include "platform/engine/reflection.h"
#include "platform/vehicle/brake_lights.h"
#include "platform/vehicle/car_controller.h"

namespace vehicle {

CONVOY_REFLECT(TyreSound) {
    r.field("source", &TyreSound::source)
        .computed("loudness", [](const TyreSound& t) {
            const auto* car = t.hasObject() ? t.gameObject().getComponent<CarController>() : nullptr;
            return engine::Json(car && car->ready() ? TyreSound::loudness(car->appliedInput(), car->speedKmh()) : 0.0f);
        })
        .computed("playing", [](const TyreSound& t) {
            const engine::AudioSource* a = t.source.get();
            return engine::Json(a && a->isPlaying());
        });
}

namespace {
constexpr float kQuietBelowKmh = 15; // slower than this the tyres grip without a sound
constexpr float kFullAtKmh = 55;     // from this speed on a full stop squeals at full volume
constexpr float kAudible = 0.08f;    // below this loudness the squeal stops
} // namespace

float TyreSound::loudness(const engine::DriveInput& input, float speedKmh) {
    if (!BrakeLights::braking(input, speedKmh)) return 0;
    float force = std::max(input.handbrake ? 1.0f : 0.0f, std::clamp(input.brake, 0.0f, 1.0f));
    if ((input.throttle < 0 && speedKmh > 0) || (input.throttle > 0 && speedKmh < 0))
        force = std::max(force, std::fabs(std::clamp(input.throttle, -1.0f, 1.0f)));
    // Rises linearly from 0 at 15 km/h to 1 at 55, in either direction. Half brake at 35 km/h
    // gives 0.25 * 0.5 = 0.125, which is above kAudible.
    const float speed = std::clamp((std::fabs(speedKmh) - kQuietBelowKmh) / (kFullAtKmh - kQuietBelowKmh), 0.0f, 1.0f);
    return force * force * speed; // a light touch of the brake stays quiet
}

void TyreSound::Update() {
    engine::AudioSource* a = source.get();
    if (!a) return;
    // Read once, with -1 meaning not read yet, so later changes to the source's volume are not
    // picked up.
    if (baseVolume_ < 0) baseVolume_ = a->volume;
    const auto* car = gameObject().getComponent<CarController>();
    const float level = car && car->ready() ? loudness(car->appliedInput(), car->speedKmh()) : 0.0f;
    if (level >= kAudible) {
        if (!a->isPlaying()) a->play();
        // The second value runs from about 0.92 at the threshold to 1.1 at full level.
        a->setLevel(baseVolume_ * level, 0.9f + 0.2f * level);
    } else if (a->isPlaying()) {
        a->stop();
    }
}

} // namespace vehicle
