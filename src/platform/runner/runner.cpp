/*
 * Plays a parsed scenario script against an engine, and checks in a separate entry point that the
 * scene files load. runScript() parses the whole script and hands it to Run::play(), which opens
 * the store and executes the commands in order. Game time advances through Run::frame(), which
 * also turns signals and failed scene switches into exceptions. Failed expectations and bad input
 * travel as exceptions to play(), which prints the script line and picks the exit code. The store
 * belongs to the Run and outlives each Session, so saved progress carries over a restart; the
 * session has to end before the store is closed.
 */
#include "platform/runner/runner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/engine/builtin_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/store/pref_store.h"
#include "platform/runner/autopilot.h"
#include "platform/runner/probe.h"
#include "platform/runner/script.h"
#include "platform/runner/stop_signals.h"
#include "platform/runner/strings.h"
#include "platform/runner/ui_access.h"

#ifndef CONVOY_ASSETS_DIR
// Relative to the working directory, and used when neither the options nor the environment name an
// assets folder.
#define CONVOY_ASSETS_DIR "assets"
#endif

namespace runner {

namespace {

// A scene that did not load (at `start` or at a scene switch during play).
struct LoadError {
    std::string message;
};

// SIGTERM, SIGINT or SIGHUP arrived: the game ends and saves.
struct Stopped {
    int signal;
};

std::string seconds(double s) { return describe(Json(s)) + " s"; }

std::string levelTag(engine::LogLevel level) { return std::string("[") + engine::levelName(level) + "] "; }

// One game from `start` until the next `start` or the end of the script:
// its engine and the systems the game installed into it. The engine goes
// first (its objects may still use the systems while they are destroyed).
struct Session {
    std::shared_ptr<void> systems;
    // Declared after systems because members are destroyed in reverse order; swapping the two
    // would take the systems away from objects still being destroyed.
    std::unique_ptr<engine::Engine> engine;
};

class Run {
public:
    Run(const Options& options, std::ostream& out, std::ostream& err) : options_(options), out_(out), err_(err) {}
    ~Run() {
        try {
            endSession();
        } catch (...) {
            // play() has reported the run; a game failing once more on the way out changes nothing.
        }
    }

    int play(const std::vector<Command>& commands);

private:
    void openStore();
    bool closeStore();
    void storeMessages();
    void startSession(const std::string& scene);
    void endSession();
    engine::Engine& game(); // starts the game at --scene when the script has not
    void note(engine::LogLevel level, const std::string& text);
    void record(const engine::LogLine& line);

    void execute(const Command& c);
    void frame();
    void advance(std::int64_t frames);
    std::int64_t framesFor(double s) const;
    // How far a log condition has read the lines since the mark, and whether
    // one of them held its text (then `scanned` is that line).
    struct LogScan {
        std::size_t scanned = 0;
        bool hit = false;
    };
    Outcome check(const Expectation& e);
    Outcome checkLog(const Expectation& e, LogScan& scan) const;
    void expect(const Command& c);
    void until(const Command& c);
    void click(const Command& c);
    void drive(const Command& c);
    void runAutopilot(const Command& c);
    void screenshot(const Command& c);

