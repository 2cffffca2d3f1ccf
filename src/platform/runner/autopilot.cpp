#include "platform/runner/autopilot.h"

namespace runner {

namespace {
AutopilotFactory& slot() {
    static AutopilotFactory factory;
    return factory;
}
} // namespace

void setAutopilot(AutopilotFactory factory) { slot() = std::move(factory); }
const AutopilotFactory& autopilot() { return slot(); }

} // namespace runner
