#pragma once

// The headless runner: plays a scenario script against the game without a
// window, in fixed frames, and reports whether every expectation held.
//
// Exit codes: 0 every expectation held; 1 the first one that did not (the
// script line, what was expected and what was found are printed); 2 a bad
// script, a bad option, or a scene that fails to load.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace runner {

inline constexpr int kExitPassed = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadInput = 2;

inline constexpr std::uint64_t kDefaultSeed = 20261223;
inline constexpr double kDefaultFrameSeconds = 1.0 / 60.0;
// --dt is held to this range: far shorter frames turn `wait` into more
// frames than can be counted, longer ones are not frames of a game.
inline constexpr double kMinFrameSeconds = 1e-4;
inline constexpr double kMaxFrameSeconds = 1.0;
// The largest script file read.
inline constexpr std::size_t kMaxScriptBytes = std::size_t(8) << 20;

struct Options {
    bool help = false;
    bool headless = false;
    bool checkScenes = false;
    std::filesystem::path script;                // --script FILE
    std::optional<std::filesystem::path> prefs;  // --prefs FILE (else $CONVOY_PREFS, else the user's data folder)
    std::optional<std::filesystem::path> assets; // --assets DIR (else $CONVOY_ASSETS, else the source tree's assets/;
                                                 // the program resolves the installed places before)
    std::string scene = "MainMenu";              // --scene NAME: where the game starts
    double dt = kDefaultFrameSeconds;            // --dt SECONDS: one frame
    std::uint64_t seed = kDefaultSeed;           // --seed N
    // Window options (the window backend reads them).
    bool fullscreen = false; // --fullscreen
    int width = 1280;        // --size WxH
    int height = 720;

    // `screenshot FILE`: the window backend draws into FILE; unset (headless),
    // the command is only logged.
    std::function<void(engine::Engine&, const std::filesystem::path& file)> screenshot;
    // Called with each game the script starts, before its first scene loads
    // (the window shows that game from its first frame on).
    std::function<void(engine::Engine&)> started;

    // The game the runner plays, handed in by the program that links it (the
    // runner knows only the platform): `registerTypes` registers its
    // component classes (called once per run, before any scene loads);
    // `installSystems` installs its per-run systems into each engine the
    // runner starts, and the returned object owns them while that engine
    // lives. Unset, the runner plays the platform's own components only.
    struct Game {
        std::function<void()> registerTypes;
        std::function<std::shared_ptr<void>(engine::Engine&)> installSystems;
    };
    Game game;
};

// Reads the command line (without the program name). Returns false and sets
// `error` for an unknown option or a bad value.
bool parseArguments(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usage(const std::string& program);

// The assets folder: --assets, else $CONVOY_ASSETS, else the one this build came from.
std::filesystem::path assetsRoot(const Options& options);
// The save store file: --prefs, else $CONVOY_PREFS, else the default in the user's data folder.
std::filesystem::path storePath(const Options& options);

// Plays options.script. Log lines go to `out` as they are written
// ("[info] ...", "[warning] ...", "[error] ..."), as do the commands as they
// run; the verdict of a failed or bad run goes to `err`.
int runScript(const Options& options, std::ostream& out, std::ostream& err);

// Loads every scene file under <assets>/scenes in a fresh engine and reports
// each. Returns 0 when all load, 2 otherwise.
int checkScenes(const Options& options, std::ostream& out, std::ostream& err);

} // namespace runner
