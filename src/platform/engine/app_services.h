#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Application services: quit, open a web address, device identifier, screen sleep.
class AppServices {
public:
    // Hands an address to the platform's opener as an argument list (never a
    // shell). Only absolute http and https addresses without control
    // characters or spaces are accepted; anything else is refused with a
    // warning line. Returns whether the address was accepted. When there is
    // no opener (headless), or the opener cannot take it, the player gets a
    // notice with the address instead.
    bool openUrl(std::string_view url);
    // The platform's opener; the window installs xdg-open. It returns false
    // when it could not take the address at all.
    using Opener = std::function<bool(const std::vector<std::string>& argv)>;
    void setOpener(Opener o) { opener_ = std::move(o); }
    // An address that did not open (also when the opener finds out later,
    // for example that there is no browser): a notice tells the player where
    // the page is.
    void urlNotOpened(std::string_view url);
    static constexpr const char* kLinkNotice = "link";
    const std::vector<std::string>& openedUrls() const { return opened_; }

    // Whether the game's window has the input focus (always, without a
    // window); the window backend keeps it up to date.
    bool focused() const { return focused_; }
    void setFocused(bool focused) { focused_ = focused; }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Generated once and kept in `file` (created on first use). Without a file,
    // an identifier for this run only.
    void setDeviceIdFile(std::filesystem::path file) { deviceIdFile_ = std::move(file); }
    const std::string& deviceUniqueIdentifier();

    // Short messages for the player that are not part of any scene: a link
    // that could not be opened, progress that cannot be saved. Each has a key;
    // showing a key again replaces its text. A lasting notice stays until it
    // is cleared; the others are dropped by the presentation after a few
    // seconds. Every notice shown is also written to the log.
    struct Notice {
        std::string key;
        std::string text;
        bool lasting = false;
        unsigned serial = 0; // grows on every show, so a repeat is seen as new
    };
    void showNotice(std::string key, std::string text, bool lasting = false);
    void clearNotice(std::string_view key);
    const std::vector<Notice>& notices() const { return notices_; }

    int sleepTimeout() const { return sleepTimeout_; }
    void setSleepTimeout(int t) { sleepTimeout_ = t; }
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

private:
    Opener opener_;
    std::vector<std::string> opened_;
    std::vector<Notice> notices_;
    unsigned noticeSerial_ = 0;
    bool quitRequested_ = false;
    bool focused_ = true;
    std::filesystem::path deviceIdFile_;
    std::string deviceId_;
    int sleepTimeout_ = kSystemSetting;
};

// True for an absolute http:// or https:// address with a host and no
// whitespace or control characters.
bool isSafeWebAddress(std::string_view url);

} // namespace engine
