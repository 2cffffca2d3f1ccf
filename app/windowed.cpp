#include "windowed.h"

#include <iostream>

// The window backend is not built yet: until it is, only the headless runner plays.
int runWindowed(const runner::Options&) {
    std::cerr << "convoy: the window backend is not built yet; use --headless\n";
    return runner::kExitBadInput;
}
