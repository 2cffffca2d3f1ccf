// Plays a scenario script as the headless runner does, but draws every
// `screenshot FILE` in a real window: the picture a player would see at that
// moment. Takes the game's options (--script, --prefs, --size, ...). Exits as
// the runner does, or 1 when a screenshot could not be taken.

#include <iostream>
#include <string>
#include <vector>

#include "platform/backend/window.h"
#include "platform/engine/engine.h"
#include "platform/runner/runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    runner::Options options;
    std::string error;
    if (!runner::parseArguments(args, options, error)) {
        std::cerr << "convoy_window_shot: " << error << "\n";
        return runner::kExitBadInput;
    }
    backend::WindowBackend window;
    backend::WindowOptions w;
    w.width = options.width;
    w.height = options.height;
    w.fullscreen = options.fullscreen;
    w.vsync = false;
    w.audio = false;
    if (!window.open(w, error)) {
        std::cerr << "convoy_window_shot: " << error << "\n";
        return 1;
    }
    bool failed = false;
    options.screenshot = [&](engine::Engine& e, const std::filesystem::path& file) {
        window.pumpEvents();
        window.present(e);
        std::string why;
        if (window.screenshot(file, why)) {
            e.log().info("screenshot " + file.string());
        } else {
            e.log().error("screenshot " + file.string() + " failed: " + why);
            failed = true;
        }
    };
    const int rc = runner::runScript(options, std::cout, std::cerr);
    return rc != runner::kExitPassed ? rc : (failed ? 1 : 0);
}
