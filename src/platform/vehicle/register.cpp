/*
 * Registers the vehicle components with the engine's reflection in a single call; a component left
 * off the list is not covered by it.
 */
#include "platform/engine/reflection.h"
#include "platform/vehicle/brake_lights.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/follow_camera.h"
#include "platform/vehicle/impact_feedback.h"
#include "platform/vehicle/tyre_sound.h"
#include "platform/vehicle/vehicle.h"

namespace vehicle {

void registerTypes() {
    engine::registerClasses<CarController, FollowCamera, BrakeLights, TyreSound, ImpactFeedback>();
}

} // namespace vehicle
