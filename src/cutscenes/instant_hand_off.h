#pragma once

#include "platform/engine/component.h"

// A level's stand-in story: hands the screen to the mission controller on
// its first frame, so the level starts at once. Levels use it until their
// own cut-scene is written.
class InstantHandOff : public engine::Component {
    CONVOY_COMPONENT(InstantHandOff)
public:
    void Start() override;
};
