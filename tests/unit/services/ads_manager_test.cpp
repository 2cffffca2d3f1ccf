/*
 * Drives AdsSDKManager against simulated ad networks, with time advanced by hand in fixed frames.
 * Harness puts the engine, the ids text and the networks in place, spawn adds the manager, and the
 * first frame starts the networks and requests an interstitial. Tests then call the manager as a
 * menu would, run enough frames for the ad to load and play, and judge the result from the log,
 * the simulated display and the rotation counters. Outcomes additionally records what listeners of
 * the rewarded video event hear. The last test leaves the manager out and checks the lifetime of
 * the networks themselves.
 */
#include "services/ads_sdk_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ads_runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/resources.h"
#include "services/register.h"

namespace {

using ads::BannerPosition;
using ads::SimulationSettings;
using engine::LogLevel;

constexpr double kFrame = 1.0 / 60.0;

// The manager logs this text as one line when it reads it, and the later-scene test counts that
// line to prove a single read. The element names are the keys that getValueFromXml looks up.
const std::string kIds = R"(<ids>
  <AdMobInterIDAndroid>unit-inter</AdMobInterIDAndroid>
  <AdMobBannerIDAndroid>unit-banner</AdMobBannerIDAndroid>
  <AdMobRewardVideoIDAndroid>unit-reward</AdMobRewardVideoIDAndroid>
  <UnityGameIDIDAndroid>game-7</UnityGameIDIDAndroid>
</ids>)";

// One engine with the simulated networks installed and "AdIds" in place
// (nothing is read from disk).
class Harness {
public:
    // The root points nowhere, so "AdIds" exists only if it is added here; nullopt leaves it
    // absent. With networks false, sim stays null, so such a test must not touch the display.
    explicit Harness(SimulationSettings settings = {}, std::optional<std::string> ids = kIds, bool networks = true) {
        services::registerTypes();
        eng.resources().setRoot("/nonexistent/convoy-test-assets");
        if (ids) eng.resources().addText("AdIds", *ids);
        if (networks) sim = ads::install(eng, std::move(settings));
    }

    AdsSDKManager* spawn(bool testMode = false) {
        auto* manager = eng.createObject("Ads")->addComponent<AdsSDKManager>();
        manager->TestAdmobAds = testMode; // read from the first frame on
        return manager;
    }

    // Adding 0.5 before the cast rounds to the nearest frame, so a quotient just under a whole
    // number does not lose one: 1.9 s gives 114 frames. At least one frame runs, even for zero
    // seconds.
    void run(double seconds) {
        const int frames = std::max(1, static_cast<int>(seconds / kFrame + 0.5));
        for (int i = 0; i < frames; ++i) eng.frame(kFrame);
    }

    // An empty fragment is found in every line, so count("", LogLevel::Error) is the number of all
    // errors. Without a level, lines of any level count.
    std::size_t count(const std::string& fragment, std::optional<LogLevel> level = std::nullopt) {
        const auto& lines = eng.log().lines();
        return std::count_if(lines.begin(), lines.end(), [&](const engine::LogLine& l) {
            return (!level || l.level == *level) && l.text.find(fragment) != std::string::npos;
        });
    }
    // Compares the whole line, for texts that could also turn up inside a longer one.
    std::size_t exactly(const std::string& text) {
        const auto& lines = eng.log().lines();
        return std::count_if(lines.begin(), lines.end(), [&](const engine::LogLine& l) { return l.text == text; });
    }
    // The interstitial rotation's own lines, in order.
    std::vector<std::string> rotationLines() {
        // Whole-line comparison matters here: as fragments, "1" and "2" would also match lines
        // such as the reward of "2.5 coins".
        std::vector<std::string> out;
        for (const auto& l : eng.log().lines())
            if (l.text == "showAdmobInter" || l.text == "ShowUnity" || l.text == "1" || l.text == "2")
                out.push_back(l.text);
        return out;
    }

    engine::Engine eng;
    // Declared after eng, so it is released first, while the engine is still alive.
    std::shared_ptr<ads::SimulatedAds> sim;
};

