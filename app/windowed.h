#pragma once

#include "platform/runner/runner.h"

// Plays the game in a window with the given options; returns the exit code.
int runWindowed(const runner::Options& options);
