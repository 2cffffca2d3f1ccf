#pragma once

// Scenario scripts: plain text, one command per line, `#` starts a comment
// (inside a quoted string it is text). Quoted strings take the escapes \",
// \\, \n and \t. Values of `set`, `expect value` and method arguments are JSON.
//
//   start [SCENE]                       prefs clear | prefs set KEY INT
//   wait SECONDS | frames N             until CONDITION [within SECONDS]
//   click METHOD [ARG]                  back
//   drive THROTTLE STEER BRAKE [for SECONDS]
//   autopilot [within SECONDS]          screenshot FILE
//   set Class.field VALUE               call Class.method [ARG]
//   expect CONDITION
//
// CONDITION (what follows `expect`):
//   scene NAME | active X | inactive X | shown X | hidden X | text X TEXT |
//   state X STATE | value Class.field VALUE | pref KEY INT | pref KEY absent |
//   log TEXT | no-log TEXT | timescale NUMBER
// X is a path "/A/B" or a field "Class.field", optionally indexed "Class.field[3]".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace runner {

using Json = nlohmann::json;

// What a command or an expectation looks at: a scene object by path, or a
// field of the first live component of a class. A reference field stands for
// the object it points to.
struct Target {
    enum class Kind { None, Path, Field };
    Kind kind = Kind::None;
    std::string path;                 // Path: "/A/B"
    std::string className;            // Field: "PlayUI"
    std::string field;                // Field: "Keypad" (the method's name for `call`)
    std::vector<std::size_t> indices; // Field: "[3]" steps into lists
    // The target as a script writes it.
    std::string text() const;
};

enum class Check { Scene, Active, Inactive, Shown, Hidden, Text, State, Value, Pref, Log, NoLog, TimeScale };

struct Expectation {
    Check check = Check::Scene;
    Target target;    // active, inactive, shown, hidden, text, state, value
    std::string text; // scene name, TEXT, STATE, pref key, log text
    Json value;       // value, pref (integer), timescale (number)
    bool absent = false; // `pref KEY absent`
};

enum class Op {
    Start, PrefsClear, PrefsSet, Wait, Frames, Until, Click, Back, Drive, Autopilot, Set, Call, Expect, Screenshot
};

struct Command {
    Op op = Op::Expect;
    int line = 0;
    std::string source; // the line as written (surrounding blanks trimmed)
    std::string name;   // start: scene (empty: the default); prefs set: key; click: method; screenshot: file
    Target target;      // set, call
    Json value;         // prefs set, set: the value; click, call: the argument (when hasArg)
    bool hasArg = false;
    double seconds = 0;      // wait; until, autopilot: time-out; drive: duration
    bool hasSeconds = false; // drive: `for SECONDS` given
    std::int64_t frames = 0;
    float throttle = 0, steer = 0, brake = 0;
    Expectation expect; // expect, until
};

struct ParseError {
    int line = 0;
    std::string message;
    std::string source; // the line as written
};

struct ParseResult {
    std::vector<Command> commands;
    std::vector<ParseError> errors; // every bad line, in order (at most kMaxErrors)
    bool ok() const { return errors.empty(); }
};

inline constexpr std::size_t kMaxErrors = 20;
inline constexpr double kDefaultUntilSeconds = 60;
inline constexpr double kDefaultAutopilotSeconds = 600;
inline constexpr double kMaxSeconds = 100000;
inline constexpr std::int64_t kMaxFrames = 10000000;

// One line. Returns no command for a blank or comment-only line; on a bad line
// returns no command and sets `error`.
std::optional<Command> parseLine(std::string_view line, int lineNumber, std::string& error);

ParseResult parseScript(std::string_view text);

// A condition as a script writes it, e.g. `text /Canvas/Title "Convoy"`.
std::string describe(const Expectation& e);
// JSON for messages: compact, never throws (bad UTF-8 is replaced).
std::string describe(const Json& j);

} // namespace runner
