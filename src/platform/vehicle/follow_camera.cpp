#include "platform/vehicle/follow_camera.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/vehicle/car_controller.h"

namespace vehicle {

namespace {

engine::Ref<FollowCamera> gCamera;

float wrap180(float deg) {
    float r = std::fmod(deg + 180.0f, 360.0f);
    if (r < 0) r += 360.0f;
    return r - 180.0f;
}

} // namespace

CONVOY_REFLECT(FollowCamera) {
    r.field("playerCar", &FollowCamera::playerCar)
        .field("distance", &FollowCamera::distance)
        .field("height", &FollowCamera::height)
        .field("lookAtHeight", &FollowCamera::lookAtHeight)
        .field("smoothing", &FollowCamera::smoothing);
}

FollowCamera* FollowCamera::instance() {
    FollowCamera* cur = gCamera.get();
    if (cur && !cur->destroyPending()) return cur;
    if (engine::Engine* e = engine::Engine::current())
        if (FollowCamera* found = e->findObjectOfType<FollowCamera>(true)) {
            gCamera = engine::Ref<FollowCamera>(found);
            return found;
        }
    return nullptr;
}

void FollowCamera::Awake() {
    FollowCamera* cur = gCamera.get();
    if (!cur || cur->destroyPending()) gCamera = engine::Ref<FollowCamera>(this);
}

void FollowCamera::OnDestroy() {
    if (gCamera.get() == this) gCamera.reset();
}

void FollowCamera::setPlayerCar(CarController* car) {
    playerCar = engine::Ref<CarController>(car);
    placed_ = false;
}

void FollowCamera::snap() { follow(true); }

void FollowCamera::LateUpdate() { follow(!placed_); }

void FollowCamera::follow(bool immediate) {
    CarController* car = playerCar.get();
    if (!car) return;
    const engine::Transform& target = car->transform();
    const engine::Vec3 carPos = target.position();
    engine::Vec3 fwd = target.forward();
    fwd.y = 0;
    const float flat = fwd.length();
    const float wantYaw = flat > 1e-4f ? std::atan2(fwd.x, fwd.z) * engine::kRad2Deg : yaw_;
    const float wantHeight = carPos.y + height;
    if (immediate) {
        yaw_ = wantYaw;
        height_ = wantHeight;
        placed_ = true;
    } else {
        const double dt = engine::time().deltaTime;
        const float a = dt > 0 ? static_cast<float>(1.0 - std::exp(-std::max(smoothing, 0.0f) * dt)) : 0.0f;
        yaw_ = wrap180(yaw_ + wrap180(wantYaw - yaw_) * a);
        height_ += (wantHeight - height_) * a;
    }
    const float rad = yaw_ * engine::kDeg2Rad;
    const engine::Vec3 back{-std::sin(rad) * distance, 0, -std::cos(rad) * distance};
    engine::Vec3 pos = carPos + back;
    pos.y = height_;
    transform().setPosition(pos);
    transform().lookAt(carPos + engine::Vec3{0, lookAtHeight, 0});
}

} // namespace vehicle
