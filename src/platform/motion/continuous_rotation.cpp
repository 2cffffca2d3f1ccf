/*
 * Turns an object by its per-axis rate times the frame's game seconds: 90 degrees per second over
 * 0.02 s gives 1.8 degrees.
 */
#include "platform/motion/continuous_rotation.h"

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

namespace motion {

CONVOY_REFLECT(ContinuousRotation) { r.field("degreesPerSecond", &ContinuousRotation::degreesPerSecond); }

void ContinuousRotation::Update() {
    const float dt = static_cast<float>(engine().time().deltaTime);
    if (dt != 0) transform().rotate(degreesPerSecond * dt);
}

void registerTypes() { engine::registerClasses<ContinuousRotation>(); }

} // namespace motion