// The outcomes told through RewardedVideo while it lives.
struct Outcomes {
    // The callback keeps a pointer to this object, so it must not be copied or moved while
    // registered. The members are initialised in declaration order, which means that seen exists
    // before the callback is added.
    explicit Outcomes(engine::Engine& e)
        : eng(e), token(AdsSDKManager::RewardedVideo(e).add([this](VideoResult r) { seen.push_back(r); })) {}
    // Needs a live engine: declare Outcomes after the Harness, so that it is destroyed first.
    ~Outcomes() { AdsSDKManager::RewardedVideo(eng).remove(token); }
    engine::Engine& eng;
    std::vector<VideoResult> seen;
    RewardedEvent::Token token;
};

TEST(AdsSDKManager, InterstitialsAlternateFirstSecondFirstNetwork) {
    Harness h;
    AdsSDKManager* m = h.spawn();
    h.run(1.0); // first frame starts the networks and loads an interstitial
    for (int i = 0; i < 3; ++i) {
        m->ShowAdd();
        h.run(4.0); // each ad is watched to the end
    }
    // The number after each name is the counter's new value, that is, whose turn comes next. It
    // starts at 1, so the first network shows and 2 is logged, then the second shows and 1 is
    // logged, then the first again.
    EXPECT_EQ(h.rotationLines(),
              (std::vector<std::string>{"showAdmobInter", "2", "ShowUnity", "1", "showAdmobInter", "2"}));
    EXPECT_EQ(h.count("Ads: interstitial shown (unit unit-inter)"), 2u);
    EXPECT_EQ(h.count("Ads: video ad shown (placement video)"), 1u);
    EXPECT_EQ(h.exactly("The ad was successfully shown."), 1u);
    // Nothing is preloaded after a show: the third request loaded afresh.
    EXPECT_EQ(h.count("Ads: interstitial loading (unit unit-inter"), 2u);
}

TEST(AdsSDKManager, InterstitialAskedForBeforeItLoadedIsShownWhenItLoads) {
    SimulationSettings slow;
    // The load starts in the first frame. With the single frame before ShowAdd, 1.9 s brings the
    // clock to 115 frames, about 1.92 s, still short of the latency; 12 more frames reach about
    // 2.12 s, past it.
    slow.loadLatency = 2.0;
    Harness h(slow);
    AdsSDKManager* m = h.spawn();
    h.run(kFrame);
    m->ShowAdd();
    h.run(1.9);
    EXPECT_FALSE(h.sim->display().interstitialShowing);
    h.run(0.2);
    const ads::AdDisplay d = h.sim->display();
    EXPECT_TRUE(d.interstitialShowing);
    EXPECT_EQ(d.cardKind, ads::CardKind::Interstitial);
    EXPECT_EQ(d.interstitialUnitId, "unit-inter");
}

TEST(AdsSDKManager, SecondNetworkFailureFallsBackToFirstNetwork) {
    SimulationSettings noVideo;
    noVideo.videoReady = false;
    Harness h(noVideo);
    AdsSDKManager* m = h.spawn();
    h.run(1.0);
    m->temp = 2; // the second network is next
    m->ShowAdd();
    // The turn passes on although the video cannot be shown, and showing the first network's
    // interstitial as a fallback does not use up that network's turn.
    EXPECT_EQ(m->temp, 1);
    h.run(0.5);
    EXPECT_EQ(h.count("Ads: video ad failed to show"), 1u);
    const ads::AdDisplay d = h.sim->display();
    EXPECT_TRUE(d.interstitialShowing);
    EXPECT_EQ(d.cardKind, ads::CardKind::Interstitial);
    EXPECT_EQ(d.interstitialUnitId, "unit-inter");
}

