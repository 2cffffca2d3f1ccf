/*
 * Plays short scenario scripts through the runner inside the test process and judges each run by
 * its exit code and the text it wrote to two string streams. The fixture gives each test its own
 * scratch folder; play() writes the script there, fills in the options, lets the test adjust them,
 * runs, and returns the results as a Played. In these tests code 0 means the script held, 1 that
 * an expectation did not hold, and 2 that the run was refused or broke off with an error. Plays in
 * one test share the folder, so a save file left by one is seen by the next that names it. The
 * last two tests call the scene checker and the argument parser directly.
 */
#include "platform/runner/runner.h"

#include "game/game.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

namespace fs = std::filesystem;

namespace {

// Writes "tick N" to the game's log in frame N's update.
class Ticker : public engine::Component {
    CONVOY_COMPONENT(Ticker)
public:
    // Borrowed from the engine and null until addTicker sets it. Update uses it unchecked, so it
    // must be set before the first frame.
    engine::Log* log = nullptr;
    // Incremented before it is written, so the first update logs "tick 1" and the tick number
    // equals the count of updates so far.
    int frame = 0;
    void Update() override { log->info("tick " + std::to_string(++frame)); }
};

} // namespace

CONVOY_REFLECT(Ticker) {}

namespace {

// Without the variable the working directory stands in for the source tree, so the tests must then
// be started from the folder that holds assets and tests/scenarios.
fs::path sourceDir() {
    const char* d = std::getenv("CONVOY_SOURCE_DIR");
    return d ? fs::path(d) : fs::current_path();
}

struct Played {
    int code = -1;
    std::string out, err;
};

// Plays `script` (written to a scratch folder, with a fresh store) against
// the runner's own fixture scenes.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture do not see each other's
        // scripts or save files.
        dir = fs::temp_directory_path() /
              ("convoy-runner-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed skips TearDown and leaves its folder behind. An old save file in
        // it would change what the pref expectations find.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The store is fresh for each test, not for each call: a second play with the same store name
    // opens what the first one saved. The script file is rewritten on each call.
    Played play(const std::string& script, const std::string& store = "prefs.sqlite3",
                const std::function<void(runner::Options&)>& tweak = {}) {
        const fs::path file = dir / "test.scn";
        // The stream is a temporary, destroyed at the end of this statement, so the script is
        // flushed and closed before the runner opens it.
        std::ofstream(file) << script;
        runner::Options o;
        o.headless = true;
        o.script = file;
        o.prefs = dir / store;
        o.assets = sourceDir() / "assets";
        o.game = {game::registerTypes, game::installSystems};
        // Runs after the defaults are set, so a tweak can replace any of them, even the script
        // path. An empty function tests false and is skipped.
        if (tweak) tweak(o);
        std::ostringstream out, err;
        Played p;
        p.code = runner::runScript(o, out, err);
        p.out = out.str();
        p.err = err.str();
        return p;
    }

    std::string bench() const { return "start " + (sourceDir() / "tests/scenarios/fixtures/RunnerBench.json").string() + "\n"; }

    fs::path dir;
};

TEST_F(RunnerTest, ReportsTheFirstExpectationThatDoesNotHold) {
    struct Case {
        std::string body; // after the start line
        int code;
        // An empty string is found in any text, so the rows that expect success check the exit
        // code alone.
        std::string err; // a part of the verdict
    };
    const std::vector<Case> table = {
        {"expect text /Canvas/Title \"Runner bench\"\n", 0, ""},
        {"expect text /Canvas/Title \"Runner bench\"\nexpect text /Canvas/Title \"Other\"\nexpect scene Nope\n", 1,
         "line 3: expect text /Canvas/Title \"Other\"\nexpected: text /Canvas/Title \"Other\"\n"
         "found: /Canvas/Title has \"Runner bench\"\n"},
        {"until state /Door \"Open\" within 0.5\n", 1,
         "expected: state /Door \"Open\" within 0.5 s\nfound: /Door has \"Closed\"\n"},
        // The visible, interactable, active button is the only one a player could press.
        {"click play Open\nexpect state /Door Open\nclick play Closed\nexpect state /Door Closed\n", 0, ""},
        {"click play\n", 1, "found: 2 of them:\n  /Canvas/Open: Animator.play(\"Open\")\n  /Canvas/Close: Animator.play(\"Closed\")\n"},
        {"click play Ajar\n", 1, "/Canvas/Open: Animator.play(\"Open\") (another argument)"},
        {"click Nothing\n", 1, "found: no button calls Nothing\n"},
        {"set Text.text \"Changed\"\nexpect text /Canvas/Title Changed\nexpect value Text.text \"Changed\"\n", 0, ""},
        {"set Text.text 5\n", 2, "error: cannot set Text.text (a string) to 5"},
        // Past 2^63 JSON keeps the number unsigned; it must not come out as -1.
        {"set Text.fontSize 18446744073709551615\n", 2,
         "error: cannot set Text.fontSize (a int) to 18446744073709551615 on /Canvas/Title: integer "
         "18446744073709551615 is out of range"},
        {"expect value Nobody.x 1\n", 2, "error: there is no component class Nobody"},
        {"call Animator.play Open\nexpect value Animator.state \"Open\"\n", 0, ""},
        {"expect log \"never written\"\n", 1, "expected: log \"never written\"\n"},
        {"autopilot\n", 1, "found: autopilot: not available in this scene"},
        {"start NoSuchScene\n", 2, "scene \"NoSuchScene\" does not exist"},
        {"screenshot shot.png\nexpect log \"screenshot shot.png\"\nexpect no-log \"screenshot\"\n", 0, ""},
        // Log expectations look back to the previous one, or to the last restart.
        {"screenshot a.png\nexpect log a.png\nexpect log a.png\n", 1, "line 4: expect log a.png\n"},
        {"screenshot a.png\nexpect log a.png\nscreenshot b.png\nexpect no-log b.png\n", 1,
         "found: the log line \"screenshot b.png"},
        {"screenshot a.png\n" + bench() + "expect no-log a.png\n", 0, ""},
    };
    // The rows share one save file, since the folder lasts for the whole test. A row that used
    // prefs commands would therefore have to clear them first.
    for (const Case& c : table) {
        SCOPED_TRACE(c.body);
        const Played p = play(bench() + c.body);
        EXPECT_EQ(p.code, c.code) << p.out << p.err;
        EXPECT_NE(p.err.find(c.err), std::string::npos) << p.err;
    }
}

TEST_F(RunnerTest, SceneThatDoesNotLoadIsABadRun) {
    const Played p = play("start " + (sourceDir() / "tests/scenarios/fixtures/BrokenReference.json").string() + "\n");
    // A broken scene counts as an error, 2, and not as a failed expectation, 1. The message has to
    // give both the scene and the path that could not be resolved.
    EXPECT_EQ(p.code, 2);
    EXPECT_NE(p.err.find("scene BrokenReference could not be loaded"), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("/Canvas/NoSuchObject"), std::string::npos) << p.err;
}

// The script is checked as a whole before any of it runs. Both faulty lines are reported, and the
// valid first line, which would have written to the store, has no effect.
TEST_F(RunnerTest, BadScriptRunsNothing) {
    const Played p = play("prefs set Cash 5\nclik Go\nwait x\n");
    EXPECT_EQ(p.code, 2);
    EXPECT_NE(p.err.find("test.scn:2: unknown command \"clik\""), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("test.scn:3: "), std::string::npos) << p.err;
    // The store would be created on opening, so a missing file shows that the run stopped before
    // that point.
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3")) << "the store was opened";
}

TEST_F(RunnerTest, EachGameStartedIsAnnouncedBeforeItsFirstFrame) {
    // Two starts, and a command before any start (which starts at --scene).
    std::vector<std::int64_t> framesAtStart;
    // Three games start here: one for "frames 2", which comes before any start command, and one
    // for each bench() line.
    const Played p = play("frames 2\n" + bench() + "frames 1\n" + bench(), "prefs.sqlite3", [&](runner::Options& o) {
        // The scene used by the leading "frames 2", as no start command has named one yet.
        o.scene = (sourceDir() / "tests/scenarios/fixtures/RunnerBench.json").string();
        o.started = [&](engine::Engine& e) { framesAtStart.push_back(e.time().frameCount); };
    });
    EXPECT_EQ(p.code, 0) << p.out << p.err;
    // Frames are run before the second and third start, so a zero there shows that the count
    // begins again with each game as well as that the hook comes before the first frame.
    EXPECT_EQ(framesAtStart, (std::vector<std::int64_t>{0, 0, 0}));
}

TEST_F(RunnerTest, StoreLivesAcrossRestartsAndIsSavedAtTheEnd) {
    // All three plays use the same save file. This one checks that Cash stays 7 through a restart
    // inside the run.
    const Played first = play("prefs clear\nprefs set Cash 7\n" + bench() + "expect pref Cash 7\n" + bench() +
                              "expect pref Cash 7\nexpect pref Truck2 absent\n");
    EXPECT_EQ(first.code, 0) << first.out << first.err;
    // Finding 7 here proves that the first run wrote it to disk. The clear must then be saved in
    // turn.
    const Played second = play("expect pref Cash 7\nprefs clear\nexpect pref Cash absent\n");
    EXPECT_EQ(second.code, 0) << second.out << second.err;
    const Played third = play("expect pref Cash 7\n");
    // Failure is the wanted result: after the clear Cash is gone, so expecting 7 gives code 1.
    // Code 0 would mean the old value is still on disk.
    EXPECT_EQ(third.code, 1) << "prefs clear was not saved";
}

// A screenshot never overwrites the script being played or the save file,
// however the path to them is spelled.
TEST_F(RunnerTest, AScreenshotOverTheScriptOrTheSaveFileIsRefused) {
    const struct {
        std::string target;
        const char* said;
    } cases[] = {
        {(dir / "." / "test.scn").string(), "that is the script being played"},
        {(dir / "script-link.scn").string(), "that is the script being played"},
        {(dir / "prefs.sqlite3").string(), "that is the save file"},
    };
    // A symbolic link can be made before its target exists. play() writes test.scn before the run,
    // so the link resolves by the time the screenshot is asked for.
    fs::create_symlink(dir / "test.scn", dir / "script-link.scn");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string script = "prefs set Cash 3\nwait 1\nscreenshot " + c.target + "\n";
        const Played p = play(script);
        EXPECT_EQ(p.code, 2) << p.out << p.err;
        EXPECT_NE(p.err.find(c.said), std::string::npos) << p.err;
        // Read back in full, because a refusal that came after the file had been opened for
        // writing would already have emptied the script.
        std::ifstream in(dir / "test.scn");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), script);
    }
}

