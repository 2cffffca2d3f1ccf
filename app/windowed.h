#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runner/runner.h"

// There is no display to open the window on, or the window (with OpenGL
// 3.3) could not be opened: scripts/play then plays the demo headless.
inline constexpr int kExitNoWindow = 3;
// Another game is playing on the same save file.
inline constexpr int kExitStoreInUse = 2;

// Options only the window reads, on top of the runner's.
struct WindowExtras {
    std::filesystem::path frameStats; // --frame-stats FILE: every drawn frame's times, as CSV
    bool seedGiven = false;           // --seed was given: play with it instead of a fresh seed
    std::vector<std::string> adSettings; // --ad-setting KEY=VALUE: the simulated ad networks' settings
    bool lowQuality = false;          // --quality low: the lighter picture for slow machines
    bool qualityGiven = false;        // --quality was given: it becomes the player's saved choice
};

// Takes the window's own options out of `args` (the rest is the runner's).
// Returns false and sets `error` for a bad value.
bool takeWindowArguments(std::vector<std::string>& args, WindowExtras& out, std::string& error);
std::string windowUsage();

// Plays the game in a window with the given options; returns the exit code.
// With options.script the script plays in the window (frames of options.dt,
// `screenshot FILE` saves the window's picture); otherwise a player plays
// in real time from options.scene until the window closes or the game quits.
int runWindowed(const runner::Options& options, const WindowExtras& extras = {});

// Plays options.script headless. Its screenshots are drawn offscreen (no
// display is needed) when this build has its window and OpenGL is at hand;
// otherwise they are only logged.
int runHeadlessScript(const runner::Options& options);