    const Options& options_;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<engine::PrefStore> store_;
    // Declared after store_, so it is destroyed first: the engine holds a plain pointer to the
    // store.
    std::unique_ptr<Session> session_;
    std::vector<std::string> logSinceMark_; // log lines since the previous log expectation
    // Counted over all sessions of the script, not restarted by `start`.
    std::int64_t totalFrames_ = 0;
    int expectations_ = 0;
    bool quitNoted_ = false;
};

// Each line goes to the output and to the list that log conditions search. The flush keeps the
// output complete up to the last line if the process dies.
void Run::record(const engine::LogLine& line) {
    out_ << levelTag(line.level) << line.text << '\n' << std::flush;
    logSinceMark_.push_back(line.text);
}

// A line of the runner's own that belongs to the game's log (store messages, screenshots).
void Run::note(engine::LogLevel level, const std::string& text) {
    // With a session the text goes through the engine's log, whose sink calls record(); without
    // one record() is called directly. Either way the line is recorded and log conditions can find
    // it.
    if (session_) {
        session_->engine->log().write(level, text);
    } else {
        record({level, text});
    }
}

void Run::openStore() {
    std::vector<std::string> messages;
    store_ = engine::PrefStore::open(storePath(options_), messages);
    for (const auto& m : messages) note(engine::LogLevel::Warning, m);
    // The messages are noted before the throw, so they are printed even when the run ends here.
    // store_ is already set at this point, so play() still closes it.
    if (store_->refused()) throw LoadError{"the save file cannot be used: " + messages.front()};
}

// What the store has said since (a save file that was deleted and written again, ...).
void Run::storeMessages() {
    if (!store_) return;
    for (const auto& m : store_->takeMessages()) note(engine::LogLevel::Warning, m);
}

// Closes the store; false (after saying what was lost) when progress could not be saved.
bool Run::closeStore() {
    if (!store_) return true;
    store_->close();
    storeMessages();
    // Asked after close(), so that the summary covers what closing the store could not save. An
    // empty summary means nothing was lost.
    const std::string unsaved = store_->unsavedSummary();
    if (unsaved.empty()) return true;
    err_ << "error: " << unsaved << '\n';
    return false;
}

void Run::startSession(const std::string& scene) {
    // Only a restart clears the log lines. Those recorded before the first start, such as store
    // warnings from openStore(), stay visible to the first log expectation.
    if (session_) {
        // A restart is a new game: its log starts empty for log expectations.
        endSession();
        logSinceMark_.clear();
    }
    const std::filesystem::path assets = assetsRoot(options_);
    auto s = std::make_unique<Session>();
    s->engine = std::make_unique<engine::Engine>();
    engine::Engine& e = *s->engine;
    // Added before the systems are installed and the scene is loaded, so their log lines are
    // recorded too. The sink keeps `this`, so the Run must outlive the engine.
    e.log().addSink([this](const engine::LogLine& line) { record(line); });
    // Seeded before the systems and the scene come in, so random numbers drawn while they start
    // also follow from the seed in the options.
    e.random().seed(options_.seed);
    e.setPrefs(store_.get());
    engine::installSceneLoader(e, assets);
    std::string name = scene;
    if (scene.ends_with(".json")) {
        // A scene file of the script's own (test fixtures): it loads under its
        // file's name; every other scene still comes from the assets.
        const std::filesystem::path file = options_.script.parent_path() / scene;
        name = file.stem().string();
        // The engine keeps this function and uses it at later scene switches, so it captures
        // copies, not references to locals of startSession(). A scene in the assets with the same
        // name is hidden by the script's file.
        e.setSceneBuilder([assets, file, name](engine::Engine& en, const std::string& wanted, std::string& error) {
            const std::filesystem::path from = wanted == name ? file : engine::sceneFilePath(assets, wanted);
            std::error_code ec;
            if (!std::filesystem::is_regular_file(from, ec)) {
                error = engine::sceneFileLabel(from) + ": scene \"" + wanted + "\" does not exist";
                return false;
            }
            return engine::loadSceneFile(en, from, error);
        });
    }
    if (options_.game.installSystems) s->systems = options_.game.installSystems(e);
    // The session is stored before the scene loads: if loading throws, play() finds the session
    // and can still quit the game in order.
    session_ = std::move(s);
    quitNoted_ = false;
    out_ << "runner: starting the game at scene " << name << '\n' << std::flush;
    if (options_.started) options_.started(e);
    std::string error;
    if (!e.loadSceneNow(name, error)) throw LoadError{"scene " + name + " could not be loaded:\n" + error};
}

void Run::endSession() {
    if (!session_) return;
    // The order matters: the game quits while its objects and systems still exist, then the engine
    // and the systems are destroyed, and the store is flushed last so that values written during
    // all this are included. If quit() throws, session_ stays set and a later call tries again.
    session_->engine->quit();
    session_->engine->input().setDrive({});
    session_.reset();
    if (store_) store_->flush();
    storeMessages();
}

// Commands that need a running game come through here, so a script may leave out `start`. The
// reference is good until the session ends or is replaced.
engine::Engine& Run::game() {
    if (!session_) {
        out_ << "runner: the script did not start the game: it starts at --scene " << options_.scene << '\n';
        startSession(options_.scene);
    }
    return *session_->engine;
}

std::int64_t Run::framesFor(double s) const {
    if (s <= 0) return 0;
    // Rounds up so that a wait is not cut short: with dt 0.02, 0.05 s is 2.5 frames and becomes 3.
    // The 1e-9 absorbs rounding in the division, so 50.000000000000007 stays 50 frames instead of
    // becoming 51.
    return static_cast<std::int64_t>(std::ceil(s / options_.dt - 1e-9));
}

void Run::frame() {
    engine::Engine& e = game();
    e.frame(options_.dt);
    if (store_) store_->tick(options_.dt);
    storeMessages();
    ++totalFrames_;
    // Looked at between frames, so the game is stopped after a whole frame and the store has had
    // its tick for it.
    if (const int s = StopSignals::caught()) throw Stopped{s};
    // A scene switch happens inside e.frame(), which gives no result here, so its error is picked
    // up afterwards.
    if (!e.sceneLoadError().empty()) throw LoadError{e.sceneLoadError()};
    // The request does not end the script. quitNoted_ limits the message to one per session, since
    // the request can stay set over many frames.
    if (e.app().quitRequested() && !quitNoted_) {
        quitNoted_ = true;
        out_ << "runner: the game asked to quit; the script goes on\n" << std::flush;
    }
}

void Run::advance(std::int64_t frames) {
    for (std::int64_t i = 0; i < frames; ++i) frame();
}

Outcome Run::checkLog(const Expectation& e, LogScan& scan) const {
    // The list is shorter than what was already read, so the old position means nothing and the
    // scan starts over.
    if (scan.scanned > logSinceMark_.size()) scan = {}; // the log started again
    // The scan stops on the matching line without stepping past it. With three lines and the text
    // in the second, scanned ends at 1, and a failed no-log condition quotes that line.
    while (!scan.hit && scan.scanned < logSinceMark_.size()) {
        if (logSinceMark_[scan.scanned].find(e.text) != std::string::npos) scan.hit = true;
        else ++scan.scanned;
    }
    if (e.check == Check::Log) {
        if (scan.hit) return {true, {}};
        return {false, logSinceMark_.empty() ? "no log line since the previous log expectation"
                                             : std::to_string(logSinceMark_.size()) +
                                                   " log lines since the previous log expectation, none with it"};
    }
    if (!scan.hit) return {true, {}};
    return {false, "the log line " + describe(Json(logSinceMark_[scan.scanned]))};
}

Outcome Run::check(const Expectation& e) {
    switch (e.check) {
    // Answered from the store alone, so a script can check saved values without a game being
    // started; the probe conditions below start one through game().
    case Check::Pref: {
        if (!store_) return {false, "no store is open"};
        const bool has = store_->hasKey(e.text);
        if (e.absent) {
            if (!has) return {true, {}};
            return {false, "pref " + e.text + " " + std::to_string(store_->getInt(e.text))};
        }
        if (!has) return {false, "pref " + e.text + " absent"};
        const int v = store_->getInt(e.text);
        if (Json(v) == e.value) return {true, {}};
        return {false, "pref " + e.text + " " + std::to_string(v)};
    }
    case Check::Log:
    case Check::NoLog: {
        LogScan scan;
        return checkLog(e, scan);
    }
    default: {
        Probe probe(game());
        return probe.check(e);
    }
    }
}

void Run::expect(const Command& c) {
    ++expectations_;
    const Outcome o = check(c.expect);
    if (!o.held) throw Failure{describe(c.expect), o.found};
    // A log condition that held uses up the lines so far: the next one sees only what is logged
    // after it. Other conditions leave the lines alone.
    if (c.expect.check == Check::Log || c.expect.check == Check::NoLog) logSinceMark_.clear();
}

void Run::until(const Command& c) {
    ++expectations_;
    const std::int64_t limit = framesFor(c.seconds);
    const bool onLog = c.expect.check == Check::Log || c.expect.check == Check::NoLog;
    LogScan scan; // each frame looks only at the lines it added
    // The condition is tested before the first frame and after the last. With a limit of 3 there
    // are up to four tests and three frames, and a condition that already holds costs no frame.
    for (std::int64_t i = 0;; ++i) {
        // checkLog() is called directly to keep `scan` between frames; check() would begin a new
        // scan from the first line each time.
        const Outcome o = onLog ? checkLog(c.expect, scan) : check(c.expect);
        if (o.held) {
            if (c.expect.check == Check::Log || c.expect.check == Check::NoLog) logSinceMark_.clear();
            return;
        }
        if (i >= limit) throw Failure{describe(c.expect) + " within " + seconds(c.seconds), o.found};
        frame();
    }
}

void Run::click(const Command& c) {
    engine::Engine& e = game();
    const Json* arg = c.hasArg ? &c.value : nullptr;
    const std::vector<BoundButton> bound = buttonsCalling(e, c.name, arg);
    // These point into `bound`, which must stay unchanged while they are used.
    std::vector<const BoundButton*> pressable;
    for (const auto& b : bound)
        if (b.argMatches && b.pressable) pressable.push_back(&b);
    const std::string wanted =
        cat("one button a player could press that calls ", c.name, arg ? cat("(", describe(*arg), ")") : std::string());
    // Exactly one button has to fit. Several are a failure as well, because choosing among them
    // would hide which one the script meant.
    if (pressable.size() == 1) {
        press(*pressable.front()->button);
        return;
    }
    auto list = [](const std::vector<const BoundButton*>& buttons) {
        std::string s;
        for (const auto* b : buttons) s += "\n  " + b->path + ": " + b->bindings;
        return s;
    };
    if (pressable.size() > 1)
        throw Failure{wanted, std::to_string(pressable.size()) + " of them:" + list(pressable)};
    // From here on no button fits. The message lists the near misses with the reason for each; a
    // wrong argument is named first, even if that button could not be pressed either.
    std::vector<const BoundButton*> others;
    for (const auto& b : bound) others.push_back(&b);
    if (others.empty()) throw Failure{wanted, "no button calls " + c.name};
    std::string found = "none a player could press; bound to " + c.name + " are:";
    for (const auto* b : others) {
        found += "\n  " + b->path + ": " + b->bindings;
        if (!b->argMatches) found += " (another argument)";
        else if (!b->pressable) found += " (not pressable: inactive, not interactable or scaled to 0)";
    }
    throw Failure{wanted, found};
}

void Run::drive(const Command& c) {
    engine::Engine& e = game();
    engine::DriveInput d;
    d.throttle = c.throttle;
    d.steer = c.steer;
    d.brake = c.brake;
    e.input().setDrive(d);
    // Without a duration the input stays set while later commands run, until another command or
    // the end of the session replaces it.
    if (!c.hasSeconds) return;
    advance(framesFor(c.seconds));
    if (session_) session_->engine->input().setDrive({});
}

void Run::runAutopilot(const Command& c) {
    ++expectations_;
    engine::Engine& e = game();
    const std::string wanted = "the autopilot plays the mission to its end within " + seconds(c.seconds);
    // The function belongs to the engine's service, so the reference must not be used after the
    // engine is gone. It is empty when no bot maker is installed.
    const AutopilotFactory& factory = autopilot(e);
    std::string why;
    std::unique_ptr<Autopilot> bot = factory ? factory(e, why) : nullptr;
    if (!bot)
        throw Failure{wanted, "autopilot: not available in this scene" + (why.empty() ? std::string() : " (" + why + ")")};
    const std::int64_t limit = framesFor(c.seconds);
    std::string message;
    for (std::int64_t i = 0;; ++i) {
        // Cleared before each step, so a failure or timeout reports what the bot said last and not
        // something from an earlier frame.
        message.clear();
        const Autopilot::Status s = bot->step(*session_->engine, message);
        // Tested before the limit, so a bot that finishes on its very last step still passes. With
        // a limit of 100 frames it gets up to 101 steps.
        if (s == Autopilot::Status::Finished) break;
        if (s == Autopilot::Status::Failed) throw Failure{wanted, "autopilot: " + message};
        if (i >= limit) throw Failure{wanted, "still playing after " + seconds(c.seconds) + ": " + message};
        frame();
    }
    if (session_) session_->engine->input().setDrive({});
}

// Whether `a` and `b` name the same existing file, however they are spelled.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    // A picture that does not exist yet cannot be the same file, and the comparison then yields
    // false or sets ec; both let the screenshot go on. Links to the same file compare equal.
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, ec) && !ec;
}

