#pragma once

#include "platform/engine/component.h"

// Spins its object slowly about the world's vertical axis: 5 degrees per
// second of game time, so it slows down with the game's time scale.
class rotate : public engine::Component {
    CONVOY_COMPONENT(rotate)
public:
    static constexpr float kDegreesPerSecond = 5.0f;

    void Update() override;
};
