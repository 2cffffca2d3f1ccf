#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

namespace demo {

// Counts presses of the demo scene's button and shows the count in a text.
class DemoCounter : public engine::Component {
    CONVOY_COMPONENT(DemoCounter)
public:
    // Configured
    engine::Ref<engine::Text> label;
    std::string prefix = "Pressed ";
    // State
    int presses = 0;

    // Bound to the demo scene's buttons.
    void OnDemoButtonClicked() { AddPresses(1); }
    void AddPresses(int n);

    void Start() override;

private:
    void show();
};

// Registers the demo's component classes.
void registerDemoTypes();

} // namespace demo
