#include "platform/runner/runner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace fs = std::filesystem;

namespace {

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
        dir = fs::temp_directory_path() /
              ("convoy-runner-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Played play(const std::string& script, const std::string& store = "prefs.sqlite3",
                const std::function<void(runner::Options&)>& tweak = {}) {
        const fs::path file = dir / "test.scn";
        std::ofstream(file) << script;
        runner::Options o;
        o.headless = true;
        o.script = file;
        o.prefs = dir / store;
        o.assets = sourceDir() / "assets";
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
    for (const Case& c : table) {
        SCOPED_TRACE(c.body);
        const Played p = play(bench() + c.body);
        EXPECT_EQ(p.code, c.code) << p.out << p.err;
        EXPECT_NE(p.err.find(c.err), std::string::npos) << p.err;
    }
}

TEST_F(RunnerTest, SceneThatDoesNotLoadIsABadRun) {
    const Played p = play("start " + (sourceDir() / "tests/scenarios/fixtures/BrokenReference.json").string() + "\n");
    EXPECT_EQ(p.code, 2);
    EXPECT_NE(p.err.find("scene BrokenReference could not be loaded"), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("/Canvas/NoSuchObject"), std::string::npos) << p.err;
}

TEST_F(RunnerTest, BadScriptRunsNothing) {
    const Played p = play("prefs set Cash 5\nclik Go\nwait x\n");
    EXPECT_EQ(p.code, 2);
    EXPECT_NE(p.err.find("test.scn:2: unknown command \"clik\""), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("test.scn:3: "), std::string::npos) << p.err;
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3")) << "the store was opened";
}

TEST_F(RunnerTest, EachGameStartedIsAnnouncedBeforeItsFirstFrame) {
    // Two starts, and a command before any start (which starts at --scene).
    std::vector<std::int64_t> framesAtStart;
    const Played p = play("frames 2\n" + bench() + "frames 1\n" + bench(), "prefs.sqlite3", [&](runner::Options& o) {
        o.scene = (sourceDir() / "tests/scenarios/fixtures/RunnerBench.json").string();
        o.started = [&](engine::Engine& e) { framesAtStart.push_back(e.time().frameCount); };
    });
    EXPECT_EQ(p.code, 0) << p.out << p.err;
    EXPECT_EQ(framesAtStart, (std::vector<std::int64_t>{0, 0, 0}));
}

TEST_F(RunnerTest, StoreLivesAcrossRestartsAndIsSavedAtTheEnd) {
    const Played first = play("prefs clear\nprefs set Cash 7\n" + bench() + "expect pref Cash 7\n" + bench() +
                              "expect pref Cash 7\nexpect pref Truck2 absent\n");
    EXPECT_EQ(first.code, 0) << first.out << first.err;
    const Played second = play("expect pref Cash 7\nprefs clear\nexpect pref Cash absent\n");
    EXPECT_EQ(second.code, 0) << second.out << second.err;
    const Played third = play("expect pref Cash 7\n");
    EXPECT_EQ(third.code, 1) << "prefs clear was not saved";
}

TEST_F(RunnerTest, TimeAdvancesInFixedFramesAndRunsRepeatIdentically) {
    const std::string script = bench() + "wait 0.5\nframes 3\ndrive 1 0 0 for 0.25\nback\nexpect timescale 1\n";
    const Played a = play(script, "a.sqlite3");
    const Played b = play(script, "b.sqlite3");
    EXPECT_EQ(a.code, 0) << a.out << a.err;
    EXPECT_NE(a.out.find("over 49 frames"), std::string::npos) << a.out; // 30 + 3 + 15 + 1
    EXPECT_EQ(a.out, b.out);
}

} // namespace
