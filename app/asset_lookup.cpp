/*
 * Finds the folder the game reads its assets from, or explains why there is none.
 * thisProgramsAssetPlaces gathers the candidates from the option, the environment, the running
 * executable and the build's macros; findAssets then tests them in order and touches only the file
 * system. The result carries either a folder or an error text, so callers test the folder first.
 */
#include "asset_lookup.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && fs::equivalent(a, b, ec) && !ec;
}

// Meant for a folder that isAssetsFolder has already turned down: the last answer is reached by
// elimination and does not look for scenes/ itself.
std::string whyNot(const fs::path& dir) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) return "no such folder";
    if (!fs::is_directory(dir, ec)) return "not a folder";
    return "no scenes/ folder in it";
}

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

} // namespace

bool isAssetsFolder(const fs::path& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_directory(dir / "scenes", ec);
}

AssetLookup findAssets(const AssetPlaces& places) {
    AssetLookup out;
    // Settles the search either way: a named folder that fails becomes the error instead of
    // falling through to the next place.
    auto given = [&](const fs::path& dir, const std::string& by) {
        if (isAssetsFolder(dir))
            out.folder = dir;
        else
            out.error = "the assets folder " + quoted(dir) + " (from " + by + ") cannot be used: " + whyNot(dir);
        return out;
    };
    if (places.option) return given(*places.option, "--assets");
    if (places.environment && !places.environment->empty()) return given(*places.environment, "$CONVOY_ASSETS");

    std::string looked = "no assets folder found (a folder holding scenes/); looked at:\n"
                         "  --assets: not given\n"
                         "  $CONVOY_ASSETS: not set\n";
    const fs::path programDir = places.executable.parent_path();
    if (programDir.empty()) {
        looked += "  beside the program: its location is unknown\n";
    } else {
        // For /opt/convoy/bin/convoy and ../share/convoy this gives /opt/convoy/share/convoy. The
        // .. is folded in the text alone, without resolving symlinks.
        const fs::path beside = (programDir / places.besideExecutable).lexically_normal();
        if (isAssetsFolder(beside)) return out.folder = beside, out;
        looked += "  " + beside.string() + " (beside the program): " + whyNot(beside) + "\n";
    }
    if (!places.buildTreeAssets.empty()) {
        // The build tree's path is compiled into the program, so a copy run from another folder
        // still carries it; this test keeps such a copy from using the source tree's assets.
        if (!sameFolder(programDir, places.buildTreeProgramDir)) {
            looked += "  " + places.buildTreeAssets.string() + " (the build tree): only for the program built in " +
                      places.buildTreeProgramDir.string() + "\n";
        } else if (isAssetsFolder(places.buildTreeAssets)) {
            return out.folder = places.buildTreeAssets, out;
        } else {
            looked += "  " + places.buildTreeAssets.string() + " (the build tree): " + whyNot(places.buildTreeAssets) + "\n";
        }
    }
    out.error = looked + "Name the folder with --assets DIR or $CONVOY_ASSETS.";
    return out;
}

#ifndef CONVOY_DATA_BESIDE_PROGRAM
#define CONVOY_DATA_BESIDE_PROGRAM "../share/convoy"
#endif

AssetPlaces thisProgramsAssetPlaces(const std::optional<fs::path>& option) {
    AssetPlaces p;
    p.option = option;
    if (const char* env = std::getenv("CONVOY_ASSETS"); env && *env) p.environment = fs::path(env);
    std::error_code ec;
    p.executable = fs::read_symlink("/proc/self/exe", ec);
    // An empty path makes findAssets report the location as unknown, and it rules out the build
    // tree too, because sameFolder rejects empty paths.
    if (ec) p.executable.clear();
    p.besideExecutable = CONVOY_DATA_BESIDE_PROGRAM;
#if defined(CONVOY_BUILD_TREE_ASSETS) && defined(CONVOY_BUILD_TREE_PROGRAM_DIR)
    p.buildTreeAssets = CONVOY_BUILD_TREE_ASSETS;
    p.buildTreeProgramDir = CONVOY_BUILD_TREE_PROGRAM_DIR;
#endif
    return p;
}
