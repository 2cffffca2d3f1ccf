// The game built without its window (CONVOY_WINDOW=OFF): only headless runs play.
#include <iostream>

#include "platform/runner/runner.h"

#include "windowed.h"

bool takeWindowArguments(std::vector<std::string>& args, WindowExtras& out, std::string&) {
    // Matches both spellings, `--seed 7` and `--seed=7`. The option is only noted and stays in
    // `args`, so the runner still receives its value.
    for (const auto& a : args)
        if (a == "--seed" || a.starts_with("--seed=")) out.seedGiven = true;
    return true;
}

std::string windowUsage() { return "\nThis build has no window: it plays with --headless only.\n"; }

int runWindowed(const runner::Options&, const WindowExtras&) {
    std::cerr << "convoy: this build has no window (built with CONVOY_WINDOW=OFF); use --headless --script FILE\n";
    // This exit code is what tells scripts/play to fall back to headless play.
    return kExitNoWindow;
}

int runHeadlessScript(const runner::Options& options) { return runner::runScript(options, std::cout, std::cerr); }
