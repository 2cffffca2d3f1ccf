#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace motion {

// Spins its object about its own axes at a steady rate, in game time
// (wheels, fans, signs). Disabling the component stops it where it is.
class ContinuousRotation : public engine::Component {
    CONVOY_COMPONENT(ContinuousRotation)

public:
    engine::Vec3 degreesPerSecond{0, 0, 0}; // configured

    void Update() override;
};

void registerTypes();

} // namespace motion
