#pragma once

// Where the game's assets folder (scenes/, resources/, settings.json) is:
//   1. --assets DIR,
//   2. else $CONVOY_ASSETS,
//   3. else the data folder beside the program (<exe>/../share/convoy once installed),
//   4. else, for the program in its own build tree only, the source tree's assets/.
// A folder given by --assets or $CONVOY_ASSETS is used as given: when it is
// not an assets folder that is the error, no other place is tried.

#include <filesystem>
#include <optional>
#include <string>

struct AssetPlaces {
    std::optional<std::filesystem::path> option;      // --assets
    std::optional<std::filesystem::path> environment; // $CONVOY_ASSETS (unset or empty: none)
    std::filesystem::path executable;                 // this program's file (empty: unknown)
    std::filesystem::path besideExecutable;           // the data folder relative to the program's folder
    std::filesystem::path buildTreeAssets;            // the source tree's assets/ (empty: none)
    std::filesystem::path buildTreeProgramDir;        // where the build tree puts the program
};

struct AssetLookup {
    std::optional<std::filesystem::path> folder;
    std::string error; // when no folder: what was looked at, one place a line
};

// True when `dir` is a folder holding a scenes/ folder.
bool isAssetsFolder(const std::filesystem::path& dir);

AssetLookup findAssets(const AssetPlaces& places);

// The places for this program: `option`, the environment, the running
// executable (/proc/self/exe) and the build tree this program was built in.
AssetPlaces thisProgramsAssetPlaces(const std::optional<std::filesystem::path>& option);
