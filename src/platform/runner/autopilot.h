#pragma once

// The `autopilot` command of scenario scripts: a bot that plays the current
// mission to its end the way a player would. The runner knows nothing of
// missions; the game installs the bot into each engine here
// (game::installSystems) and the runner drives it, one step before every frame.

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace runner {

class Autopilot {
public:
    enum class Status {
        Running,  // keep going: run another frame
        Finished, // the mission ended the way it should
        Failed,   // the bot is stuck or the mission was lost; `message` says why
    };
    virtual ~Autopilot() = default;
    // Called before every frame while the command runs. It may set driving
    // input, press buttons, read the scene. `message` is shown when the run
    // times out or fails (what the bot is doing or waiting for).
    virtual Status step(engine::Engine& engine, std::string& message) = 0;
};

// Makes a bot for the scene that is loaded now. Returns null and sets
// `whyNot` when there is nothing it can play here.
using AutopilotFactory = std::function<std::unique_ptr<Autopilot>(engine::Engine&, std::string& whyNot)>;

// Installs (or, with an empty function, removes) the bot maker of `engine`
// (a service of the engine).
void setAutopilot(engine::Engine& engine, AutopilotFactory factory);
// The bot maker of `engine`; an empty function when none was installed.
const AutopilotFactory& autopilot(const engine::Engine& engine);

} // namespace runner
