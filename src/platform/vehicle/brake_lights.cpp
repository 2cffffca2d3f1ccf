#include "platform/vehicle/brake_lights.h"

#include "platform/engine/object.h"
#include "platform/engine/reflection.h"
#include "platform/vehicle/car_controller.h"

namespace vehicle {

CONVOY_REFLECT(BrakeLights) { r.field("lights", &BrakeLights::lights); }

namespace {
constexpr float kPedal = 0.05f;   // below this a pedal counts as released
constexpr float kRolling = 0.5f;  // km/h: slower than this the vehicle stands
} // namespace

bool BrakeLights::braking(const engine::DriveInput& input, float speedKmh) {
    if (input.handbrake || input.brake > kPedal) return true;
    // Negative throttle brakes while rolling forward, and the other way round.
    return (input.throttle < -kPedal && speedKmh > kRolling) || (input.throttle > kPedal && speedKmh < -kRolling);
}

void BrakeLights::Update() {
    engine::GameObject* lamps = lights.get();
    if (!lamps) return;
    const auto* car = gameObject().getComponent<CarController>();
    const bool on = car && car->ready() && braking(car->appliedInput(), car->speedKmh());
    if (lamps->activeSelf() != on) lamps->setActive(on);
}

} // namespace vehicle
