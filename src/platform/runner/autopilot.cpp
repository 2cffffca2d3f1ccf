#include "platform/runner/autopilot.h"

#include "platform/engine/engine.h"

namespace runner {

namespace {
// The engine's service: the bot maker installed into it.
struct Installed {
    AutopilotFactory factory;
};
} // namespace

void setAutopilot(engine::Engine& engine, AutopilotFactory factory) {
    engine.ensureService<Installed>().factory = std::move(factory);
}

const AutopilotFactory& autopilot(const engine::Engine& engine) {
    static const AutopilotFactory kNone;
    const Installed* installed = engine.service<Installed>();
    return installed ? installed->factory : kNone;
}

} // namespace runner
