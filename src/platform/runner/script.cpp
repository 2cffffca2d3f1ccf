/*
 * Turns the text of a runner script into commands, or into messages that say which line is wrong
 * and why. The text is cut at newlines, each line is split into words, the first word picks the
 * command, and a cursor then consumes the operands from left to right. Words are offsets into the
 * caller's text, which must therefore outlive the parsing of its line. One error string is shared
 * by the steps of a line, and the first message put there stays. The describing functions go the
 * other way and write targets and expectations back in script syntax.
 */
#include "platform/runner/script.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/runner/strings.h"

namespace runner {

namespace {

// JSON values deeper than this are refused before they reach the JSON parser
// (and every recursive walk over them).
constexpr int kMaxJsonDepth = 32;

// Plain ASCII comparisons, independent of the locale. Bytes of 0x80 and above do not match, so an
// accented UTF-8 letter ends an identifier.
bool identifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool identifierChar(char c) { return identifierStart(c) || (c >= '0' && c <= '9'); }

// The carriage return counts as blank, so a file with CRLF line ends reads the same as one with
// LF. The newline is absent because lines are already cut there.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Control bytes come out as \x and two hex digits, so a stray 0x1b prints as \x1b and the message
// stays on one line. UTF-8 bytes pass through unchanged.
std::string quoteForMessage(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        // Where char is signed, a byte such as 0xc3 would be negative, pass the test for control
        // bytes and index the hex table below its start.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A word of a line: a run of non-blank characters; blanks inside a quoted
// part belong to the word. Offsets into the line.
struct Word {
    // Half-open range that still includes the quotes and escapes; they are resolved only when the
    // word is read as a string or as JSON.
    std::size_t begin = 0, end = 0;
};

// One script line and its words. lex() must succeed once before the words are used, since it
// appends to the list the other methods index. Those methods do not check their indices, so
// callers compare with size() first.
class Line {
public:
    Line(std::string_view text, int number) : text_(text), number_(number) {}

    // Splits the line into words, dropping a trailing comment.
    bool lex(std::string& error) {
        std::size_t i = 0;
        const std::size_t n = text_.size();
        while (i < n) {
            while (i < n && isBlank(text_[i])) ++i;
            // Only an unquoted # starts a comment, and it needs no blank before it: `wait 2#x`
            // gives the words `wait` and `2`.
            if (i >= n || text_[i] == '#') break;
            Word w;
            w.begin = i;
            bool quoted = false;
            std::size_t quoteStart = 0;
            while (i < n) {
                const char c = text_[i];
                if (quoted) {
                    // Skipping the pair keeps an escaped quote from closing the string. A
                    // backslash that is the last character has no partner, so the quote stays open
                    // and is reported below.
                    if (c == '\\' && i + 1 < n) {
                        i += 2;
                        continue;
                    }
                    // A closing quote does not end the word. That keeps {"a":1} in one piece for
                    // the JSON reader, while string() refuses something like "a"b.
                    if (c == '"') quoted = false;
                    ++i;
                    continue;
                }
                if (isBlank(c) || c == '#') break;
                if (c == '"') {
                    quoted = true;
                    quoteStart = i;
                }
                ++i;
            }
            if (quoted) {
                // The column counts bytes from 1, and points at the opening quote because the end
                // of the line would not show which string was left open.
                error = "unterminated quoted string (the \" at column " + std::to_string(quoteStart + 1) +
                        " is never closed)";
                return false;
            }
            w.end = i;
            words_.push_back(w);
        }
        return true;
    }

    std::size_t size() const { return words_.size(); }
    std::string_view raw(std::size_t i) const { return text_.substr(words_[i].begin, words_[i].end - words_[i].begin); }
    // Words [from, to) as written, blanks between them included.
    std::string_view rawRange(std::size_t from, std::size_t to) const {
        // Needs from < to, as an empty range would index the wrong words. Because it cuts the
        // original text, a value written as [1, 2], which is two words, comes back with its blank
        // intact.
        return text_.substr(words_[from].begin, words_[to - 1].end - words_[from].begin);
    }
    // The comparison includes any quotes, so "absent" in quotes is an ordinary string and not the
    // keyword.
    bool isBare(std::size_t i, std::string_view keyword) const { return raw(i) == keyword; }

    // A string operand: a bare word as it is, or one quoted string.
    bool string(std::size_t i, std::string& out, std::string& error) const {
        const std::string_view w = raw(i);
        out.clear();
        // A bare word is taken literally, backslashes included. Escapes have a meaning only inside
        // quotes.
        if (w.empty() || w.front() != '"') {
            if (w.find('"') != std::string_view::npos) {
                error = "a quote inside the word " + quoteForMessage(w) + " (quote the whole word)";
                return false;
            }
            out = std::string(w);
            return true;
        }
        std::size_t k = 1;
        for (; k < w.size(); ++k) {
            const char c = w[k];
            if (c == '"') break;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (k + 1 >= w.size()) break;
            const char e = w[++k];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            default:
                // These four escapes are the same set that quoted() writes, so a string printed by
                // the runner can be read back. Extend both together.
                error = "unknown escape \\" + std::string(1, e) + " in a quoted string (use \\\", \\\\, \\n or \\t)";
                return false;
            }
        }
        if (k >= w.size()) {
            error = "unterminated quoted string";
            return false;
        }
        // Here k stands on the closing quote. For "a"b it is 2 and the word has 4 characters, so
        // the leftover b is reported.
        if (k + 1 != w.size()) {
            error = "unexpected text " + quoteForMessage(w.substr(k + 1)) + " after a closing quote";
            return false;
        }
        return true;
    }

    // A JSON value made of words [from, to).
    bool json(std::size_t from, std::size_t to, Json& out, std::string& error) const {
        const std::string_view raw = rawRange(from, to);
        // Must come before the parse, because the limit is there to bound the recursion that
        // follows.
        if (!jsonDepthOk(raw)) {
            error = "the value is nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
            return false;
        }
        try {
            out = Json::parse(raw.begin(), raw.end());
        } catch (const Json::exception& e) {
            std::string what = e.what();
            // The library starts its messages with a tag such as "[json.exception.parse_error.101]
            // ". The text after it is kept, as the tag means nothing to a script writer.
            if (const auto p = what.find("] "); what.starts_with("[json.exception") && p != std::string::npos)
                what = what.substr(p + 2);
            error = "bad JSON value " + quoteForMessage(raw) + ": " + what;
            // The likely mistake is a string without quotes, so `set A.b hello` gets a hint
            // showing "hello". The three JSON keywords are left out because they are valid as they
            // stand.
            if (identifierStart(raw.front()) && raw != "true" && raw != "false" && raw != "null")
                error += " (a string value is quoted: \"" + std::string(raw) + "\")";
            return false;
        }
        if (!finite(out)) {
            error = "the value " + quoteForMessage(raw) + " holds a number out of range";
            return false;
        }
        return true;
    }

    const std::string_view& text() const { return text_; }
    int number() const { return number_; }

private:
    // Counts brackets only: 32 open levels pass and the 33rd is refused. It does not check that
    // the kinds match or that they close, since the parser reports that. Brackets inside strings
    // are not counted.
    static bool jsonDepthOk(std::string_view s) {
        int depth = 0;
        bool inString = false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (inString) {
                // The escaped character is skipped so that \" does not end the string early, which
                // would make later brackets count wrongly.
                if (c == '\\') ++i;
                else if (c == '"') inString = false;
                continue;
            }
            if (c == '"') inString = true;
            else if (c == '[' || c == '{') {
                if (++depth > kMaxJsonDepth) return false;
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
        return true;
    }

    // Walks nested lists and object values too. The recursion is bounded because json() has
    // already refused deep values. Integers need no test.
    static bool finite(const Json& j) {
        if (j.is_number_float()) return std::isfinite(j.get<double>());
        if (j.is_array() || j.is_object()) {
            for (const auto& e : j)
                if (!finite(e)) return false;
        }
        return true;
    }

    std::string_view text_;
    int number_;
    std::vector<Word> words_;
};

// The whole word must be a number: for `1.5s` reading stops at the s and the word is refused.
// from_chars ignores the locale and takes no leading plus sign, but does accept inf and nan, hence
// the last test. `out` may have been changed even when the result is false.
bool parseNumber(std::string_view w, double& out) {
    if (w.empty()) return false;
    const char* end = w.data() + w.size();
    const auto r = std::from_chars(w.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// Strict in the same way: `1.0` stops at the dot and is refused, and a value beyond 64 bits is an
// error and does not wrap.
bool parseInteger(std::string_view w, std::int64_t& out) {
    if (w.empty()) return false;
    const char* end = w.data() + w.size();
    const auto r = std::from_chars(w.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}


// Returns the offset just past the identifier, or `from` itself when none starts there, so callers
// recognise a missing name by an unchanged offset.
std::size_t identifierEnd(std::string_view s, std::size_t from) {
    if (from >= s.size() || !identifierStart(s[from])) return from;
    std::size_t i = from + 1;
    while (i < s.size() && identifierChar(s[i])) ++i;
    return i;
}

// The words of one command, with cursor and error helpers.
class Parser {
public:
    // Covers the words [from, to) with a cursor of its own. Several parsers may run over one line,
    // each with its own range, and all report into the same error string. The line and the string
    // must outlive the parser.
    Parser(const Line& line, std::size_t from, std::size_t to, std::string& error)
        : line_(line), pos_(from), end_(to), error_(error) {}

    // Returns false so callers can write `return fail(...)`. A message already present is kept, as
    // the first one is nearest to the cause; the string must therefore be empty when a line
    // begins.
    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }
    bool atEnd() const { return pos_ >= end_; }
    std::size_t pos() const { return pos_; }
    std::size_t end() const { return end_; }
    // Valid only when atEnd() is false.
    std::string_view peekRaw() const { return line_.raw(pos_); }

    bool noMore(std::string_view after) {
        if (atEnd()) return true;
        return fail("unexpected " + quoteForMessage(line_.rawRange(pos_, end_)) + " after " + std::string(after));
    }

    // The cursor moves only after a good read, so on failure it still points at the offending
    // word.
    bool string(std::string_view what, std::string& out) {
        if (atEnd()) return fail("missing " + std::string(what));
        std::string err;
        if (!line_.string(pos_, out, err)) return fail(std::string(what) + ": " + err);
        ++pos_;
        return true;
    }

    bool seconds(std::string_view what, double& out) {
        if (atEnd()) return fail("missing " + std::string(what));
        const std::string_view w = peekRaw();
        if (!parseNumber(w, out) || out < 0)
            return fail(std::string(what) + " must be a number of seconds (0 or more), found " + quoteForMessage(w));
        if (out > kMaxSeconds)
            return fail(std::string(what) + " must be at most " + std::to_string(static_cast<int>(kMaxSeconds)) +
                        " seconds, found " + quoteForMessage(w));
        ++pos_;
        return true;
    }

    bool axis(std::string_view what, double lo, double hi, float& out) {
        if (atEnd()) return fail("missing " + std::string(what));
        const std::string_view w = peekRaw();
        double v = 0;
        if (!parseNumber(w, v)) return fail(std::string(what) + " must be a number, found " + quoteForMessage(w));
        // The range is tested in double before narrowing, so rounding to float cannot bring an
        // outside value in. NaN cannot reach this test because parseNumber refuses it.
        if (v < lo || v > hi) {
            return fail(std::string(what) + " must be between " + fmt(lo) + " and " + fmt(hi) + ", found " +
                        quoteForMessage(w));
        }
        out = static_cast<float>(v);
        ++pos_;
        return true;
    }

    bool int32(std::string_view what, Json& out) {
        if (atEnd()) return fail("missing " + std::string(what));
        const std::string_view w = peekRaw();
        std::int64_t v = 0;
        // Read as 64 bits and then compared, so 2147483648 is refused where a direct narrowing
        // could turn it negative.
        if (!parseInteger(w, v) || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            return fail(std::string(what) + " must be a 32-bit whole number, found " + quoteForMessage(w));
        out = static_cast<std::int32_t>(v);
        ++pos_;
        return true;
    }

    // The rest of the words as one JSON value.
    bool jsonRest(std::string_view what, Json& out) {
        // Takes everything up to the end of the range, which lets JSON contain blanks without
        // outer quotes. No operand can follow it, so callers need no noMore().
        if (atEnd()) return fail("missing " + std::string(what));
        std::string err;
        if (!line_.json(pos_, end_, out, err)) return fail(std::string(what) + ": " + err);
        pos_ = end_;
        return true;
    }

    // An optional method argument: a JSON number or string, or one bare word (a string).
    bool argument(Json& out, bool& has) {
        has = false;
        if (atEnd()) return true;
        std::string err;
        // JSON is tried first, so `5` is a number and `"a b"` a string, while `Level2` fails as
        // JSON and is then taken as a string. Words starting with a quote or bracket keep the JSON
        // error, since they were meant as JSON.
        if (!line_.json(pos_, end_, out, err)) {
            const std::string_view w = line_.rawRange(pos_, end_);
            if (end_ - pos_ == 1 && !w.empty() && w.front() != '"' && w.front() != '[' && w.front() != '{' &&
                w.find('"') == std::string_view::npos) {
                out = std::string(w);
            } else {
                return fail("argument: " + err);
            }
        }
        // Valid JSON of another type ends here: a bare `true` parses as a boolean and is refused,
        // and must be quoted to be passed as a string.
        if (!out.is_number() && !out.is_string())
            return fail("the argument must be a number or a string, found " + describe(out));
        has = true;
        pos_ = end_;
        return true;
    }

    // X: "/A/B" or Class.field[3]
    bool target(std::string_view what, Target& out, bool allowPath) {
        // Read as a string operand first, so a path with blanks in its object names can be quoted
        // as a whole.
        std::string s;
        if (!string(what, s)) return false;
        const std::string shown = quoteForMessage(s);
        if (!s.empty() && s.front() == '/') {
            if (!allowPath) return fail(std::string(what) + " must be Class.field, found the path " + shown);
            std::size_t start = 1;
            while (true) {
                const std::size_t slash = s.find('/', start);
                const std::size_t stop = slash == std::string::npos ? s.size() : slash;
                // An empty part covers three cases: "/" alone, a trailing slash as in "/A/", and a
                // double slash as in "/A//B".
                if (stop == start) return fail("bad path " + shown + ": an empty object name");
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
            out = {};
            out.kind = Target::Kind::Path;
            out.path = s;
            return true;
        }
        const std::size_t classEnd = identifierEnd(s, 0);
        // For `Player.items[3]` classEnd is 6 and fieldEnd 12. Without a dot fieldEnd equals
        // classEnd, and for `Player.` it is 7, which is classEnd + 1; the test below refuses both.
        const std::size_t fieldEnd =
            classEnd > 0 && classEnd < s.size() && s[classEnd] == '.' ? identifierEnd(s, classEnd + 1) : classEnd;
        if (classEnd == 0 || fieldEnd <= classEnd + 1) {
            return fail(std::string(what) + (allowPath ? " must be a path /A/B or Class.field" : " must be Class.field") +
                        ", found " + shown);
        }
        out = {};
        out.kind = Target::Kind::Field;
        out.className = s.substr(0, classEnd);
        out.field = s.substr(classEnd + 1, fieldEnd - classEnd - 1);
        std::size_t i = fieldEnd;
        // Each round takes one bracket pair, so `[3][0]` gives the indices 3 and 0. Anything else
        // after the field, such as a second dot, is refused.
        while (i < s.size()) {
            if (s[i] != '[') return fail("unexpected " + quoteForMessage(s.substr(i)) + " in " + shown);
            std::size_t close = s.find(']', i);
            if (close == std::string::npos) return fail("missing ] in " + shown);
            const std::string_view digits = std::string_view(s).substr(i + 1, close - i - 1);
            std::int64_t index = 0;
            // Nine digits at most keep the index within 999999999, which fits a 32-bit size_t. The
            // minus is tested separately because `-0` would otherwise pass as zero.
            if (digits.empty() || digits.size() > 9 || digits.front() == '-' || !parseInteger(digits, index))
                return fail("a list index must be a whole number 0 or more, found " + quoteForMessage(digits) + " in " +
                            shown);
            out.indices.push_back(static_cast<std::size_t>(index));
            i = close + 1;
        }
        return true;
    }

    // CONDITION: the part after `expect`.
    bool expectation(Expectation& e) {
        if (atEnd()) return fail("missing the condition (scene, active, inactive, shown, hidden, text, state, value, "
                                 "pref, log, no-log or timescale)");
        const std::string_view kind = peekRaw();
        ++pos_;
        // Clears the fields that the chosen condition does not set, so nothing from an earlier use
        // of the object remains.
        e = {};
        if (kind == "scene") {
            e.check = Check::Scene;
            return string("the scene name", e.text) && noMore("the scene name");
        }
        if (kind == "active" || kind == "inactive" || kind == "shown" || kind == "hidden") {
            e.check = kind == "active" ? Check::Active
                    : kind == "inactive" ? Check::Inactive
                    : kind == "shown" ? Check::Shown
                    : Check::Hidden;
            return target("the object", e.target, true) && noMore("the object");
        }
        if (kind == "text" || kind == "state") {
            e.check = kind == "text" ? Check::Text : Check::State;
            const std::string what = kind == "text" ? "the text" : "the state name";
            // The order of the calls is the order of the words. Each call moves the cursor for the
            // next, and && stops at the first failure.
            return target("the object", e.target, true) && string(what, e.text) &&
                   noMore(what + " (quote text that has blanks)");
        }
        if (kind == "value") {
            e.check = Check::Value;
            return target("the field", e.target, false) && jsonRest("the value", e.value);
        }
        if (kind == "pref") {
            e.check = Check::Pref;
            if (!string("the key", e.text)) return false;
            // `absent` is looked for before the number, and only unquoted. e.value is then left
            // unset, so readers must check e.absent first.
            if (!atEnd() && line_.isBare(pos_, "absent")) {
                e.absent = true;
                ++pos_;
            } else if (!int32("the saved value (or absent)", e.value)) {
                return false;
            }
            return noMore("the saved value");
        }
        if (kind == "log" || kind == "no-log") {
            e.check = kind == "log" ? Check::Log : Check::NoLog;
            return string("the log text", e.text) && noMore("the log text (quote text that has blanks)");
        }
        if (kind == "timescale") {
            e.check = Check::TimeScale;
            double v = 0;
            if (atEnd()) return fail("missing the time scale");
            if (!parseNumber(peekRaw(), v) || v < 0)
                return fail("the time scale must be a number (0 or more), found " + quoteForMessage(peekRaw()));
            ++pos_;
            // Stored as a floating-point value even when written as `1`, so it is described as
            // 1.0.
            e.value = v;
            return noMore("the time scale");
        }
        return fail("unknown condition " + quoteForMessage(kind) +
                    " (use scene, active, inactive, shown, hidden, text, state, value, pref, log, no-log or timescale)");
    }

private:
    // Gives the shortest text that reads back as the same number, so a limit shows as -1 and not
    // -1.000000. That form fits well within 32 characters, so the result code is not examined.
    static std::string fmt(double v) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    }

    const Line& line_;
    std::size_t pos_;
    // May lie before the end of the line: `until` uses this to hide its `within` part from the
    // condition.
    std::size_t end_;
    std::string& error_;
};

// Returns a view into the same characters, so the result lives only as long as the input.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (isBlank(s.front()) || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// Needs at least one word, which parseLine ensures. Most branches finish with noMore() or a call
// that takes the rest, so extra words are refused. On failure `c` may be partly filled and must be
// dropped.
bool parseCommand(const Line& line, Command& c, std::string& error) {
    const std::string_view op = line.raw(0);
    Parser p(line, 1, line.size(), error);
    if (op == "start") {
        c.op = Op::Start;
        // The name is optional; a plain `start` leaves c.name as it was.
        if (!p.atEnd() && !p.string("the scene name", c.name)) return false;
        return p.noMore("the scene name");
    }
    if (op == "prefs") {
        if (p.atEnd()) return p.fail("prefs needs clear or set KEY VALUE");
        if (line.isBare(1, "clear")) {
            c.op = Op::PrefsClear;
            // p still stands on the subcommand, so a second parser begins at word 2. That may
            // equal the line's size, which simply reads as being at the end.
            Parser rest(line, 2, line.size(), error);
            return rest.noMore("prefs clear");
        }
        if (line.isBare(1, "set")) {
            c.op = Op::PrefsSet;
            Parser rest(line, 2, line.size(), error);
            return rest.string("the key", c.name) && rest.int32("the value", c.value) && rest.noMore("the value");
        }
        return p.fail("prefs needs clear or set KEY VALUE, found " + quoteForMessage(line.raw(1)));
    }
    if (op == "wait") {
        c.op = Op::Wait;
        return p.seconds("the time", c.seconds) && p.noMore("the time");
    }
    if (op == "frames") {
        c.op = Op::Frames;
        if (p.atEnd()) return p.fail("missing the number of frames");
        if (!parseInteger(p.peekRaw(), c.frames) || c.frames < 0 || c.frames > kMaxFrames)
            return p.fail("the number of frames must be a whole number from 0 to " + std::to_string(kMaxFrames) +
                          ", found " + quoteForMessage(p.peekRaw()));
        Parser rest(line, 2, line.size(), error);
        return rest.noMore("the number of frames");
    }
    if (op == "until") {
        c.op = Op::Until;
        std::size_t condEnd = line.size();
        c.seconds = kDefaultUntilSeconds;
        // The time-out is taken from the tail first, because a `value` condition would swallow it
        // as JSON. In `until value A.b 3 within 5` there are 6 words, so condEnd becomes 4, the
        // limit reads word 5 and the condition sees words 1 to 3.
        if (line.size() >= 3 && line.isBare(line.size() - 2, "within")) {
            condEnd = line.size() - 2;
            Parser limit(line, condEnd + 1, line.size(), error);
            if (!limit.seconds("the time-out", c.seconds)) return false;
        } else if (line.size() >= 2 && line.isBare(line.size() - 1, "within")) {
            return p.fail("missing the time-out after within");
        }
        Parser cond(line, 1, condEnd, error);
        return cond.expectation(c.expect);
    }
    if (op == "click") {
        c.op = Op::Click;
        if (!p.string("the method name", c.name)) return false;
        // A quoted empty string is a valid operand for the lexer, so it has to be refused here.
        if (c.name.empty()) return p.fail("the method name is empty");
        return p.argument(c.value, c.hasArg);
    }
    if (op == "back") {
        c.op = Op::Back;
        return p.noMore("back");
    }
    if (op == "drive") {
        c.op = Op::Drive;
        // The three numbers are positional and all required. Throttle and steering run from -1 to
        // 1, the brake from 0 to 1.
        if (!p.axis("the throttle", -1, 1, c.throttle) || !p.axis("the steering", -1, 1, c.steer) ||
            !p.axis("the brake", 0, 1, c.brake))
            return false;
        if (p.atEnd()) return true;
        if (!line.isBare(p.pos(), "for"))
            return p.fail("unexpected " + quoteForMessage(p.peekRaw()) + " after the brake (use: for SECONDS)");
        Parser rest(line, p.pos() + 1, line.size(), error);
        // Marks that a time was given, since c.seconds alone could not tell `for 0` from no `for`
        // at all.
        c.hasSeconds = true;
        return rest.seconds("the driving time", c.seconds) && rest.noMore("the driving time");
    }
    if (op == "autopilot") {
        c.op = Op::Autopilot;
        c.seconds = kDefaultAutopilotSeconds;
        if (p.atEnd()) return true;
        if (!line.isBare(1, "within"))
            return p.fail("unexpected " + quoteForMessage(p.peekRaw()) + " after autopilot (use: within SECONDS)");
        Parser rest(line, 2, line.size(), error);
        return rest.seconds("the time-out", c.seconds) && rest.noMore("the time-out");
    }
    if (op == "set") {
        c.op = Op::Set;
        return p.target("the field", c.target, false) && p.jsonRest("the value", c.value);
    }
    if (op == "call") {
        c.op = Op::Call;
        if (!p.target("the method", c.target, false)) return false;
        // Methods share the Class.field syntax, and target() accepts brackets after the name, so
        // they are ruled out afterwards.
        if (!c.target.indices.empty()) return p.fail("a method takes no list index");
        return p.argument(c.value, c.hasArg);
    }
    if (op == "expect") {
        c.op = Op::Expect;
        return p.expectation(c.expect);
    }
    if (op == "screenshot") {
        c.op = Op::Screenshot;
        if (!p.string("the file name", c.name)) return false;
        if (c.name.empty()) return p.fail("the file name is empty");
        return p.noMore("the file name");
    }
    return p.fail("unknown command " + quoteForMessage(op) +
                  " (commands: start, prefs, wait, frames, until, click, back, drive, autopilot, set, call, expect, "
                  "screenshot)");
}

// A string in script syntax: always quoted, with the script's escapes.
std::string quoted(const std::string& s) {
    // The inverse of Line::string for a quoted word. Escaping the newline matters most, since a
    // raw one would split the string over two script lines.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A word in script syntax: bare when it reads back the same, else quoted.
std::string quoteIfNeeded(const std::string& s) {
    // An empty string needs quotes because it would otherwise vanish between the blanks.
    // Backslashes also force quotes, although a bare word keeps them literally.
    bool plain = !s.empty();
    for (char c : s)
        if (isBlank(c) || c == '#' || c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) plain = false;
    return plain ? s : quoted(s);
}

} // namespace

// Writes the form that Parser::target reads, such as Player.items[3]. Paths are quoted when an
// object name contains a blank.
std::string Target::text() const {
    switch (kind) {
    case Kind::None: return "(nothing)";
    case Kind::Path: return quoteIfNeeded(path);
    case Kind::Field: {
        std::string s = className + "." + field;
        for (std::size_t i : indices) s += cat("[", std::to_string(i), "]");
        return s;
    }
    }
    return {};
}

// Compact output on one line with UTF-8 left readable. The replace handler matters because a
// bare-word argument is stored without a UTF-8 check, and the default handler would throw on
// invalid bytes.
std::string describe(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Each result has the word order that expectation() reads, so a failed condition can be pasted
// back into a script. A new condition needs a case here and a branch there.
std::string describe(const Expectation& e) {
    switch (e.check) {
    case Check::Scene: return "scene " + quoteIfNeeded(e.text);
    case Check::Active: return "active " + e.target.text();
    case Check::Inactive: return "inactive " + e.target.text();
    case Check::Shown: return "shown " + e.target.text();
    case Check::Hidden: return "hidden " + e.target.text();
    case Check::Text: return "text " + e.target.text() + " " + quoted(e.text);
    case Check::State: return "state " + e.target.text() + " " + quoted(e.text);
    case Check::Value: return "value " + e.target.text() + " " + describe(e.value);
    case Check::Pref: return "pref " + quoteIfNeeded(e.text) + " " + (e.absent ? "absent" : describe(e.value));
    case Check::Log: return "log " + quoted(e.text);
    case Check::NoLog: return "no-log " + quoted(e.text);
    case Check::TimeScale: return "timescale " + describe(e.value);
    }
    return {};
}

// There are three outcomes: a command, no command with an empty error for a blank or comment line,
// and no command with a message. Clearing the error first is what keeps these apart, and it also
// lets fail() store its message.
std::optional<Command> parseLine(std::string_view text, int lineNumber, std::string& error) {
    error.clear();
    Line line(text, lineNumber);
    if (!line.lex(error)) return std::nullopt;
    if (line.size() == 0) return std::nullopt;
    Command c;
    c.line = lineNumber;
    c.source = std::string(trim(text));
    if (!parseCommand(line, c, error)) {
        // Without a message the caller would take the failed line for a blank one and skip it
        // silently.
        if (error.empty()) error = "cannot read this line";
        return std::nullopt;
    }
    return c;
}

// Reads on after a bad line so that one run reports several mistakes. Commands from the good lines
// are still returned, so the list is the whole script only when there are no errors.
ParseResult parseScript(std::string_view text) {
    ParseResult result;
    // Editors that save UTF-8 with a byte-order mark put it before the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) stop = text.size();
        // Blank and comment lines are counted as well, so the numbers match what an editor shows.
        ++number;
        std::string error;
        std::optional<Command> c = parseLine(text.substr(start, stop - start), number, error);
        if (c) {
            result.commands.push_back(std::move(*c));
        } else if (!error.empty() && result.errors.size() < kMaxErrors) {
            // Once kMaxErrors messages are held, later ones are dropped while the reading goes on.
            result.errors.push_back({number, std::move(error), std::string(trim(text.substr(start, stop - start)))});
        }
        if (stop == text.size()) break;
        start = stop + 1;
    }
    return result;
}

} // namespace runner