void Run::screenshot(const Command& c) {
    // A picture never takes the place of the script being played or of the
    // saved progress.
    const std::filesystem::path file = c.name;
    if (sameFile(file, options_.script))
        throw ScriptError("screenshot " + c.name + ": that is the script being played; choose another file");
    const std::filesystem::path store = storePath(options_);
    // The empty suffix stands for the store itself. The others are the names SQLite gives to the
    // files it keeps beside a database, and overwriting those could damage the saved progress too.
    for (const char* side : {"", "-wal", "-shm", "-journal"})
        if (sameFile(file, store.string() + side))
            throw ScriptError("screenshot " + c.name + ": that is the save file " + store.string() + side +
                              "; choose another file");
    // Comes after the checks, so a refused file name does not start a game first.
    engine::Engine& e = game();
    if (options_.screenshot) {
        options_.screenshot(e, c.name);
        return;
    }
    note(engine::LogLevel::Info, "screenshot " + c.name + ": not taken (the headless runner draws nothing)");
}

void Run::execute(const Command& c) {
    switch (c.op) {
    case Op::Start: startSession(c.name.empty() ? options_.scene : c.name); break;
    case Op::PrefsClear:
        if (store_) store_->deleteAll();
        break;
    case Op::PrefsSet:
        if (store_) store_->setInt(c.name, c.value.get<int>());
        break;
    case Op::Wait: advance(framesFor(c.seconds)); break;
    case Op::Frames: advance(c.frames); break;
    case Op::Until: until(c); break;
    case Op::Click: click(c); break;
    case Op::Back:
        game().input().pressBack();
        // One frame runs at once, so the game has had a frame with the press before the next
        // command looks at it. A click, by contrast, runs no frame of its own.
        frame();
        break;
    case Op::Drive: drive(c); break;
    case Op::Autopilot: runAutopilot(c); break;
    case Op::Set: {
        Probe probe(game());
        probe.write(c.target, c.value);
        break;
    }
    case Op::Call: {
        Probe probe(game());
        probe.call(c.target, c.hasArg ? &c.value : nullptr);
        break;
    }
    case Op::Expect: expect(c); break;
    case Op::Screenshot: screenshot(c); break;
    }
}

