#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace vehicle {

class CarController;

// The driving camera: follows the player's car from behind and above,
// turning and rising with it smoothly (late in the frame, after physics and
// animation have moved the car). A car that stands still leaves the camera
// settled on it. The package keeps a single camera: instance(engine) is the first
// one created (or found among loaded objects).
//
// It hangs on a spring arm from a pivot above the car: a bundle of rays
// (the centre and four round it, `probeRadius` out) is cast from the pivot
// to where the camera would rest, against solid colliders only (triggers,
// see-through markers without colliders and the car itself are passed
// through). When one is hit the arm shortens at once to stop `margin` short
// of it, and lengthens again over about a second once the way is clear.
// Afterwards a ray from the pivot to the camera checks that it did not end
// inside a solid; framesInsideSolid() counts the frames where it did. After
// a crash the pivot itself can stand inside another vehicle's body (the
// rays out of it then see nothing): a ray back from the resting place finds
// that body, and the arm stays long enough to keep the camera out of it.
//
// shake(metres) jolts the camera (a crash): it trembles round its place by
// up to that much, dying away over `shakeSeconds`.
class FollowCamera : public engine::Component {
    CONVOY_COMPONENT(FollowCamera)
public:
    // Configured fields.
    engine::Ref<CarController> playerCar;
    float distance = 9;      // metres behind the car
    float height = 4;        // metres above the car's origin
    float lookAtHeight = 1.5f;
    float smoothing = 4;     // how fast the camera swings and rises after the car, per second
    float probeRadius = 0.4f; // metres: how far round the arm's centre ray the others look
    float margin = 0.35f;     // metres the camera keeps from what it hit
    float minArm = 1.5f;      // metres: the arm never gets shorter
    float armRelax = 1.5f;    // per second: how fast a shortened arm lengthens again
    float shakeSeconds = 0.45f; // how long a jolt takes to die away

    static FollowCamera* instance(engine::Engine& engine);

    // Follows `car` from the next late update on, starting right behind it.
    void setPlayerCar(CarController* car);
    // Puts the camera at its resting place behind the car at once.
    void snap();
    // Jolts the camera by up to `metres` (a stronger jolt replaces a weaker one still going).
    void shake(float metres);
    // Metres the camera trembles by now (0 when still).
    float shakeNow() const;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    float armLength() const { return arm_; } // metres from the pivot, as placed last
    int framesInsideSolid() const { return inside_; }

private:
    void follow(bool immediate);
    float clearArm(const engine::Vec3& pivot, const engine::Vec3& dir, float length) const;
    float outsideVehicles(const engine::Vec3& pivot, const engine::Vec3& dir, float length) const;
    bool placed_ = false;
    float arm_ = 0;   // current arm length
    int inside_ = 0;
    bool warnedInside_ = false;
    float yaw_ = 0;    // degrees
    float height_ = 0; // world y of the camera
    float shake_ = 0;    // metres, at the jolt
    float shakeAge_ = 0; // seconds since it
};

} // namespace vehicle
