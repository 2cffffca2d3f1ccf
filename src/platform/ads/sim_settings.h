#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ads {

// What the simulated viewer does with a full-screen ad once it is up:
//   Finish  watches it for viewSeconds (videos count as watched), then it closes;
//   Skip    leaves after viewSeconds without finishing (videos: no reward);
//   Close   closes it straight away, at the next frame;
//   Manual  leaves it up until SimulatedAds::closeInterstitial() (the window's
//           close control); it counts as watched once viewSeconds have passed.
enum class ViewerAction { Finish, Skip, Close, Manual };

struct SimulationSettings {
    bool bannerFills = true;       // "banner": fill | fail
    bool interstitialFills = true; // "interstitial": fill | fail
    bool rewardedFills = true;     // "rewarded": fill | fail
    double loadLatency = 0.5;      // "loadLatency": seconds from load request to loaded/failed
    ViewerAction viewer = ViewerAction::Finish; // "viewer": finish | skip | close | manual
    double viewSeconds = 3.0;      // "viewSeconds": length of a full-screen ad
    bool videoReady = true;        // "videoReady": the video network has a video to show
    std::string failMessage = "No fill";   // "failMessage": sent with failed loads
    std::string rewardType = "coins";      // "rewardType"
    double rewardAmount = 1.0;             // "rewardAmount"

    // Publisher-side frequency caps on interstitials (both networks; rewarded
    // videos are never capped). A capped request is a no-fill; a capped show
    // of an interstitial loaded earlier does not come up. None by default,
    // so that tests and scripts see every interstitial the game asks for;
    // the game played at the window runs with withPublisherCaps().
    double interstitialStartDelay = 0;      // "interstitialStartDelay": none in the first N s of the run
    double interstitialInterval = 0;        // "interstitialInterval": at least N s from one to the next
    bool interstitialWhileUnfocused = true; // "interstitialWhileUnfocused": served while the window is away
};

// The caps the game's publisher sets on its interstitials: none in the
// first 60 s of a run, at most one per three minutes after that (what
// casual games commonly allow), none while the window is not focused.
SimulationSettings withPublisherCaps(SimulationSettings settings = {});

// Each apply function changes only the settings it could read. On a bad key
// or value it leaves that setting as it was, returns false and, when `error`
// is given, says what was wrong (several problems are joined with "; ").

// One setting, e.g. ("interstitial", "fail") or ("loadLatency", "2").
bool applyAdSetting(SimulationSettings& settings, std::string_view key, std::string_view value,
                    std::string* error = nullptr);

// A command-line style "key=value" string.
bool applyAdSettingArgument(SimulationSettings& settings, std::string_view keyValue, std::string* error = nullptr);

// A JSON object of settings, e.g. {"interstitial": "fail", "loadLatency": 2, "videoReady": false}.
bool applyAdSettingsJson(SimulationSettings& settings, std::string_view json, std::string* error = nullptr);

// A JSON settings file (a regular file of at most 1 MiB).
bool loadAdSettingsFile(SimulationSettings& settings, const std::filesystem::path& path,
                        std::string* error = nullptr);

const char* toString(ViewerAction action);

} // namespace ads
