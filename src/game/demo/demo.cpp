/*
 * Keeps a press count and rewrites the label at the start and after a change made through
 * AddPresses.
 */
#include "game/demo/demo.h"

#include "platform/engine/reflection.h"

namespace demo {

CONVOY_REFLECT(DemoCounter) {
    r.field("label", &DemoCounter::label)
        .field("prefix", &DemoCounter::prefix)
        .state("presses", &DemoCounter::presses)
        .method("OnDemoButtonClicked", &DemoCounter::OnDemoButtonClicked)
        .method("AddPresses", &DemoCounter::AddPresses);
}

void DemoCounter::Start() { show(); }

void DemoCounter::AddPresses(int n) {
    // Stops at the limit of int instead of overflowing.
    presses = engine::saturatingAdd(presses, n);
    show();
}

void DemoCounter::show() {
    // With the default prefix and three presses this reads "Pressed 3"; without a label the count
    // still goes on.
    if (engine::Text* t = label.get()) t->text = prefix + std::to_string(presses);
}

void registerDemoTypes() { engine::registerClasses<DemoCounter>(); }

} // namespace demo
