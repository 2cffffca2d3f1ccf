/*
 * Turns the command line into an Options value. parseArguments walks the arguments once from left
 * to right, checks each value with the strict number parsers and stops at the first error. A
 * repeated option overwrites the earlier one. Options are checked singly; whether they fit
 * together is not decided here.
 */
#include <charconv>
#include <cmath>

#include "platform/runner/runner.h"

namespace runner {

namespace {

// from_chars ignores the locale and accepts no leading space or plus sign. Comparing r.ptr with
// the end refuses trailing text such as "0.5s", and isfinite refuses "inf" and "nan", which
// from_chars parses.
bool toDouble(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, out);
    return !s.empty() && r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// Same strictness for whole numbers. A value too large for T fails and leaves out alone, but "12x"
// fails after out has become 12, so use out only on true.
template <class T>
bool toInteger(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, out);
    return !s.empty() && r.ec == std::errc() && r.ptr == end;
}

} // namespace

// Apart from the seed, limits and defaults are written out as plain text here, so a change to
// kMinFrameSeconds or kMaxFrameSeconds must be repeated in this text.
std::string usage(const std::string& program) {
    return "usage: " + program + " [options]\n"
           "\n"
           "Plays Convoy in a window, or headless with a scenario script.\n"
           "\n"
           "  --headless          run without a window (needs --script)\n"
           "  --script FILE       play the scenario script FILE; exit 0 when every expectation\n"
           "                      holds, 1 at the first that does not, 2 for a bad script or scene\n"
           "  --prefs FILE        the save store file (default: $CONVOY_PREFS, else\n"
           "                      $XDG_DATA_HOME/convoy/prefs.sqlite3)\n"
           "  --scene NAME        the scene the game starts at (default: MainMenu)\n"
           "  --assets DIR        the assets folder (default: $CONVOY_ASSETS, else the build's own)\n"
           "  --dt SECONDS        the duration of one frame, 0.0001 to 1 (default: 1/60)\n"
           "  --seed N            seed of the game's random numbers (default: " + std::to_string(kDefaultSeed) + ")\n"
           "  --fullscreen        fill the screen (window only)\n"
           "  --size WxH          window size in pixels (default: 1280x720)\n"
           "  --check-scenes      load every scene file under <assets>/scenes and report each;\n"
           "                      exit 0 when all load, 2 otherwise\n"
           "  --help              show this text\n";
}

// On false, error holds the message and out keeps whatever the earlier arguments set.
bool parseArguments(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // "--name=value" reads like "--name value".
        std::string name = a;
        // Distinguishes no value from an empty one: "--script=" carries an empty string and meets
        // the checks for empty values below. The split is at the first '=', so "--prefs=a=b" gives
        // the value "a=b".
        std::optional<std::string> inlineValue;
        if (a.starts_with("--")) {
            if (const auto eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                inlineValue = a.substr(eq + 1);
            }
        }
        // Takes the inline value, else the next argument, even one that starts with dashes.
        // Advancing i here keeps the loop from reading that argument again as an option.
        auto value = [&](std::string& v) {
            if (inlineValue) {
                v = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        // Refuses "--headless=1" and the like, so a switch can't appear to accept "=0" as off.
        auto flag = [&] {
            if (!inlineValue) return true;
            error = name + " takes no value";
            return false;
        };
        std::string v;
        if (name == "--help" || name == "-h") {
            if (!flag()) return false;
            out.help = true;
        } else if (name == "--headless") {
            if (!flag()) return false;
            out.headless = true;
        } else if (name == "--fullscreen") {
            if (!flag()) return false;
            out.fullscreen = true;
        } else if (name == "--check-scenes") {
            if (!flag()) return false;
            out.checkScenes = true;
        } else if (name == "--script") {
            if (!value(v)) return false;
            // The comma expression sets the message and then returns false.
            if (v.empty()) return error = "--script needs a file name", false;
            out.script = v;
        } else if (name == "--prefs") {
            if (!value(v)) return false;
            if (v.empty()) return error = "--prefs needs a file name", false;
            out.prefs = v;
        } else if (name == "--assets") {
            if (!value(v)) return false;
            if (v.empty()) return error = "--assets needs a folder", false;
            out.assets = v;
        } else if (name == "--scene") {
            if (!value(v)) return false;
            if (v.empty()) return error = "--scene needs a scene name", false;
            out.scene = v;
        } else if (name == "--dt") {
            if (!value(v)) return false;
            // Held in a local, so a refused duration never reaches out.dt.
            double dt = 0;
            if (!toDouble(v, dt) || dt < kMinFrameSeconds || dt > kMaxFrameSeconds)
                return error = "--dt needs a frame duration in seconds, from 0.0001 to 1, not \"" + v + "\"", false;
            out.dt = dt;
        } else if (name == "--seed") {
            if (!value(v)) return false;
            // Parsed directly into the option, so the type of out.seed sets the largest seed
            // accepted.
            if (!toInteger(v, out.seed)) return error = "--seed needs a whole number 0 or more, not \"" + v + "\"", false;
        } else if (name == "--size") {
            if (!value(v)) return false;
            const auto x = v.find('x');
            int w = 0, h = 0;
            // The missing 'x' is tested first because the substr calls rely on its position.
            // "1280x720" splits at 4 into "1280" and "720"; "x720" fails on the empty width, and
            // "1280x720x2" on the text after 720.
            if (x == std::string::npos || !toInteger(std::string_view(v).substr(0, x), w) ||
                !toInteger(std::string_view(v).substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384)
                return error = "--size needs WIDTHxHEIGHT in pixels (64 to 16384), not \"" + v + "\"", false;
            out.width = w;
            out.height = h;
        } else {
            // Quotes the whole argument, including any "=value" part. Stray words without dashes
            // end up here too.
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}

} // namespace runner
