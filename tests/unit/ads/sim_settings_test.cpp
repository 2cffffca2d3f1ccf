/*
 * Checks the three ways of changing simulated ad settings: single key=value arguments, JSON text
 * and a JSON file. Each test starts from default settings, applies input and compares the fields.
 * Together they fix the contract that a refused value leaves its field alone and is reported
 * through the error string, while valid JSON keys beside a bad one still apply.
 */
#include "platform/ads/sim_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using ads::SimulationSettings;
using ads::ViewerAction;

// Leaves out the three frequency-cap fields, so settings that differ only in their caps count as
// the same. The caps test relies on this; a new field must be added here for the refusal tests to
// notice changes to it.
bool sameSettings(const SimulationSettings& a, const SimulationSettings& b) {
    return a.bannerFills == b.bannerFills && a.interstitialFills == b.interstitialFills &&
           a.rewardedFills == b.rewardedFills && a.loadLatency == b.loadLatency && a.viewer == b.viewer &&
           a.viewSeconds == b.viewSeconds && a.videoReady == b.videoReady && a.failMessage == b.failMessage &&
           a.rewardType == b.rewardType && a.rewardAmount == b.rewardAmount;
}

// The arguments also cover the accepted spellings: "fail", "false" and "no" all turn a flag off,
// spaces around the equals sign are ignored, and a space inside a message is kept.
TEST(AdSettings, KeyValueArgumentsSetEachField) {
    SimulationSettings s;
    for (const char* arg : {"banner=fail", "interstitial=fail", "rewarded=false", "loadLatency=2.5", "viewer=manual",
                            "viewSeconds = 0", "videoReady=no", "failMessage=Network error", "rewardType=gems",
                            "rewardAmount=250"}) {
        // A fresh string for each argument keeps an earlier error out of a later failure message.
        std::string error;
        EXPECT_TRUE(ads::applyAdSettingArgument(s, arg, &error)) << arg << ": " << error;
    }
    EXPECT_FALSE(s.bannerFills);
    EXPECT_FALSE(s.interstitialFills);
    EXPECT_FALSE(s.rewardedFills);
    EXPECT_DOUBLE_EQ(s.loadLatency, 2.5);
    EXPECT_EQ(s.viewer, ViewerAction::Manual);
    EXPECT_DOUBLE_EQ(s.viewSeconds, 0);
    EXPECT_FALSE(s.videoReady);
    EXPECT_EQ(s.failMessage, "Network error");
    EXPECT_EQ(s.rewardType, "gems");
    EXPECT_DOUBLE_EQ(s.rewardAmount, 250);
}

TEST(AdSettings, FrequencyCapsAreSettingsOffUnlessThePublisherSetsThem) {
    const SimulationSettings none;
    EXPECT_DOUBLE_EQ(none.interstitialStartDelay, 0);
    EXPECT_DOUBLE_EQ(none.interstitialInterval, 0);
    EXPECT_TRUE(none.interstitialWhileUnfocused);
    // The helper changes only the caps: 60 s before the first interstitial, 180 s between two, and
    // none while unfocused.
    SimulationSettings s = ads::withPublisherCaps();
    EXPECT_DOUBLE_EQ(s.interstitialStartDelay, 60);
    EXPECT_DOUBLE_EQ(s.interstitialInterval, 180);
    EXPECT_FALSE(s.interstitialWhileUnfocused);
    EXPECT_TRUE(sameSettings(s, none)); // nothing else changes
    // Caps remain ordinary settings after the helper has set them, so single arguments can
    // override them.
    for (const char* arg : {"interstitialStartDelay=0", "interstitialInterval=30", "interstitialWhileUnfocused=yes"})
        EXPECT_TRUE(ads::applyAdSettingArgument(s, arg)) << arg;
    EXPECT_DOUBLE_EQ(s.interstitialStartDelay, 0);
    EXPECT_DOUBLE_EQ(s.interstitialInterval, 30);
    EXPECT_TRUE(s.interstitialWhileUnfocused);
    std::string error;
    EXPECT_FALSE(ads::applyAdSettingArgument(s, "interstitialInterval=-1", &error));
    // The message must name the offending key, so that the user can find it among several.
    EXPECT_NE(error.find("interstitialInterval"), std::string::npos);
}

