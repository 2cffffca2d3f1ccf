/*
 * Checks the script parser line by line and on whole texts, without running anything. parseLine
 * has three results: a command, nothing with an error text for a bad line, and nothing with an
 * empty error for a blank or comment line. Tables of good and bad lines pin down the grammar,
 * including quoting, comments, time limits and JSON values. parseScript is then checked for line
 * numbers, line endings and carrying on after an error. The last test feeds described conditions
 * back into the parser to show that verdicts use the script's own syntax.
 */
#include "platform/runner/script.h"

#include <functional>

#include <gtest/gtest.h>

using namespace runner;

namespace {

// Parses a line that has to be accepted. It uses EXPECT because the ASSERT macros need a function
// returning void; value_or then keeps a failure from reading an empty optional, and the caller
// goes on with a default command.
Command parseGood(const std::string& line) {
    std::string error;
    std::optional<Command> c = parseLine(line, 7, error);
    EXPECT_TRUE(c.has_value()) << line << "\n  error: " << error;
    EXPECT_EQ(error, "") << line;
    return c.value_or(Command{});
}

struct Good {
    std::string line;
    // Looks just at the fields that matter for its line; the line number is checked for all of
    // them in the loop.
    std::function<void(const Command&)> check;
};

TEST(ScriptParser, ReadsEveryCommand) {
    const std::vector<Good> table = {
        {"start GamePlay", [](const Command& c) { EXPECT_EQ(c.op, Op::Start); EXPECT_EQ(c.name, "GamePlay"); }},
        {"start", [](const Command& c) { EXPECT_EQ(c.op, Op::Start); EXPECT_EQ(c.name, ""); }},
        {"prefs clear", [](const Command& c) { EXPECT_EQ(c.op, Op::PrefsClear); }},
        {"prefs set LevelSelected -3",
         [](const Command& c) {
             // A saved value may be negative, and it is stored as a JSON number and not as text.
             EXPECT_EQ(c.op, Op::PrefsSet);
             EXPECT_EQ(c.name, "LevelSelected");
             EXPECT_EQ(c.value, Json(-3));
         }},
        {"prefs set \"key with space\" 2147483647",
         [](const Command& c) { EXPECT_EQ(c.name, "key with space"); EXPECT_EQ(c.value, Json(2147483647)); }},
        {"wait 2.5", [](const Command& c) { EXPECT_EQ(c.op, Op::Wait); EXPECT_DOUBLE_EQ(c.seconds, 2.5); }},
        {"frames 0", [](const Command& c) { EXPECT_EQ(c.op, Op::Frames); EXPECT_EQ(c.frames, 0); }},
        {"until scene GamePlay",
         [](const Command& c) {
             EXPECT_EQ(c.op, Op::Until);
             // Without a within part the wait gets the default limit, so it cannot go on for ever.
             EXPECT_DOUBLE_EQ(c.seconds, kDefaultUntilSeconds);
             EXPECT_EQ(c.expect.check, Check::Scene);
             EXPECT_EQ(c.expect.text, "GamePlay");
         }},
        {"until value PlayUI.busActive true within 12",
         [](const Command& c) {
             // The trailing within and its number are taken off before the value is read, leaving
             // true as the JSON. In the row after this the same word stands inside quotes and
             // stays part of the log text.
             EXPECT_DOUBLE_EQ(c.seconds, 12);
             EXPECT_EQ(c.expect.check, Check::Value);
             EXPECT_EQ(c.expect.value, Json(true));
         }},
        {"until log \"Level within reach\" within 3",
         [](const Command& c) { EXPECT_EQ(c.expect.text, "Level within reach"); EXPECT_DOUBLE_EQ(c.seconds, 3); }},
        {"click onClickDriveButton",
         [](const Command& c) { EXPECT_EQ(c.op, Op::Click); EXPECT_EQ(c.name, "onClickDriveButton"); EXPECT_FALSE(c.hasArg); }},
        {"click SelectLevel 3", [](const Command& c) { EXPECT_TRUE(c.hasArg); EXPECT_EQ(c.value, Json(3)); }},
        {"click Press 0.5", [](const Command& c) { EXPECT_EQ(c.value, Json(0.5)); }},
        {"click Type \"4 3\"", [](const Command& c) { EXPECT_EQ(c.value, Json("4 3")); }},
        {"click Type Stage1", [](const Command& c) { EXPECT_EQ(c.value, Json("Stage1")); }},
        {"back", [](const Command& c) { EXPECT_EQ(c.op, Op::Back); }},
        {"drive 1 -0.5 0",
         [](const Command& c) {
             // The numbers come in the order throttle, steer, brake. With no for part hasSeconds
             // stays false, which tells open-ended driving from driving for a given time.
             EXPECT_EQ(c.op, Op::Drive);
             EXPECT_FLOAT_EQ(c.throttle, 1);
             EXPECT_FLOAT_EQ(c.steer, -0.5f);
             EXPECT_FALSE(c.hasSeconds);
         }},
        {"drive 0 0 1 for 2", [](const Command& c) { EXPECT_TRUE(c.hasSeconds); EXPECT_DOUBLE_EQ(c.seconds, 2); }},
        {"autopilot", [](const Command& c) { EXPECT_EQ(c.op, Op::Autopilot); EXPECT_DOUBLE_EQ(c.seconds, kDefaultAutopilotSeconds); }},
        {"autopilot within 90", [](const Command& c) { EXPECT_DOUBLE_EQ(c.seconds, 90); }},
        {"set PlayUI.codes [\"4321\", \"1 2\"]",
         [](const Command& c) {
             EXPECT_EQ(c.op, Op::Set);
             EXPECT_EQ(c.target.className, "PlayUI");
             EXPECT_EQ(c.target.field, "codes");
             // The value is the rest of the line, not a single word, so blanks between items and
             // inside the strings survive. In the next row a # inside quotes belongs to the value,
             // and the one after the closing quote starts a comment.
             EXPECT_EQ(c.value, Json::array({"4321", "1 2"}));
         }},
        {"set GameManager.name \"a # b\"  # a comment", [](const Command& c) { EXPECT_EQ(c.value, Json("a # b")); }},
        {"call PlayUI.SceneStarted",
         [](const Command& c) { EXPECT_EQ(c.op, Op::Call); EXPECT_EQ(c.target.field, "SceneStarted"); EXPECT_FALSE(c.hasArg); }},
        {"call Counter.add 5", [](const Command& c) { EXPECT_EQ(c.value, Json(5)); }},
        {"screenshot shots/menu.png", [](const Command& c) { EXPECT_EQ(c.op, Op::Screenshot); EXPECT_EQ(c.name, "shots/menu.png"); }},
        {"expect scene MainMenu", [](const Command& c) { EXPECT_EQ(c.op, Op::Expect); EXPECT_EQ(c.expect.text, "MainMenu"); }},
        {"expect active /Canvas/Play",
         [](const Command& c) {
             EXPECT_EQ(c.expect.check, Check::Active);
             // A leading slash is what makes a target a path; with quotes its names may contain
             // blanks.
             EXPECT_EQ(c.expect.target.kind, Target::Kind::Path);
             EXPECT_EQ(c.expect.target.path, "/Canvas/Play");
         }},
        {"expect inactive \"/Canvas/Play Button\"", [](const Command& c) { EXPECT_EQ(c.expect.target.path, "/Canvas/Play Button"); }},
        {"expect active PlayUI.Keypad",
         [](const Command& c) {
             // Without a slash the same condition takes Class.field, here a reference to the
             // object meant.
             EXPECT_EQ(c.expect.target.kind, Target::Kind::Field);
             EXPECT_EQ(c.expect.target.className, "PlayUI");
             EXPECT_EQ(c.expect.target.field, "Keypad");
         }},
        {"expect shown PlayUI.panels[2]",
         [](const Command& c) { EXPECT_EQ(c.expect.check, Check::Shown); EXPECT_EQ(c.expect.target.indices, std::vector<std::size_t>{2}); }},
        {"expect hidden /A", [](const Command& c) { EXPECT_EQ(c.expect.check, Check::Hidden); }},
        {"expect text PlayUI.TimeText \"01:30 \\\"left\\\" \\\\ # not a comment\"",
         [](const Command& c) { EXPECT_EQ(c.expect.text, "01:30 \"left\" \\ # not a comment"); }},
        {"expect text /A \"two\\nlines\"", [](const Command& c) { EXPECT_EQ(c.expect.text, "two\nlines"); }},
        {"expect text /A \"\"", [](const Command& c) { EXPECT_EQ(c.expect.text, ""); }},
        {"expect state /Cop \"Walk\"", [](const Command& c) { EXPECT_EQ(c.expect.check, Check::State); EXPECT_EQ(c.expect.text, "Walk"); }},
        {"expect value GameManager.curreny 2000", [](const Command& c) { EXPECT_EQ(c.expect.value, Json(2000)); }},
        {"expect value Level.codes[1][0] {\"a\": [1, 2.5]}",
         [](const Command& c) {
             // Indices are kept in the order written, outer list first. The JSON value may contain
             // blanks, as for set.
             EXPECT_EQ(c.expect.target.indices, (std::vector<std::size_t>{1, 0}));
             EXPECT_EQ(c.expect.value, Json::parse("{\"a\":[1,2.5]}"));
         }},
        {"expect pref Cash 3", [](const Command& c) { EXPECT_EQ(c.expect.check, Check::Pref); EXPECT_EQ(c.expect.value, Json(3)); }},
        {"expect pref Truck2 absent", [](const Command& c) { EXPECT_TRUE(c.expect.absent); }},
        {"expect log \"Scene started\"", [](const Command& c) { EXPECT_EQ(c.expect.check, Check::Log); }},
        {"expect no-log error", [](const Command& c) { EXPECT_EQ(c.expect.check, Check::NoLog); EXPECT_EQ(c.expect.text, "error"); }},
        {"expect timescale 0.2", [](const Command& c) { EXPECT_EQ(c.expect.check, Check::TimeScale); EXPECT_EQ(c.expect.value, Json(0.2)); }},
        {"\t  expect scene A\t# trailing", [](const Command& c) { EXPECT_EQ(c.source, "expect scene A\t# trailing"); }},
    };
    for (const Good& g : table) {
        // The checks run inside lambdas that do not mention the script line, so the trace adds it
        // to a failure.
        SCOPED_TRACE(g.line);
        const Command c = parseGood(g.line);
        // The number passed in is copied to the command, which is how a verdict can point at the
        // right line. 7 is simply unlike a default.
        EXPECT_EQ(c.line, 7);
        g.check(c);
    }
}

TEST(ScriptParser, SkipsBlankAndCommentLines) {
    // The lone carriage return is what remains of an empty line in a file with Windows line
    // endings.
    for (std::string line : {"", "   ", "# expect-exit: 1", "   # start Foo", "\r"}) {
        // Starts filled so that the test notices if parseLine does not clear it. An empty error is
        // the one sign that sets a skipped line apart from a bad one.
        std::string error = "x";
        EXPECT_FALSE(parseLine(line, 1, error).has_value()) << line;
        EXPECT_EQ(error, "") << line;
    }
}

struct Bad {
    std::string line;
    // Matched anywhere in the message, so the wording around it may change.
    std::string message; // a part of the error
};

TEST(ScriptParser, RefusesBadLinesSayingWhy) {
    // Several rows sit right at a limit or a likely slip: command names are case-sensitive,
    // 2147483648 is one more than a 32-bit integer holds, and 1e999 is too large for a double. The
    // 40 nested brackets are valid JSON but are refused for their depth, which bounds the parser's
    // recursion. Extra words are errors too, so a text with blanks that was left unquoted is not
    // silently cut short.
    const std::vector<Bad> table = {
        {"clik OnPlay", "unknown command \"clik\""},
        {"Start MainMenu", "unknown command \"Start\""},
        {"start A B", "unexpected \"B\" after the scene name"},
        {"prefs", "prefs needs clear or set"},
        {"prefs wipe", "found \"wipe\""},
        {"prefs set Cash", "missing the value"},
        {"prefs set Cash 1.5", "32-bit whole number"},
        {"prefs set Cash 2147483648", "32-bit whole number"},
        {"prefs clear now", "unexpected \"now\""},
        {"wait", "missing the time"},
        {"wait -1", "0 or more"},
        {"wait soon", "number of seconds"},
        {"wait nan", "number of seconds"},
        {"wait 1e9", "at most"},
        {"frames 1.5", "whole number"},
        {"frames 99999999999", "whole number"},
        {"until", "missing the condition"},
        {"until scene A within", "missing the time-out"},
        {"until scene A within x", "number of seconds"},
        {"until scenes A", "unknown condition \"scenes\""},
        {"click", "missing the method name"},
        {"click M true", "a number or a string"},
        {"click M 1 2", "argument"},
        {"drive 1 0", "missing the brake"},
        {"drive 2 0 0", "between -1 and 1"},
        {"drive 0 0 -1", "between 0 and 1"},
        {"drive 0 0 0 during 3", "use: for SECONDS"},
        {"drive 0 0 0 for", "missing the driving time"},
        {"autopilot 30", "within SECONDS"},
        {"set PlayUI.time", "missing the value"},
        {"set /A/B 3", "must be Class.field"},
        {"set PlayUI 3", "must be Class.field"},
        {"set PlayUI.time 3x", "bad JSON value"},
        {"set PlayUI.name hello", "a string value is quoted"},
        {"set PlayUI.x 1e999", "bad JSON"},
        {"set A.b " + std::string(40, '[') + std::string(40, ']'), "nested more than"},
        {"call PlayUI.go[1]", "no list index"},
        {"expect", "missing the condition"},
        {"expect scene", "missing the scene name"},
        {"expect active", "missing the object"},
        {"expect active Keypad", "path /A/B or Class.field"},
        {"expect active //A", "empty object name"},
        {"expect active /A/", "empty object name"},
        {"expect active .field", "path /A/B or Class.field"},
        {"expect active A.b[", "missing ]"},
        {"expect active A.b[x]", "whole number"},
        {"expect active A.b[-1]", "whole number"},
        {"expect active A.b.c", "unexpected \".c\""},
        {"expect text /A Hello World", "quote text that has blanks"},
        {"expect text /A \"open", "unterminated quoted string"},
        {"expect text /A \"bad \\q escape\"", "unknown escape \\q"},
        {"expect text /A \"x\"y", "after a closing quote"},
        {"expect text /A ab\"c\"", "a quote inside the word"},
        {"expect value A.b", "missing the value"},
        {"expect value /A 1", "must be Class.field"},
        {"expect pref Cash", "missing the saved value"},
        {"expect pref Cash lots", "32-bit whole number"},
        {"expect pref Cash 1 2", "unexpected \"2\""},
        {"expect log", "missing the log text"},
        {"expect timescale fast", "time scale must be a number"},
        {"screenshot", "missing the file name"},
        {"screenshot \"\"", "file name is empty"},
    };
    for (const Bad& b : table) {
        std::string error;
        // The line must yield no command at all, not a partly filled one alongside the error.
        EXPECT_FALSE(parseLine(b.line, 3, error).has_value()) << b.line;
        EXPECT_NE(error.find(b.message), std::string::npos) << b.line << "\n  error: " << error;
    }
}

TEST(ScriptParser, ScriptNumbersLinesAndReportsEveryBadOne) {
    // Mixes both kinds of line ending, a comment, a blank line and a last line without a newline.
    // Skipped lines still count, so the bad ones are 4 and 6.
    const std::string text = "# a scenario\r\n"
                             "start Demo\r\n"
                             "\n"
                             "clik Go\n"
                             "wait 1\n"
                             "expect text /A \"unclosed\n"
                             "expect scene Demo";
    const ParseResult r = parseScript(text);
    // Both list sizes are asserted and not just expected, because the lines after them index into
    // the lists.
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0].line, 4);
    EXPECT_EQ(r.errors[0].source, "clik Go");
    EXPECT_EQ(r.errors[1].line, 6);
    // A bad line does not stop the parse: the good lines around it are still returned, so a caller
    // has to look at the errors before it plays the commands.
    ASSERT_EQ(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[0].line, 2);
    // The carriage return at the end of the line is not part of the source.
    EXPECT_EQ(r.commands[0].source, "start Demo");
    EXPECT_EQ(r.commands[1].line, 5);
    // The last line is read although no newline ends it.
    EXPECT_EQ(r.commands[2].line, 7);
}

