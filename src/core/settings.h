#pragma once

#include <string>

namespace engine {
class Engine;
}

// The game's configuration values: a flat JSON object of strings in
// <assets>/settings.json, such as the web addresses the menus open.
namespace settings {

// Keys the game reads.
inline constexpr const char* kPrivacyPolicyUrl = "privacyPolicyUrl"; // the privacy-policy page
inline constexpr const char* kPublisherPageUrl = "publisherPageUrl"; // the publisher's page in the app store
inline constexpr const char* kStorePageUrl = "storePageUrl";         // this game's page in the app store

// The value under `key`. A missing file, a file that is not a JSON object,
// a missing key or a value that is not a string gives "" and a warning line
// naming what is wrong. The file is read on every call (it is small, and the
// callers are button presses), so an edited file takes effect at once.
std::string get(engine::Engine& engine, const std::string& key);

// Opens the web address kept under `key` in `engine`'s settings file. An
// empty or unsafe address is refused with a warning and nothing is opened.
void openConfiguredPage(engine::Engine& engine, const std::string& key);

} // namespace settings
