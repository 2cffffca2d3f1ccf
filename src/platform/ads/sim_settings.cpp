/*
 * Turns text into SimulationSettings fields. A file is read and handed on as JSON, each JSON entry
 * becomes a key and a text value, and these, like key=value arguments, end in applyAdSetting,
 * which picks the parser for the key. A parser writes its field only once the value has passed, so
 * a refused value leaves the old one in place. Failures return false and put a message in the
 * optional error string.
 */
#include "platform/ads/sim_settings.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace ads {
namespace {

constexpr double kMaxSeconds = 3600.0;
constexpr std::size_t kMaxText = 200;
// 1u << 20 is 1,048,576 bytes, the 1 MiB named in the loader's message; change both together.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

// Quotes caller text for a message, keeping control characters and very long
// values out of the log.
std::string quote(std::string_view s) {
    constexpr std::size_t kMax = 64;
    std::string out = "'";
    for (std::size_t i = 0; i < s.size() && i < kMax; ++i) {
        // Compared as unsigned because plain char may be signed, and UTF-8 bytes from 0x80 up
        // would then count as below 0x20 and turn into '?'.
        const auto c = static_cast<unsigned char>(s[i]);
        out += (c >= 0x20 && c != 0x7f) ? static_cast<char>(c) : '?';
    }
    // A 70-character value shows its first 64 characters and then the dots.
    if (s.size() > kMax) out += "...";
    return out + "'";
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The back also loses line ends, so a value from a CRLF line comes out whole; the front loses
    // only spaces and tabs.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Returns false so that a caller can report and leave in one statement; a null error drops the
// message.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool parseFill(std::string_view key, std::string_view v, bool& out, std::string* error) {
    // "true" and "false" are accepted as well because JSON booleans arrive here as those words.
    if (v == "fill" || v == "true") {
        out = true;
        return true;
    }
    if (v == "fail" || v == "false") {
        out = false;
        return true;
    }
    return fail(error, "ad setting '" + std::string(key) + "' must be fill or fail, not " + quote(v));
}

bool parseBool(std::string_view key, std::string_view v, bool& out, std::string* error) {
    if (v == "true" || v == "1" || v == "yes" || v == "on") {
        out = true;
        return true;
    }
    if (v == "false" || v == "0" || v == "no" || v == "off") {
        out = false;
        return true;
    }
    return fail(error, "ad setting '" + std::string(key) + "' must be true or false, not " + quote(v));
}

bool parseNumber(std::string_view key, std::string_view v, double max, double& out, std::string* error) {
    double value = 0;
    // from_chars ignores the locale, so the decimal mark is a point everywhere. It stops at the
    // first character it cannot use, hence the check on end: "5s" parses as 5 but is refused. It
    // also accepts "nan" and "inf", and NaN would slip past both range comparisons, so isfinite is
    // needed.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(value) || value < 0 ||
        value > max) {
        std::ostringstream range;
        range << "ad setting '" << key << "' must be a number from 0 to " << max << ", not " << quote(v);
        return fail(error, range.str());
    }
    out = value;
    return true;
}

bool parseText(std::string_view key, std::string_view v, std::string& out, std::string* error) {
    // Counts bytes, not letters: 200 pass and 201 are refused.
    if (v.size() > kMaxText)
        return fail(error, "ad setting '" + std::string(key) + "' is longer than " + std::to_string(kMaxText));
    for (char c : v) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return fail(error, "ad setting '" + std::string(key) + "' holds a control character");
    }
    out = std::string(v);
    return true;
}

bool parseViewer(std::string_view v, ViewerAction& out, std::string* error) {
    // Matching against toString keeps the spelling in one place, but a new action must also be
    // added to this list and to the message below.
    for (ViewerAction a : {ViewerAction::Finish, ViewerAction::Skip, ViewerAction::Close, ViewerAction::Manual}) {
        if (v == toString(a)) {
            out = a;
            return true;
        }
    }
    return fail(error, "ad setting 'viewer' must be finish, skip, close or manual, not " + quote(v));
}

void appendError(std::string& all, const std::string& one) {
    if (!all.empty()) all += "; ";
    all += one;
}

} // namespace

// Works on its own copy and replaces just these three fields; the caller's other settings come
// back unchanged.
SimulationSettings withPublisherCaps(SimulationSettings s) {
    s.interstitialStartDelay = 60;
    s.interstitialInterval = 180;
    s.interstitialWhileUnfocused = false;
    return s;
}

