#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

// A 3D arrow that always points at `target`: on its first frame it takes
// `color`, then every frame its world rotation looks from its own position to
// the target's, world up as up.
class CompassArrow : public engine::Component {
    CONVOY_COMPONENT(CompassArrow)
public:
    // ---- configured ------------------------------------------------------
    engine::Ref<engine::GameObject> target;
    engine::Color color{1.0f, 0.8f, 0.1f, 1};

    void Start() override;
    void Update() override;

private:
    bool warnedNoTarget_ = false;
};
