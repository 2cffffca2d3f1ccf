#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

// The title menu's graphics switch: toggles the saved "GraphicsQuality"
// between the default picture (0) and the lighter one for slow devices (1)
// and names the choice in force on its label. The window reads the key and
// draws accordingly.
class GraphicsToggle : public engine::Component {
    CONVOY_COMPONENT(GraphicsToggle)
public:
    engine::Ref<engine::Text> label; // configured

    void Start() override;
    void Toggle();

private:
    void show();
};