const char* toString(ViewerAction action) {
    switch (action) {
    case ViewerAction::Finish: return "finish";
    case ViewerAction::Skip: return "skip";
    case ViewerAction::Close: return "close";
    case ViewerAction::Manual: return "manual";
    }
    return "finish";
}

bool applyAdSetting(SimulationSettings& s, std::string_view key, std::string_view value, std::string* error) {
    // Trimmed here so that arguments and JSON strings are treated alike. The key is compared
    // exactly as given, capitals included.
    value = trim(value);
    if (key == "banner") return parseFill(key, value, s.bannerFills, error);
    if (key == "interstitial") return parseFill(key, value, s.interstitialFills, error);
    if (key == "rewarded") return parseFill(key, value, s.rewardedFills, error);
    if (key == "loadLatency") return parseNumber(key, value, kMaxSeconds, s.loadLatency, error);
    if (key == "viewer") return parseViewer(value, s.viewer, error);
    if (key == "viewSeconds") return parseNumber(key, value, kMaxSeconds, s.viewSeconds, error);
    if (key == "videoReady") return parseBool(key, value, s.videoReady, error);
    if (key == "failMessage") return parseText(key, value, s.failMessage, error);
    if (key == "rewardType") return parseText(key, value, s.rewardType, error);
    if (key == "rewardAmount") return parseNumber(key, value, 1e9, s.rewardAmount, error);
    if (key == "interstitialStartDelay") return parseNumber(key, value, kMaxSeconds, s.interstitialStartDelay, error);
    if (key == "interstitialInterval") return parseNumber(key, value, kMaxSeconds, s.interstitialInterval, error);
    if (key == "interstitialWhileUnfocused") return parseBool(key, value, s.interstitialWhileUnfocused, error);
    // The list of known keys is written out by hand, so a key added above must be added here too.
    return fail(error, "unknown ad setting " + quote(key) +
                           " (known: banner, interstitial, rewarded, loadLatency, viewer, viewSeconds, "
                           "videoReady, failMessage, rewardType, rewardAmount, interstitialStartDelay, "
                           "interstitialInterval, interstitialWhileUnfocused)");
}

bool applyAdSettingArgument(SimulationSettings& s, std::string_view keyValue, std::string* error) {
    const std::size_t eq = keyValue.find('=');
    if (eq == std::string_view::npos)
        return fail(error, "ad setting " + quote(keyValue) + " is not of the form key=value");
    // Splits at the first '=' only, so "failMessage=a=b" sets the message to "a=b".
    return applyAdSetting(s, trim(keyValue.substr(0, eq)), keyValue.substr(eq + 1), error);
}

bool applyAdSettingsJson(SimulationSettings& s, std::string_view json, std::string* error) {
    // With exceptions off, bad syntax gives a discarded value, which the next line tests, instead
    // of a throw.
    const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return fail(error, "ad settings are not valid JSON");
    if (!doc.is_object()) return fail(error, "ad settings must be a JSON object");
    std::string errors;
    for (const auto& [key, value] : doc.items()) {
        std::string text;
        if (value.is_string()) {
            text = value.get<std::string>();
        } else if (value.is_boolean() || value.is_number()) {
            // dump() gives the text form, true as "true" and 2.5 as "2.5", so the same parsers
            // serve both typed and quoted values.
            text = value.dump();
        } else {
            // Null, arrays and nested objects are refused one by one, and the loop goes on to the
            // remaining entries.
            appendError(errors, "ad setting " + quote(key) + " must be a string, number or true/false");
            continue;
        }
        std::string one;
        // Entries take effect as they are met and are not rolled back: {"viewSeconds": 5,
        // "viewer": "x"} sets viewSeconds to 5, yet the call returns false with the viewer
        // message.
        if (!applyAdSetting(s, key, text, &one)) appendError(errors, one);
    }
    if (errors.empty()) return true;
    return fail(error, errors);
}

bool loadAdSettingsFile(SimulationSettings& s, const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    // The error_code overloads report a missing or unreadable path through the return value
    // instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        return fail(error, "ad settings file " + quote(path.string()) + " is not a readable file");
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The size is checked before reading, so an oversized file is never pulled into memory.
    if (ec || size > kMaxFileBytes)
        return fail(error, "ad settings file " + quote(path.string()) + " is larger than 1 MiB or unreadable");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "ad settings file " + quote(path.string()) + " could not be opened");
    std::ostringstream text;
    text << in.rdbuf();
    std::string inner;
    if (applyAdSettingsJson(s, text.str(), &inner)) return true;
    // Prefixes the file's name without its folders, so the joined messages show where they came
    // from.
    return fail(error, path.filename().string() + ": " + inner);
}

} // namespace ads
