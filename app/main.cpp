// convoy: the game. With --headless it plays a scenario script without a
// window; --check-scenes validates the scene files; otherwise it opens a window.
#include <iostream>
#include <string>
#include <vector>

#include "about.h"
#include "asset_lookup.h"
#include "game/game.h"
#include "platform/runner/runner.h"
#include "platform/runner/stop_signals.h"
#include "windowed.h"

int main(int argc, char** argv) {
    const std::string program = "convoy";
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    runner::Options options;
    WindowExtras window;
    std::string error;
    const bool version = takeVersionArgument(args);
    if (!takeWindowArguments(args, window, error) || !runner::parseArguments(args, options, error)) {
        std::cerr << program << ": " << error << "\n\n" << runner::usage(program) << aboutUsage() << windowUsage();
        return runner::kExitBadInput;
    }
    if (options.help) {
        std::cout << runner::usage(program) << aboutUsage() << windowUsage();
        return runner::kExitPassed;
    }
    if (version) {
        std::cout << versionText(program);
        return runner::kExitPassed;
    }
    const AssetLookup assets = findAssets(thisProgramsAssetPlaces(options.assets));
    if (!assets.folder) {
        std::cerr << program << ": " << assets.error << '\n';
        return runner::kExitBadInput;
    }
    options.assets = *assets.folder;
    options.game = {game::registerTypes, game::installSystems};
    if (options.checkScenes) return runner::checkScenes(options, std::cout, std::cerr);
    // A signal closes the window like its close button (the game saves and
    // exits normally); a headless run stopped by one saves, then ends by it.
    if (!options.headless) return runWindowed(options, window);
    if (!window.frameStats.empty()) {
        std::cerr << program << ": --frame-stats times the window's frames; it does not go with --headless\n";
        return runner::kExitBadInput;
    }
    if (options.script.empty()) {
        std::cerr << program << ": --headless needs --script FILE (for example tests/scenarios/demo.scn)\n";
        return runner::kExitBadInput;
    }
    const int code = runHeadlessScript(options);
    runner::StopSignals::endByCaught(); // the run has saved: it ends by the signal that stopped it
    return code;
}