int Run::play(const std::vector<Command>& commands) {
    int code = kExitPassed;
    // The command that errors are reported against. It is null while the store opens and after the
    // last command, and then no script line is printed.
    const Command* current = nullptr;
    auto where = [&] {
        if (current) err_ << "line " << current->line << ": " << current->source << '\n';
    };
    try {
        openStore();
        for (const Command& c : commands) {
            // Commands such as `set` and `expect` may run no frame, so signals are looked for here
            // as well. `current` is still the previous command if this throws.
            if (const int s = StopSignals::caught()) throw Stopped{s};
            current = &c;
            out_ << "> " << c.line << ": " << c.source << '\n' << std::flush;
            execute(c);
        }
        current = nullptr;
        // Ends the session inside the try, so a game that fails while quitting does not get the
        // "passed" line.
        endSession();
        out_ << "runner: passed: " << expectations_ << " expectation" << (expectations_ == 1 ? "" : "s")
             << " held over " << totalFrames_ << " frames\n";
    } catch (const Failure& f) {
        // Flushed before the error is written, so that the two streams stay in order when they
        // share a terminal.
        out_ << std::flush;
        where();
        err_ << "expected: " << f.expected << '\n' << "found: " << f.found << '\n';
        code = kExitFailed;
    } catch (const ScriptError& e) {
        out_ << std::flush;
        where();
        err_ << "error: " << e.what() << '\n';
        code = kExitBadInput;
    } catch (const LoadError& e) {
        out_ << std::flush;
        where();
        err_ << "error: " << e.message << '\n';
        code = kExitBadInput;
    } catch (const Stopped& s) {
        out_ << std::flush;
        where();
        err_ << "error: stopped by " << StopSignals::name(s.signal) << "; the game ends and saves its progress\n";
        code = kExitFailed;
    } catch (const std::exception& e) {
        // Takes what the handlers above did not. ScriptError derives from std::exception, so its
        // handler has to stay above this one.
        out_ << std::flush;
        where();
        err_ << "error: the game stopped: " << e.what() << '\n';
        code = kExitFailed;
    }
    try {
        // Does nothing after a run that passed. After a failure it quits the game so that progress
        // is saved; a second error here is printed but does not replace the first exit code.
        endSession();
    } catch (const std::exception& e) {
        err_ << "error: the game failed while quitting: " << e.what() << '\n';
        if (code == kExitPassed) code = kExitFailed;
    }
    // closeStore() stands first in the condition so that it runs whatever the code is; with the
    // operands swapped, a failed run would leave the store open.
    if (!closeStore() && code == kExitPassed) code = kExitFailed;
    out_ << std::flush;
    err_ << std::flush;
    return code;
}