TEST(AdsSDKManager, CopyInALaterSceneDestroysItselfAndTheFirstKeepsItsCounters) {
    Harness h;
    // Every scene carries its own manager object, as the menus do.
    h.eng.setSceneBuilder([](engine::Engine& e, const std::string& scene, std::string&) {
        e.createObject("AdsSDKManager")->addComponent<AdsSDKManager>();
        e.createObject(scene + "Ground");
        return true;
    });
    std::string error;
    // Builds the scene at once, so the manager can be looked up after a run; loadScene below only
    // requests the change, which the frames after it carry out.
    ASSERT_TRUE(h.eng.loadSceneNow("MainMenu", error)) << error;
    h.run(1.0);
    AdsSDKManager* first = AdsSDKManager::Instance(h.eng);
    ASSERT_NE(first, nullptr);
    first->ShowAdd();
    first->showRewardVideo();
    h.run(5.0);

    h.eng.loadScene("GamePlay");
    h.run(1.0);
    ASSERT_EQ(h.eng.sceneName(), "GamePlay");
    const auto managers = h.eng.findObjectsOfType<AdsSDKManager>();
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0], first);
    EXPECT_EQ(AdsSDKManager::Instance(h.eng), first);
    // Both counters start at 1 and were each moved once before the scene change. A replacement
    // manager would show 1 again.
    EXPECT_EQ(first->temp, 2);
    EXPECT_EQ(first->temp1, 2);
    // The copy neither read the ids nor started the networks again.
    EXPECT_EQ(h.exactly(kIds), 1u);
    EXPECT_EQ(h.count("Ads: video network initialised"), 1u);
    EXPECT_EQ(h.count("already initialised"), 0u);

    // The counter still stands at 2, so the second network is asked and 1 is logged as the next
    // turn.
    first->ShowAdd();
    EXPECT_EQ(h.rotationLines().back(), "1");
    EXPECT_EQ(h.rotationLines().size(), 4u); // showAdmobInter 2 ShowUnity 1
}

TEST(AdsSDKManager, RewardedVideosAlternateAndEachOutcomeIsToldOnce) {
    SimulationSettings s;
    // A fractional amount shows that the reward reaches the log line without being cut to a whole
    // number.
    s.rewardAmount = 2.5;
    Harness h(s);
    Outcomes outcomes(h.eng);
    AdsSDKManager* m = h.spawn();
    h.run(1.0);
    for (int i = 0; i < 3; ++i) {
        m->showRewardVideo();
        h.run(5.0);
    }
    // First network: success when earned, then fail on closing; second: success.
    EXPECT_EQ(outcomes.seen, (std::vector<VideoResult>{VideoResult::success, VideoResult::fail, VideoResult::success,
                                                       VideoResult::success, VideoResult::fail}));
    // Three requests starting at turn 1 go first, second, first, so each of the first network's
    // events is seen twice and the second network's completion once.
    EXPECT_EQ(h.exactly("HandleRewardBasedVideoLoaded event received"), 2u);
    EXPECT_EQ(h.exactly("HandleRewardBasedVideoRewarded event received for 2.5 coins"), 2u);
    EXPECT_EQ(h.exactly("HandleRewardBasedVideoClosed event received"), 2u);
    EXPECT_EQ(h.exactly("Video completed - Offer a reward to the player"), 1u);
    EXPECT_EQ(h.count("Ads: rewarded video shown (unit unit-reward)"), 2u);
    EXPECT_EQ(h.count("Ads: video ad shown (placement rewardedVideo)"), 1u);
    EXPECT_EQ(h.count("rewarded video not ready"), 0u);
    // Traced from 1: the three requests leave 2, 1 and 2.
    EXPECT_EQ(m->temp1, 2);
}

