/*
 * Looks up one string in the settings file, checking the engine, the file, the JSON, the key and
 * the value's type in that order, so that each failure gets its own warning.
 */
#include "core/settings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/resources.h"

namespace settings {

namespace {

constexpr const char* kFileName = "settings.json";

// Logs the reason and returns an empty string, so get can warn and leave in one statement.
std::string fail(const std::string& why) {
    engine::log().warning("settings: " + why);
    return {};
}

} // namespace

std::string get(const std::string& key) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return fail("no engine is running; \"" + key + "\" is empty");
    const std::filesystem::path file = e->resources().root() / kFileName;

    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot read " + file.string() + "; \"" + key + "\" is empty");
    std::ostringstream text;
    text << in.rdbuf();

    // The false turns exceptions off: malformed text gives a discarded value, which the next check
    // catches together with valid JSON such as [] or 5.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return fail(file.string() + " is not a JSON object; \"" + key + "\" is empty");
    auto it = doc.find(key);
    if (it == doc.end()) return fail(file.string() + " has no \"" + key + "\"");
    if (!it->is_string()) return fail(file.string() + ": \"" + key + "\" is not a string");
    return it->get<std::string>();
}

} // namespace settings