// Reads a script of at most kMaxScriptBytes. Streams count (a pipe, a
// process substitution), so the bound is kept while reading: an endless
// source such as /dev/zero ends in an error instead of taking all memory.
std::optional<std::string> readFile(const std::filesystem::path& p, std::string& error) {
    std::error_code ec;
    // Opening a folder as a stream can succeed on Linux and fail only at the first read, so it is
    // told apart beforehand.
    if (std::filesystem::is_directory(p, ec)) {
        error = p.string() + " is a folder, not a script";
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        error = "cannot read " + p.string();
        return std::nullopt;
    }
    std::string text;
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto got = static_cast<std::size_t>(in.gcount());
        // Tested before appending, so text never grows past the limit and the subtraction cannot
        // wrap. A script of exactly kMaxScriptBytes is accepted.
        if (got > kMaxScriptBytes - text.size()) {
            error = p.string() + " is larger than " + std::to_string(kMaxScriptBytes >> 20) +
                    " MiB, more than any script needs";
            return std::nullopt;
        }
        // The last read usually comes up short and ends the loop, but gcount() still gives its
        // bytes, so they are appended first.
        text.append(buffer, got);
    }
    // Reaching the end sets the eof and fail bits in a normal read; only the bad bit means that
    // reading broke off.
    if (in.bad()) {
        error = "cannot read " + p.string();
        return std::nullopt;
    }
    return text;
}

