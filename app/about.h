#pragma once

// What the program says about itself: --version and the parts of --help that
// belong to the program rather than to the runner or the window.

#include <string>
#include <vector>

// Takes --version out of `args`; true when it was there.
bool takeVersionArgument(std::vector<std::string>& args);

// "convoy 1.2.3 (git ...)" and a line on where the program and its assets are.
std::string versionText(const std::string& program);

// The --version option line and the paragraphs on assets, saves and exit codes.
std::string aboutUsage();
