/*
 * Opens web addresses for the player, keeps the list of player notices and supplies the device
 * identifier. An address is checked before it reaches the opener, and one that does not open ends
 * up as a notice. The identifier is settled on the first request and then stays in memory, so the
 * file path must be set before that request.
 */
#include "platform/engine/app_services.h"

#include <fstream>
#include <random>

#include "platform/engine/log.h"

namespace engine {

bool isSafeWebAddress(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://")) rest = url.substr(8);
    else if (url.starts_with("http://")) rest = url.substr(7);
    else return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == ':') return false;
    for (unsigned char ch : url)
        if (ch <= 0x20 || ch == 0x7f) return false;
    return true;
}

bool AppServices::openUrl(std::string_view url) {
    if (!isSafeWebAddress(url)) {
        log().warning("Refusing to open \"" + std::string(url) + "\": only http and https addresses are opened");
        return false;
    }
    opened_.emplace_back(url);
    log().info("Open URL: " + std::string(url));
    if (!opener_ || !opener_({std::string(url)})) urlNotOpened(url);
    return true;
}

void AppServices::urlNotOpened(std::string_view url) {
    showNotice(kLinkNotice, "No web browser could be opened. The page is at " + std::string(url));
}

void AppServices::showNotice(std::string key, std::string text, bool lasting) {
    log().info("Notice: " + text);
    // A repeated key keeps its place in the list, but its new serial marks it as shown again.
    for (auto& n : notices_)
        if (n.key == key) {
            n.text = std::move(text);
            n.lasting = lasting;
            n.serial = ++noticeSerial_;
            return;
        }
    notices_.push_back({std::move(key), std::move(text), lasting, ++noticeSerial_});
}

void AppServices::clearNotice(std::string_view key) {
    std::erase_if(notices_, [&](const Notice& n) { return n.key == key; });
}

static std::string randomHex(std::size_t n) {
    std::random_device rd;
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(digits[rd() % 16]);
    return s;
}

const std::string& AppServices::deviceUniqueIdentifier() {
    if (!deviceId_.empty()) return deviceId_;
    if (!deviceIdFile_.empty()) {
        std::ifstream in(deviceIdFile_);
        std::string line;
        // Anything but 32 lowercase hex digits counts as no identifier, so a cut-off file is
        // replaced below.
        if (in && std::getline(in, line) && line.size() == 32 &&
            line.find_first_not_of("0123456789abcdef") == std::string::npos) {
            deviceId_ = line;
            return deviceId_;
        }
    }
    deviceId_ = randomHex(32);
    if (!deviceIdFile_.empty()) {
        std::error_code ec;
        // The error is ignored here because a missing folder makes the open below fail, which logs
        // the warning.
        std::filesystem::create_directories(deviceIdFile_.parent_path(), ec);
        std::ofstream out(deviceIdFile_, std::ios::trunc);
        if (out) out << deviceId_ << "\n";
        else log().warning("Could not keep the device identifier in " + deviceIdFile_.string());
    }
    return deviceId_;
}

} // namespace engine