std::optional<std::filesystem::path> fromEnvironment(const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as not set.
    if (!v || !*v) return std::nullopt;
    return std::filesystem::path(v);
}

// What a path is when it is no regular file ("a folder", "a FIFO", ...), or
// nullptr for a regular file. Links are followed.
const char* notAFile(const std::filesystem::path& p) {
    namespace fs = std::filesystem;
    std::error_code ec;
    switch (fs::status(p, ec).type()) {
    case fs::file_type::regular: return nullptr;
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::character:
    case fs::file_type::block: return "a device";
    case fs::file_type::socket: return "a socket";
    // The names come from a folder listing, so an entry whose target cannot be found is a dangling
    // link.
    case fs::file_type::not_found: return "a link to nothing";
    default: return "not a regular file";
    }
}

void registerEverything(const Options& options) {
    engine::registerBuiltinTypes();
    if (options.game.registerTypes) options.game.registerTypes();
}

} // namespace

// The option wins over the environment variable, and that over the built-in default. storePath()
// follows the same order.
std::filesystem::path assetsRoot(const Options& options) {
    if (options.assets) return *options.assets;
    if (auto env = fromEnvironment("CONVOY_ASSETS")) return *env;
    return CONVOY_ASSETS_DIR;
}

std::filesystem::path storePath(const Options& options) {
    if (options.prefs) return *options.prefs;
    if (auto env = fromEnvironment("CONVOY_PREFS")) return *env;
    return engine::defaultStorePath();
}

