#pragma once

#include "platform/engine/component.h"

// Wipes every saved key on its first frame. A scene that holds it starts the
// game afresh each time it loads.
class ResetPrefScript : public engine::Component {
    CONVOY_COMPONENT(ResetPrefScript)
public:
    void Start() override;
};
