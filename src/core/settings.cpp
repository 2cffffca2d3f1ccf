/*
 * Looks up one string in the settings file, which is read and parsed afresh each time, and opens
 * web pages from such strings; failures in get go through fail, whose empty result
 * openConfiguredPage takes as nothing to open.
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

std::string fail(engine::Engine& e, const std::string& why) {
    e.log().warning("settings: " + why);
    return {};
}

} // namespace

std::string get(engine::Engine& e, const std::string& key) {
    const std::filesystem::path file = e.resources().root() / kFileName;

    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(e, "cannot read " + file.string() + "; \"" + key + "\" is empty");
    std::ostringstream text;
    text << in.rdbuf();

    // The last argument turns parse exceptions off, so broken JSON comes back as a discarded value
    // for the test below.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return fail(e, file.string() + " is not a JSON object; \"" + key + "\" is empty");
    auto it = doc.find(key);
    if (it == doc.end()) return fail(e, file.string() + " has no \"" + key + "\"");
    if (!it->is_string()) return fail(e, file.string() + ": \"" + key + "\" is not a string");
    return it->get<std::string>();
}

void openConfiguredPage(engine::Engine& e, const std::string& key) {
    const std::string url = get(e, key);
    // For a missing key, get has already logged a warning and this adds a second; a key set to ""
    // is warned about only here.
    if (url.empty()) {
        e.log().warning("no web address is configured under \"" + key + "\"; nothing opened");
        return;
    }
    // openUrl hands over only plain http(s) addresses, and warns about anything else.
    e.app().openUrl(url);
}

} // namespace settings
