#pragma once

#include "platform/engine/audio.h"
#include "platform/engine/component.h"
#include "platform/engine/input.h"
#include "platform/engine/ref.h"

namespace vehicle {

// The tyres' squeal under hard braking: the looping `source` plays while the
// CarController on the same object brakes hard at speed (pedal, handbrake or
// throttle against the way it rolls), louder the harder and the faster, and
// stops when the braking eases or the vehicle has slowed down.
class TyreSound : public engine::Component {
    CONVOY_COMPONENT(TyreSound)
public:
    engine::Ref<engine::AudioSource> source; // configured

    // 0..1: how loud the squeal is for `input` at `speedKmh` (signed, forward).
    static float loudness(const engine::DriveInput& input, float speedKmh);

    void Update() override;

private:
    float baseVolume_ = -1; // the source's own volume, read on the first frame
};

} // namespace vehicle
