/*
 * Strips the version flag from the argument list and builds the version line and the program's own
 * share of the help text.
 */
#include "about.h"

#include <algorithm>

#include "version.h"

bool takeVersionArgument(std::vector<std::string>& args) {
    // remove shifts the kept arguments forward in order, so a repeated flag goes too, and the
    // result equals end() only when nothing matched. That comparison has to come before erase,
    // which invalidates the iterator.
    const auto it = std::remove(args.begin(), args.end(), std::string("--version"));
    const bool found = it != args.end();
    args.erase(it, args.end());
    return found;
}

std::string versionText(const std::string& program) { return program + " " + kConvoyVersionText + "\n"; }

std::string aboutUsage() {
    return "  --version           print the version and exit\n"
           "\n"
           "Assets: scenes and resources are read from the first of --assets DIR,\n"
           "  $CONVOY_ASSETS, the data folder beside the program (<exe>/../share/convoy once\n"
           "  installed) and, for the program in its own build tree, the source tree's\n"
           "  assets/. When none holds a scenes/ folder the game names every place it\n"
           "  looked at and exits with code 2.\n"
           "\n"
           "Saves: progress is kept in $XDG_DATA_HOME/convoy/prefs.sqlite3\n"
           "  (~/.local/share/convoy/prefs.sqlite3 when XDG_DATA_HOME is not set), or in the\n"
           "  file named by --prefs or $CONVOY_PREFS.\n";
}