// Keys are case-sensitive, and numbers must be complete, finite, non-negative and within a limit:
// "1s" has trailing text, and "1e9" is finite but still refused.
TEST(AdSettings, BadArgumentsAreRefusedAndChangeNothing) {
    for (const char* arg : {"", "interstitial", "=fill", "Interstitial=fill", "bogus=1", "interstitial=maybe",
                            "loadLatency=-1", "loadLatency=abc", "loadLatency=nan", "loadLatency=inf",
                            "loadLatency=1e9", "loadLatency=", "loadLatency=1s", "viewer=watch", "videoReady=2",
                            "failMessage=line\nbreak"}) {
        // New settings for each argument, so a change made by one cannot be hidden or blamed on
        // another.
        SimulationSettings s;
        std::string error;
        EXPECT_FALSE(ads::applyAdSettingArgument(s, arg, &error)) << arg;
        EXPECT_FALSE(error.empty()) << arg;
        EXPECT_TRUE(sameSettings(s, SimulationSettings{})) << arg;
    }
}

TEST(AdSettings, JsonAppliesGoodKeysAndReportsBadOnes) {
    SimulationSettings s;
    std::string error;
    // False means that at least one key was bad, not that nothing was applied: the good keys
    // before, between and after the bad ones take effect.
    EXPECT_FALSE(ads::applyAdSettingsJson(
        s, R"({"interstitial": "fail", "loadLatency": 2, "bogus": 1, "viewer": "skip", "videoReady": false,
               "viewSeconds": [1]})",
        &error));
    // Both bad keys must appear in the one message, so reading cannot stop at the first.
    EXPECT_NE(error.find("bogus"), std::string::npos) << error;
    EXPECT_NE(error.find("viewSeconds"), std::string::npos) << error;
    EXPECT_FALSE(s.interstitialFills);
    EXPECT_DOUBLE_EQ(s.loadLatency, 2);
    EXPECT_EQ(s.viewer, ViewerAction::Skip);
    EXPECT_FALSE(s.videoReady);
    // An array is no number, so the field keeps its default.
    EXPECT_DOUBLE_EQ(s.viewSeconds, SimulationSettings{}.viewSeconds);

    // Empty or broken text, a top level that is not an object, and a trailing comma are refused as
    // a whole.
    for (const char* bad : {"", "{", "[1, 2]", "\"fail\"", "{\"banner\": \"fill\",}"}) {
        SimulationSettings t;
        EXPECT_FALSE(ads::applyAdSettingsJson(t, bad, &error)) << bad;
        EXPECT_TRUE(sameSettings(t, SimulationSettings{})) << bad;
    }
}

TEST(AdSettings, LoadsAFileAndReportsAMissingOne) {
    const std::string path = testing::TempDir() + "convoy_ad_settings.json";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is loaded.
    std::ofstream(path) << R"({"rewarded": "fail", "loadLatency": 0})";
    SimulationSettings s;
    std::string error;
    EXPECT_TRUE(ads::loadAdSettingsFile(s, path, &error)) << error;
    EXPECT_FALSE(s.rewardedFills);
    EXPECT_DOUBLE_EQ(s.loadLatency, 0);
    std::remove(path.c_str());

    // The same path, just removed, serves as the missing file.
    EXPECT_FALSE(ads::loadAdSettingsFile(s, path, &error));
    EXPECT_NE(error.find("convoy_ad_settings.json"), std::string::npos) << error;
    EXPECT_FALSE(ads::loadAdSettingsFile(s, testing::TempDir(), &error)); // a folder
}

} // namespace