// Something at the save file's path that is no file is left alone, and the
// run does not start.
TEST_F(RunnerTest, ASaveFileThatIsNoFileIsABadRun) {
    // Opening a FIFO for reading normally waits for a writer, so a runner that opened it before
    // looking at its kind could hang here.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    const Played p = play("prefs set Cash 3\n", "fifo");
    EXPECT_EQ(p.code, 2) << p.out << p.err;
    EXPECT_NE(p.err.find((dir / "fifo").string() + " is a FIFO, not a save file"), std::string::npos) << p.err;
    // It must still be a FIFO, not replaced by a newly created save file.
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

// Each run has its own store, so the second starts from the same empty state as the first.
TEST_F(RunnerTest, TimeAdvancesInFixedFramesAndRunsRepeatIdentically) {
    const std::string script = bench() + "wait 0.5\nframes 3\ndrive 1 0 0 for 0.25\nback\nexpect timescale 1\n";
    const Played a = play(script, "a.sqlite3");
    const Played b = play(script, "b.sqlite3");
    EXPECT_EQ(a.code, 0) << a.out << a.err;
    // At 60 frames a second, 0.5 s is 30 frames and 0.25 s is 15; back takes one.
    EXPECT_NE(a.out.find("over 49 frames"), std::string::npos) << a.out; // 30 + 3 + 15 + 1
    // The whole output is compared, so printing the store's path or the real time taken would
    // break this.
    EXPECT_EQ(a.out, b.out);
}

TEST_F(RunnerTest, UntilLogFindsEachLineAsItIsWritten) {
    // The ticker lives across scene loads, logging from the first frame on.
    auto addTicker = [](runner::Options& o) {
        // The hook comes before the game's first frame, so the log pointer is set in time for the
        // first Update. Each script below starts one game, so its ticks count from 1.
        o.started = [](engine::Engine& e) {
            engine::GameObject* g = e.createObject("Ticker");
            g->setSurviveSceneLoads(true);
            g->addComponent<Ticker>()->log = &e.log();
        };
    };
    // Frame 30 writes "tick 30"; the check before frame 31 sees it, so the
    // wait ends there, one frame and no more after the line.
    const Played found = play(bench() + "until log \"tick 30\" within 1\nexpect no-log \"tick 31\"\n"
                              "until log \"tick 32\" within 1\n", "prefs.sqlite3", addTicker);
    EXPECT_EQ(found.code, 0) << found.out << found.err;
    // The first wait takes 30 frames and the second only 2 more, as it goes on from where the
    // first ended.
    EXPECT_NE(found.out.find("over 32 frames"), std::string::npos) << found.out;

    const Played missing =
        play(bench() + "expect no-log tick\nuntil log \"tick 99\" within 0.5\n", "prefs.sqlite3", addTicker);
    EXPECT_EQ(missing.code, 1);
    // The no-log check holds because no frame has run yet. The wait of 0.5 s then runs 30 frames
    // with one tick line each, which gives the 30 in the message.
    EXPECT_NE(missing.err.find("found: 30 log lines since the previous log expectation, none with it"),
              std::string::npos)
        << missing.err;

    // `until no-log` holds at once unless a line is there already; it names that line.
    const Played hit = play(bench() + "frames 3\nuntil no-log \"tick 2\" within 1\n", "prefs.sqlite3", addTicker);
    // Three frames have already written ticks 1 to 3, so "tick 2" is there when the wait begins.
    EXPECT_EQ(hit.code, 1);
    EXPECT_NE(hit.err.find("found: the log line \"tick 2\""), std::string::npos) << hit.err;
}

TEST_F(RunnerTest, ScriptIsReadUpToItsBound) {
    // The path is captured by value because the returned function outlives this parameter. play()
    // still writes its own empty script, but the run reads the file given here.
    auto from = [](fs::path file) { return [file](runner::Options& o) { o.script = file; }; };
    // An endless source ends in an error, not in all the memory there is.
    const Played endless = play("", "prefs.sqlite3", from("/dev/zero"));
    // A device such as this reports no useful size, so the bound has to hold for the bytes
    // actually read.
    EXPECT_EQ(endless.code, 2);
    EXPECT_NE(endless.err.find("error: /dev/zero is larger than 8 MiB"), std::string::npos) << endless.err;

    // A file exactly at the bound is read; one byte more is not.
    const std::string line = "# " + std::string(1021, '.') + "\n"; // 1 KiB
    // Each line is 2 + 1021 + 1 = 1024 bytes, so 8 MiB takes 8192 of them. They are all comments,
    // which makes the script valid but without commands.
    std::string text;
    for (std::size_t i = 0; i < runner::kMaxScriptBytes / line.size(); ++i) text += line;
    // The division above drops any remainder. If the bound were not a multiple of 1024, the text
    // would fall short and the test would miss the edge.
    ASSERT_EQ(text.size(), runner::kMaxScriptBytes);
    std::ofstream(dir / "at.scn") << text;
    // The extra byte is a blank line, harmless as script text, so only the size can cause the
    // refusal.
    std::ofstream(dir / "past.scn") << text << '\n';
    EXPECT_EQ(play("", "prefs.sqlite3", from(dir / "at.scn")).code, 0);
    EXPECT_EQ(play("", "prefs.sqlite3", from(dir / "past.scn")).code, 2);

    // A byte-order mark before the first command is no part of it.
    const Played marked = play("\xEF\xBB\xBF" + bench() + "expect scene RunnerBench\n");
    // If the mark stayed attached to "start", the first command would be unknown and the code 2.
    EXPECT_EQ(marked.code, 0) << marked.out << marked.err;
}

TEST_F(RunnerTest, CheckScenesFailsForSceneNamesThatAreNoFiles) {
    const fs::path scenes = dir / "assets" / "scenes";
    // Creates the missing parent folders too, so it has to come before the other entries are
    // written.
    fs::create_directories(scenes / "Folder.json");
    std::ofstream(scenes / "Good.json") << "{\"objects\": []}";
    ASSERT_EQ(::mkfifo((scenes / "Pipe.json").c_str(), 0600), 0);
    // Links are followed when the kind is judged: this one is reported as a device, and the next,
    // whose target does not exist, as a link to nothing.
    fs::create_symlink("/dev/null", scenes / "Device.json");
    fs::create_symlink(scenes / "Gone.json.old", scenes / "Gone.json");
    runner::Options o;
    o.assets = dir / "assets";
    o.game = {game::registerTypes, game::installSystems};
    std::ostringstream out, err;
    // One scene that fails is enough for code 2, though the good one is still listed and counted.
    EXPECT_EQ(runner::checkScenes(o, out, err), 2);
    const std::string report = out.str();
    for (const char* line : {"FAIL  Device:\n      assets/scenes/Device.json: is a device, not a scene file\n",
                             "FAIL  Folder:\n      assets/scenes/Folder.json: is a folder, not a scene file\n",
                             "FAIL  Gone:\n      assets/scenes/Gone.json: is a link to nothing, not a scene file\n",
                             "ok    Good\n",
                             "FAIL  Pipe:\n      assets/scenes/Pipe.json: is a FIFO, not a scene file\n",
                             "1 of 5 scenes load\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

// Both ends of the range are accepted, and 0.00009 and 1.0001 lie just outside. "nan" needs its
// own row because every ordering comparison with NaN is false: a check that only rejects values
// below or above the range would let it through.
TEST(Options, FrameDurationIsHeldToItsRange) {
    struct Case {
        const char* dt;
        bool accepted;
    };
    const Case cases[] = {{"0.0001", true}, {"1", true}, {"0.016", true}, {"0.00009", false}, {"1e-300", false},
                          {"0", false},      {"-1", false}, {"1.0001", false}, {"nan", false}, {"inf", false}};
    for (const auto& c : cases) {
        runner::Options o;
        std::string error;
        EXPECT_EQ(runner::parseArguments({"--dt", c.dt}, o, error), c.accepted) << c.dt;
        if (!c.accepted) {
            // The argument is quoted as typed, not as a parsed number, so "1e-300" appears in the
            // message unchanged.
            EXPECT_EQ(error, std::string("--dt needs a frame duration in seconds, from 0.0001 to 1, not \"") + c.dt + "\"");
        }
    }
}

} // namespace
