#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace vehicle {

class CarController;

// The driving camera: follows the player's car from behind and above,
// turning and rising with it smoothly (late in the frame, after physics and
// animation have moved the car). A car that stands still leaves the camera
// settled on it. The package keeps a single camera: instance() is the first
// one created (or found among loaded objects).
class FollowCamera : public engine::Component {
    CONVOY_COMPONENT(FollowCamera)
public:
    // Configured fields.
    engine::Ref<CarController> playerCar;
    float distance = 9;      // metres behind the car
    float height = 4;        // metres above the car's origin
    float lookAtHeight = 1.5f;
    float smoothing = 4;     // how fast the camera swings and rises after the car, per second

    static FollowCamera* instance();

    // Follows `car` from the next late update on, starting right behind it.
    void setPlayerCar(CarController* car);
    // Puts the camera at its resting place behind the car at once.
    void snap();

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void follow(bool immediate);
    bool placed_ = false;
    float yaw_ = 0;    // degrees
    float height_ = 0; // world y of the camera
};

} // namespace vehicle