TEST(ScriptParser, ByteOrderMarkBeforeTheFirstLineIsSkipped) {
    const ParseResult r = parseScript("\xEF\xBB\xBFstart Demo\nexpect scene Demo\n");
    // The message is evaluated only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(r.ok()) << r.errors.front().message;
    ASSERT_EQ(r.commands.size(), 2u);
    EXPECT_EQ(r.commands[0].source, "start Demo");
    // Elsewhere it is no blank: a mark inside the text is still an error.
    EXPECT_FALSE(parseScript("start Demo\n\xEF\xBB\xBF" "expect scene Demo\n").ok());
}

TEST(ScriptParser, DescribesConditionsTheWayTheyAreWritten) {
    std::string error;
    for (std::string cond : {"scene MainMenu", "active /Canvas/Play", "hidden PlayUI.panels[2]",
                             "text \"/A B\" \"say \\\"hi\\\"\"", "value A.b [1,\"x\"]", "pref Cash absent",
                             "pref \"two words\" 4", "no-log \"boom\"", "timescale 0.2"}) {
        auto c = parseLine("expect " + cond, 1, error);
        // Asserted because the result is dereferenced right after.
        ASSERT_TRUE(c) << cond << ": " << error;
        const std::string shown = describe(c->expect);
        auto again = parseLine("expect " + shown, 1, error);
        ASSERT_TRUE(again) << shown << ": " << error;
        // Compares the two descriptions and not the description with the input, since the same
        // condition can be written with or without quotes. What has to hold is that a description
        // parses and describes itself again unchanged, so a condition copied from a verdict works
        // in a script.
        EXPECT_EQ(describe(again->expect), shown);
    }
}

} // namespace