int runScript(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.script.empty()) {
        err << "error: no script given (--script FILE)\n";
        return kExitBadInput;
    }
    std::string error;
    const std::optional<std::string> text = readFile(options.script, error);
    if (!text) {
        err << "error: " << error << '\n';
        return kExitBadInput;
    }
    // The whole script is parsed before anything starts, so a mistake on its last line is reported
    // without opening the store or running a game.
    const ParseResult parsed = parseScript(*text);
    if (!parsed.ok()) {
        for (const auto& e : parsed.errors)
            err << options.script.string() << ":" << e.line << ": " << e.message << "\n    " << e.source << '\n';
        return kExitBadInput;
    }
    registerEverything(options);
    const StopSignals signals; // the caller ends by the signal once the game has saved (StopSignals::endByCaught)
    // Declared after `signals`, so it is destroyed first and the signal handling lasts through its
    // teardown.
    Run run(options, out, err);
    return run.play(parsed.commands);
}

int checkScenes(const Options& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path assets = assetsRoot(options);
    const std::filesystem::path folder = assets / "scenes";
    std::error_code ec;
    // Every entry named like a scene file counts, whatever it is: one that is
    // no regular file (a folder, a FIFO, a device) is a scene the game cannot
    // load, so it fails here rather than at play.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    if (ec) {
        err << "error: cannot list " << folder.string() << ": " << ec.message() << '\n';
        return kExitBadInput;
    }
    if (names.empty()) {
        err << "error: no scene files in " << folder.string() << '\n';
        return kExitBadInput;
    }
    // A directory listing has no fixed order; sorting keeps the report the same from run to run.
    std::sort(names.begin(), names.end());
    registerEverything(options);
    int bad = 0;
    for (const auto& name : names) {
        // Declared outside the session because the log sink writes here by reference, also while
        // the engine is being destroyed.
        std::vector<engine::LogLine> lines;
        std::string error;
        bool valid = false;
        const std::filesystem::path file = engine::sceneFilePath(assets, name);
        if (const char* kind = notAFile(file)) {
            error = engine::sceneFileLabel(file) + ": is " + kind + ", not a scene file";
        } else {
            // Resources resolve as in a game run (the game installs the image decoder).
            Session s;
            // Each scene gets an engine of its own, so resources or log lines of one scene do not
            // affect the check of the next.
            s.engine = std::make_unique<engine::Engine>();
            engine::Engine& e = *s.engine;
            e.log().addSink([&](const engine::LogLine& l) { lines.push_back(l); });
            engine::installSceneLoader(e, assets);
            if (options.game.installSystems) s.systems = options.game.installSystems(e);
            valid = engine::validateSceneFile(file, error, &e.resources());
            s.engine.reset(); // before the systems
        }
        if (valid) {
            out << "ok    " << name << '\n';
        } else {
            ++bad;
            out << "FAIL  " << name << ":\n";
            std::istringstream problems(error);
            for (std::string l; std::getline(problems, l);) out << "      " << l << '\n';
        }
        // Warnings and errors are shown for scenes that load as well, without changing their
        // result.
        for (const auto& l : lines)
            if (l.level != engine::LogLevel::Info) out << "      " << levelTag(l.level) << l.text << '\n';
    }
    // With 12 scenes and one bad this prints "11 of 12 scenes load"; a single bad scene is enough
    // for the failing exit code.
    out << names.size() - static_cast<std::size_t>(bad) << " of " << names.size() << " scenes load\n";
    return bad == 0 ? kExitPassed : kExitBadInput;
}

} // namespace runner