TEST(AdsSDKManager, RewardedVideoOutcomesAndFallbacks) {
    struct Case {
        const char* name;
        SimulationSettings settings;
        // Written into temp1 just before the request, to pick the network without playing through
        // earlier turns.
        int rotation; // 1: first network, 2: second network
        std::vector<VideoResult> outcomes;
        LogLevel level;
        const char* line;
    };
    // Each variant changes only what its name says; the remaining settings keep their defaults,
    // under which videos fill and are watched to the end.
    SimulationSettings skip, noFill, noVideo, nothing;
    skip.viewer = ads::ViewerAction::Skip;
    noFill.rewardedFills = false;
    noVideo.videoReady = false;
    nothing.rewardedFills = false;
    nothing.videoReady = false;
    // Fallback goes one way. Without fill, the first network hands over to the second and
    // listeners hear only the final result: success, or a single error if the second fails too.
    // When the second network is asked first and is not ready, the outcome is an error at once,
    // although the first would have had a video.
    const Case cases[] = {
        {"first network skipped", skip, 1, {VideoResult::fail}, LogLevel::Info,
         "HandleRewardBasedVideoClosed event received"},
        {"first network without fill falls back", noFill, 1, {VideoResult::success}, LogLevel::Info,
         "HandleRewardBasedVideoFailedToLoad event received with message: No fill"},
        {"second network skipped", skip, 2, {VideoResult::fail}, LogLevel::Warning,
         "Video was skipped - Do NOT reward the player"},
        {"second network not ready", noVideo, 2, {VideoResult::error}, LogLevel::Error, "Video failed to show"},
        {"both networks fail", nothing, 1, {VideoResult::error}, LogLevel::Error, "Video failed to show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.settings);
        Outcomes outcomes(h.eng);
        AdsSDKManager* m = h.spawn();
        h.run(1.0);
        m->temp1 = c.rotation;
        m->showRewardVideo();
        h.run(5.0);
        EXPECT_EQ(outcomes.seen, c.outcomes);
        // The level is part of the check: the same skip by the viewer is logged as Info by the
        // first network's handler but as a Warning by the second's.
        EXPECT_EQ(h.count(c.line, c.level), 1u);
    }
}

TEST(AdsSDKManager, BannersStackAndHidebannerHidesOnlyTheLatest) {
    Harness h;
    AdsSDKManager* m = h.spawn();
    h.run(kFrame);
    m->Hidebanner(); // none yet: nothing happens
    m->showBanner(BannerPosition::Top);
    h.run(1.0);
    // Takes the int overload, where 0 stands for top and 1 for bottom; the call above takes the
    // enum overload.
    m->showBanner(1); // as a scene binding passes it: bottom
    h.run(1.0);
    ads::AdDisplay d = h.sim->display();
    ASSERT_EQ(d.banners.size(), 2u);
    EXPECT_EQ(d.banners[0].position, BannerPosition::Top);
    EXPECT_EQ(d.banners[1].position, BannerPosition::Bottom);
    EXPECT_EQ(d.banners[1].unitId, "unit-banner");

    // Only the newest banner is remembered. The first call hides the bottom one; the second finds
    // nothing left to hide and does not reach back to the top one, which stays on display.
    m->Hidebanner();
    m->Hidebanner();
    d = h.sim->display();
    ASSERT_EQ(d.banners.size(), 1u);
    EXPECT_EQ(d.banners[0].position, BannerPosition::Top);

    // A number outside the known positions is reported and the banner is placed at the top, so two
    // banners now share that position.
    m->showBanner(7);
    h.run(1.0);
    EXPECT_EQ(h.count("banner position 7", LogLevel::Warning), 1u);
    d = h.sim->display();
    ASSERT_EQ(d.banners.size(), 2u);
    EXPECT_EQ(d.banners[1].position, BannerPosition::Top);
}

TEST(AdsSDKManager, FirstFrameStartsTheNetworksAndOnlyTestModeRequestsABanner) {
    struct Case {
        bool testMode;
        bool childDirected;
        const char* interstitialRequest;
    };
    const Case cases[] = {
        {false, true, "Ads: interstitial loading (unit unit-inter, child-directed)"},
        {true, true, "Ads: interstitial loading (unit unit-inter, test request, child-directed)"},
        {true, false, "Ads: interstitial loading (unit unit-inter, test request, not child-directed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interstitialRequest);
        Harness h;
        AdsSDKManager* m = h.spawn(c.testMode);
        // Set after spawn, yet still in time, because the flag is first used when the first frame
        // requests an ad.
        m->ChildDirectedTreatment = c.childDirected;
        h.run(1.0);
        EXPECT_EQ(h.eng.app().sleepTimeout(), engine::AppServices::kNeverSleep);
        EXPECT_EQ(h.count("Ads: video network initialised (game game-7)"), 1u);
        EXPECT_EQ(h.count(c.interstitialRequest), 1u);
        const ads::AdDisplay d = h.sim->display();
        // Nobody calls showBanner here: a banner on display can only come from the manager's own
        // start, and must appear in test mode alone.
        EXPECT_EQ(d.bannerShowing, c.testMode);
        if (c.testMode) {
            EXPECT_EQ(d.pos, BannerPosition::Top);
            // The fragment stops before the child-directed part, which differs between the two
            // test-mode cases.
            EXPECT_EQ(h.count("Ads: banner loading at top (unit unit-banner, test request"), 1u);
        }
        // The device's identifier is never written out, in either case.
        std::string id = h.eng.app().deviceUniqueIdentifier();
        // The search is case-sensitive, so both spellings are tried. The cast to unsigned char is
        // required, as toupper is undefined for negative values. An empty identifier would match
        // every line and fail the check.
        std::string upper = id;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(h.count(id) + h.count(upper), 0u);
    }
}

TEST(AdsSDKManager, CreateMD5OfKnownInputs) {
    // The digest is 32 upper-case hex digits; a lower-case result would fail although it names the
    // same hash.
    EXPECT_EQ(AdsSDKManager::CreateMD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(AdsSDKManager::CreateMD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(AdsSDKManager::CreateMD5("The quick brown fox jumps over the lazy dog"),
              "9E107D9D372BB6826BD81D3542A419D6");
}

TEST(AdsSDKManager, UnusableIdsOrNoNetworksTurnAdsOffWithOneErrorAndTheGameGoesOn) {
    struct Case {
        const char* name;
        std::optional<std::string> ids;
        bool networks;
        const char* error;
    };
    // An id made of blanks counts as missing, and all the missing keys are named in one message,
    // separated by commas. The closing semicolon in the expected text proves that no further key
    // is listed.
    const Case cases[] = {
        {"no resource", std::nullopt, true, "\"AdIds\" was not found"},
        {"malformed", "<ids><AdMobInterIDAndroid>x</ids>", true, "\"AdIds\" is not usable (malformed XML"},
        {"two roots", "<a/><b/>", true, "expected one root element"},
        {"missing key",
         "<ids><AdMobInterIDAndroid>i</AdMobInterIDAndroid><AdMobRewardVideoIDAndroid>r</AdMobRewardVideoIDAndroid>"
         "<UnityGameIDIDAndroid>g</UnityGameIDIDAndroid></ids>",
         true, "has no id for AdMobBannerIDAndroid;"},
        {"blank and missing keys",
         "<ids><AdMobInterIDAndroid>i</AdMobInterIDAndroid><AdMobBannerIDAndroid>b</AdMobBannerIDAndroid>"
         "<UnityGameIDIDAndroid>  </UnityGameIDIDAndroid></ids>",
         true, "has no id for AdMobRewardVideoIDAndroid, UnityGameIDIDAndroid;"},
        {"no networks", kIds, false, "no ad networks are installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h({}, c.ids, c.networks);
        Outcomes outcomes(h.eng);
        AdsSDKManager* m = h.spawn(true); // test mode would request a banner at start
        h.run(1.0);
        m->ShowAdd();
        m->showBanner(0);
        m->Hidebanner();
        m->showRewardVideo();
        h.run(5.0);

        EXPECT_FALSE(m->adsEnabled());
        // All three error counts are 1, so it is one and the same line that gives the reason and
        // says that ads are disabled.
        EXPECT_EQ(h.count("", LogLevel::Error), 1u);
        EXPECT_EQ(h.count(c.error, LogLevel::Error), 1u);
        EXPECT_EQ(h.count("ads are disabled", LogLevel::Error), 1u);
        // One warning for each of the four calls above, Hidebanner included.
        EXPECT_EQ(h.count("skipped", LogLevel::Warning), 4u);
        EXPECT_EQ(h.count("Ads: "), 0u); // no network was asked for anything
        EXPECT_TRUE(h.rotationLines().empty());
        // A skipped request leaves the rotation where it was, and listeners are told nothing, not
        // even an error. Code that waits for an outcome must check adsEnabled first.
        EXPECT_EQ(m->temp, 1);
        EXPECT_EQ(m->temp1, 1);
        EXPECT_TRUE(outcomes.seen.empty());
        EXPECT_EQ(h.eng.app().sleepTimeout(), engine::AppServices::kNeverSleep); // its first frame still ran
    }
}

TEST(AdsSDKManager, ShippedIdsResourceHoldsAllFourIds) {
    const char* source = std::getenv("CONVOY_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "CONVOY_SOURCE_DIR is not set";
    // No text is added, so that "AdIds" can only come from the assets directory set as root below.
    // The root has to be set before spawn, since the ids are checked without running a frame.
    Harness h({}, std::nullopt);
    h.eng.resources().setRoot(std::filesystem::path(source) / "assets");
    AdsSDKManager* m = h.spawn();
    EXPECT_TRUE(m->adsEnabled());
    EXPECT_EQ(h.count("", LogLevel::Error), 0u);
    for (const char* key : {"AdMobInterIDAndroid", "AdMobBannerIDAndroid", "AdMobRewardVideoIDAndroid",
                            "UnityGameIDIDAndroid"})
        EXPECT_FALSE(m->getValueFromXml(key).empty()) << key;
}

TEST(AdsSDKManager, InstanceFindsTheLiveManagerOrMakesOne) {
    {
        Harness h;
        AdsSDKManager* placed = h.spawn();
        EXPECT_EQ(AdsSDKManager::Instance(h.eng), placed);
        EXPECT_EQ(AdsSDKManager::instance(h.eng), placed);
    }
    // A fresh engine without a manager; the scope above has already destroyed the first one.
    Harness h;
    AdsSDKManager* made = AdsSDKManager::Instance(h.eng);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name(), "AdsSDKManager");
    // The manager made on demand must outlive scene changes just like a placed one, or its
    // counters would start over in the next scene.
    EXPECT_TRUE(made->gameObject().surviveSceneLoads());
    EXPECT_TRUE(made->adsEnabled());
    EXPECT_EQ(AdsSDKManager::Instance(h.eng), made);
    EXPECT_EQ(h.eng.findObjectsOfType<AdsSDKManager>().size(), 1u);
}

TEST(AdsSDKManager, ScriptsReachTheRotationAndTheRequestsByName) {
    Harness h;
    const engine::ClassInfo* info = engine::ClassRegistry::global().find("AdsSDKManager");
    ASSERT_NE(info, nullptr);
    for (const char* field : {"TestAdmobAds", "ChildDirectedTreatment"}) {
        ASSERT_NE(info->field(field), nullptr) << field;
        EXPECT_TRUE(info->field(field)->configured) << field;
    }
    // The counters can be read and written by name but are not marked as configured, unlike the
    // two flags above.
    for (const char* field : {"temp", "temp1"}) {
        ASSERT_NE(info->field(field), nullptr) << field;
        EXPECT_FALSE(info->field(field)->configured) << field;
    }
    for (const char* method : {"ShowAdd", "Hidebanner", "showRewardVideo"}) {
        ASSERT_NE(info->method(method), nullptr) << method;
        EXPECT_EQ(info->method(method)->arg, engine::ArgKind::None) << method;
    }
    ASSERT_NE(info->method("showBanner"), nullptr);
    // showBanner has two overloads; the one reachable by name takes the position as a number.
    EXPECT_EQ(info->method("showBanner")->arg, engine::ArgKind::Int);

    AdsSDKManager* m = h.spawn();
    h.run(1.0);
    // The call by name must act on the same object and member as a direct call: the counter, read
    // back through its registered field, moves from 1 to 2.
    ASSERT_TRUE(m->callMethod("ShowAdd"));
    EXPECT_EQ(info->field("temp")->get(*m), 2);
}

TEST(AdsRuntime, OneSetOfNetworksPerEngineRunByItsFramesUntilReleased) {
    engine::Engine eng;
    EXPECT_EQ(ads::runtime(), nullptr);
    std::shared_ptr<ads::SimulatedAds> sim = ads::install(eng);
    EXPECT_EQ(ads::runtime(), sim.get());
    // Installing twice on one engine hands back the networks already there rather than a second
    // set.
    EXPECT_EQ(ads::install(eng), sim);

    // Real time drives the networks, whatever the game's time scale.
    eng.time().timeScale = 0;
    eng.frame(0.25);
    eng.frame(0.25);
    // Two frames of 0.25 s, both exact in binary, add up to 0.5 although game time stands still.
    EXPECT_DOUBLE_EQ(sim->now(), 0.5);
    sim->videoNetwork().initialize("g1");
    EXPECT_EQ(eng.log().lines().back().text, "Ads: video network initialised (game g1)");

    std::shared_ptr<ads::SimulatedAds> outlived;
    {
        engine::Engine other;
        // A newly created engine becomes the current one, and runtime() answers for that engine
        // alone: null here, even though the first engine still has its networks.
        EXPECT_EQ(ads::runtime(), nullptr);
        outlived = ads::install(other);
        EXPECT_EQ(ads::runtime(), outlived.get());
    }
    // With the inner engine gone, the outer one is current again and its networks are found as
    // before.
    EXPECT_EQ(ads::runtime(), sim.get());
    outlived->videoNetwork().initialize("g2"); // its engine is gone: the line goes to the current log
    outlived->update(1.0);

    // Drops the last owner. The engine itself does not keep the networks alive, so whoever calls
    // install must hold on to the result for as long as ads are needed.
    sim.reset();
    EXPECT_EQ(ads::runtime(), nullptr);
    eng.frame(0.1); // the released networks' frame hook is gone quietly
    const auto again = ads::install(eng);
    EXPECT_EQ(ads::runtime(), again.get());
}

} // namespace
