#pragma once

#include "platform/engine/component.h"
#include "platform/engine/input.h"
#include "platform/engine/ref.h"

namespace vehicle {

// Lights a vehicle's brake lamps while it brakes: the object `lights` is
// active while the CarController on the same object applies the brake, the
// handbrake, or throttle against the way it rolls, and inactive otherwise.
class BrakeLights : public engine::Component {
    CONVOY_COMPONENT(BrakeLights)
public:
    engine::Ref<engine::GameObject> lights; // configured

    // Whether `input` brakes a vehicle rolling at `speedKmh` (signed, forward).
    static bool braking(const engine::DriveInput& input, float speedKmh);

    void Update() override;
};

} // namespace vehicle
