/*
 * Drives the simulated ad networks with a hand-stepped clock and checks the events, results,
 * display state and log lines that come out. Requests and shows are made directly, but their
 * events arrive in a later sim.update, so the tests step frames between an action and its expected
 * event. Recorder keeps the order of events, and the fixture holds the simulator with its log. The
 * cases cover loading, viewer behaviour, caps, banners and destruction, and end with the event
 * class that carries the callbacks.
 */
#include "platform/ads/simulated_ads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ads::AdRequest;
using ads::BannerPosition;
using ads::BannerSize;
using ads::ShowResult;
using ads::SimulationSettings;
using ads::ViewerAction;

// One frame at 60 per second; times in the tests are whole numbers of these steps.
constexpr double kFrame = 1.0 / 60.0;

// Records every event an ad raises, in order.
struct Recorder {
    std::vector<std::string> events;

    // A template because banners, interstitials and rewarded videos share these four event names.
    // The handlers capture this, so the recorder must stay at the same address and outlive any
    // event the ad may still raise.
    template <class Ad>
    void watch(Ad& ad) {
        ad.loaded.add([this] { events.push_back("loaded"); });
        ad.failedToLoad.add([this](const std::string& m) { events.push_back("failed:" + m); });
        ad.opening.add([this] { events.push_back("opening"); });
        ad.closed.add([this] { events.push_back("closed"); });
    }
    // Adds the reward to the common four events. Use it instead of watch, not as well, or each
    // common event is recorded twice.
    void watchReward(ads::RewardedVideoAd& ad) {
        watch(ad);
        ad.rewarded.add([this](const ads::Reward& r) { events.push_back("rewarded:" + r.type); });
    }
    std::size_t count(const std::string& e) const { return std::count(events.begin(), events.end(), e); }
};

class SimulatedAdsTest : public testing::Test {
protected:
    // The log callback captures the fixture and appends each line, so logged() can search
    // everything written since the test began.
    explicit SimulatedAdsTest(SimulationSettings settings = {}) : sim(settings, [this](const std::string& l) {
        log.push_back(l);
    }) {}

    // Replaces all the settings: a field not named in the call goes back to its default rather
    // than keeping the value from an earlier call.
    void use(SimulationSettings settings) { sim.setSettings(std::move(settings)); }

    // Runs frames of 1/60 s until `seconds` have passed.
    void advance(double seconds) {
        // Adding 0.5 rounds to the nearest frame. 29 * kFrame / kFrame may come out just under 29,
        // and plain truncation would then run 28 frames.
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) sim.update(kFrame);
    }

    bool logged(const std::string& text) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
    }

    // The child-directed tag shows up in the loading log line, which the first test looks for.
    static AdRequest request() { return AdRequest::Builder().tagForChildDirectedTreatment(true).build(); }

    // Declared before sim so that it is constructed first and destroyed last: the simulator's
    // callback writes to it.
    std::vector<std::string> log;
    ads::SimulatedAds sim;
};

TEST_F(SimulatedAdsTest, LoadsCompleteAfterTheLatencyAndOnlyInsideUpdate) {
    use({.loadLatency = 0.5});
    auto inter = sim.unitNetwork().createInterstitial("unit-i");
    Recorder rec;
    rec.watch(*inter);
    inter->loadAd(request());
    EXPECT_TRUE(rec.events.empty());
    // 29 frames are about 0.483 s, still short of the 0.5 s latency.
    advance(29 * kFrame);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_FALSE(inter->isLoaded());
    sim.update(kFrame); // 30 frames = 0.5 s
    EXPECT_EQ(rec.events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(inter->isLoaded());

    // Even with no latency nothing fires inside the call itself.
    use({.loadLatency = 0});
    inter->loadAd(request());
    // Still only the event of the first load.
    EXPECT_EQ(rec.events.size(), 1u);
    // A step of zero length is enough to deliver a load without latency: what matters is the
    // update, not time passing.
    sim.update(0);
    EXPECT_EQ(rec.count("loaded"), 2u);
    EXPECT_TRUE(logged("Ads: interstitial loading (unit unit-i, child-directed)"));
}

TEST_F(SimulatedAdsTest, FillOrFailIsChosenPerAdKind) {
    struct Case {
        SimulationSettings settings;
        bool bannerFills, interstitialFills, rewardedFills;
    };
    // Each case turns off one kind and leaves the others at their default, so the three flags are
    // shown to be independent.
    const Case cases[] = {
        {{.bannerFills = false, .loadLatency = 0, .failMessage = "none"}, false, true, true},
        {{.interstitialFills = false, .loadLatency = 0, .failMessage = "none"}, true, false, true},
        {{.rewardedFills = false, .loadLatency = 0, .failMessage = "none"}, true, true, false},
    };
    for (const Case& c : cases) {
        // A separate simulator for each case, so no ad or setting carries over.
        ads::SimulatedAds local(c.settings);
        auto banner = local.unitNetwork().createBanner("b", BannerSize::Standard, BannerPosition::Top);
        auto inter = local.unitNetwork().createInterstitial("i");
        auto& video = local.unitNetwork().rewardedVideo();
        Recorder b, i, v;
        b.watch(*banner);
        i.watch(*inter);
        v.watch(video);
        banner->loadAd(request());
        inter->loadAd(request());
        video.loadAd(request(), "r");
        // The load ends in the first update; the extra ones would reveal an event raised twice.
        for (int k = 0; k < 5; ++k) local.update(kFrame);
        const auto expected = [](bool fills) { return std::vector<std::string>{fills ? "loaded" : "failed:none"}; };
        EXPECT_EQ(b.events, expected(c.bannerFills));
        EXPECT_EQ(i.events, expected(c.interstitialFills));
        EXPECT_EQ(v.events, expected(c.rewardedFills));
        // A filled banner is on display without a call to show(), while the full-screen ads only
        // become ready.
        EXPECT_EQ(local.display().bannerShowing, c.bannerFills);
        EXPECT_EQ(inter->isLoaded(), c.interstitialFills);
        EXPECT_EQ(video.isLoaded(), c.rewardedFills);
    }
}

// What one kind of viewer leads to. rewardedEvents leaves out the leading "loaded", which the test
// puts in front.
struct ViewerCase {
    ViewerAction viewer;
    std::vector<std::string> rewardedEvents;
    ShowResult videoResult;
};

class ViewerTest : public SimulatedAdsTest, public testing::WithParamInterface<ViewerCase> {};

TEST_P(ViewerTest, InterstitialOpensAndClosesOnceAndIsUsedUp) {
    // The view lasts 1 s, so advancing 3 s below leaves time for even the viewer who watches to
    // the end.
    use({.loadLatency = 0, .viewer = GetParam().viewer, .viewSeconds = 1});
    auto inter = sim.unitNetwork().createInterstitial("unit-i");
    Recorder rec;
    rec.watch(*inter);
    inter->loadAd(request());
    sim.update(kFrame);
    inter->show();
    // The card is up as soon as show() returns, but "opening" waits for the next update.
    EXPECT_EQ(rec.events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(sim.display().interstitialShowing);
    EXPECT_EQ(sim.display().interstitialUnitId, "unit-i");
    EXPECT_TRUE(logged("Ads: interstitial shown (unit unit-i)"));
    advance(3);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "opening", "closed"}));
    EXPECT_FALSE(sim.display().interstitialShowing);
    EXPECT_FALSE(inter->isLoaded());
    // Showing uses up the load, so this call only logs that the ad is not ready.
    inter->show(); // used up: needs a new load
    advance(3);
    EXPECT_EQ(rec.events.size(), 3u);
    EXPECT_TRUE(logged("Ads: interstitial not ready (unit unit-i)"));
}

TEST_P(ViewerTest, RewardedVideoReportsRewardOnlyWhenWatched) {
    use({.loadLatency = 0, .viewer = GetParam().viewer, .viewSeconds = 1});
    auto& video = sim.unitNetwork().rewardedVideo();
    Recorder rec;
    rec.watchReward(video);
    video.loadAd(request(), "unit-r");
    sim.update(kFrame);
    video.show();
    video.show(); // a second show of the same load does nothing
    advance(3);
    std::vector<std::string> expected{"loaded"};
    // For the viewer who finishes this gives loaded, opening, rewarded:coins, closed; for the
    // others the reward is missing.
    expected.insert(expected.end(), GetParam().rewardedEvents.begin(), GetParam().rewardedEvents.end());
    EXPECT_EQ(rec.events, expected);
}

TEST_P(ViewerTest, VideoNetworkReportsOneResult) {
    use({.loadLatency = 0, .viewer = GetParam().viewer, .viewSeconds = 1});
    sim.videoNetwork().initialize("1234567", true);
    sim.update(kFrame);
    // An assertion that ends the test: without a ready video the checks below would mean nothing.
    ASSERT_TRUE(sim.videoNetwork().isReady());
    std::vector<ShowResult> results;
    sim.videoNetwork().show("rewardedVideo", {[&](ShowResult r) { results.push_back(r); }});
    // The result is never delivered inside show(), so a caller can finish its own work first.
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(sim.display().cardKind, ads::CardKind::VideoAd);
    advance(3);
    // Comparing the whole vector also checks that the callback ran exactly once.
    EXPECT_EQ(results, std::vector<ShowResult>{GetParam().videoResult});
}

// Skipping and closing give the same outcome on both networks: no reward, and the result Skipped.
// "coins" is the default reward type, as the tests do not set one. The last argument names each
// test after its viewer.
INSTANTIATE_TEST_SUITE_P(Viewers, ViewerTest,
                         testing::Values(ViewerCase{ViewerAction::Finish, {"opening", "rewarded:coins", "closed"},
                                                    ShowResult::Finished},
                                         ViewerCase{ViewerAction::Skip, {"opening", "closed"}, ShowResult::Skipped},
                                         ViewerCase{ViewerAction::Close, {"opening", "closed"}, ShowResult::Skipped}),
                         [](const auto& info) { return std::string(ads::toString(info.param.viewer)); });

TEST_F(SimulatedAdsTest, ManualViewerWaitsForTheCloseControl) {
    use({.loadLatency = 0, .viewer = ViewerAction::Manual, .viewSeconds = 2});
    auto& video = sim.unitNetwork().rewardedVideo();
    Recorder rec;
    rec.watchReward(video);
    // With nothing on show there is nothing to close, which the return value reports.
    EXPECT_FALSE(sim.closeInterstitial());

    // Closed early: no reward; the card goes at once, the event at the next update.
    video.loadAd(request(), "unit-r");
    sim.update(kFrame);
    video.show();
    // 1 s of a 2 s video, so closing now is too early for a reward.
    advance(1);
    EXPECT_TRUE(sim.display().interstitialShowing);
    EXPECT_NEAR(sim.display().secondsShown, 1, 1e-6);
    EXPECT_TRUE(sim.closeInterstitial());
    EXPECT_FALSE(sim.display().interstitialShowing);
    // The card is already gone, so a second close is refused even though the "closed" event is
    // still waiting.
    EXPECT_FALSE(sim.closeInterstitial());
    EXPECT_EQ(rec.count("closed"), 0u);
    sim.update(kFrame);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "opening", "closed"}));

    // Closed after the video's length: watched.
    rec.events.clear();
    video.loadAd(request(), "unit-r");
    sim.update(kFrame);
    video.show();
    // Far past the 2 s length: a manual viewer's card stays until it is closed, however long that
    // takes.
    advance(10);
    EXPECT_TRUE(sim.display().interstitialShowing);
    sim.closeInterstitial();
    advance(1);
    // The reward comes before "closed", so a handler that resumes the game on closing already
    // knows about it.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "opening", "rewarded:coins", "closed"}));
}

TEST_F(SimulatedAdsTest, OnlyOneFullScreenAdAtATimeAcrossNetworks) {
    use({.loadLatency = 0, .viewer = ViewerAction::Manual});
    sim.videoNetwork().initialize("1234567");
    auto first = sim.unitNetwork().createInterstitial("first");
    auto second = sim.unitNetwork().createInterstitial("second");
    first->loadAd(request());
    second->loadAd(request());
    sim.update(kFrame);
    first->show();
    // The first card is still up under the manual viewer, so this show is refused.
    second->show();
    EXPECT_TRUE(second->isLoaded()); // refused, still loaded for later
    std::vector<ShowResult> results;
    sim.videoNetwork().show(std::nullopt, {[&](ShowResult r) { results.push_back(r); }});
    sim.update(kFrame);
    // The other network shares the same screen: its show fails too, and the failure is reported at
    // the next update.
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
    EXPECT_EQ(sim.display().interstitialUnitId, "first");
}

// The publisher's caps: none in the first minute, one per 180 s, none while
// the window is away; a capped request is a no-fill. Rewarded videos are
// never capped.
TEST_F(SimulatedAdsTest, PublisherCapsTurnInterstitialRequestsIntoNoFills) {
    SimulationSettings base;
    base.loadLatency = 0;
    // This viewer closes at once, so a shown ad is gone within the helper's few frames and cannot
    // block the next request.
    base.viewer = ViewerAction::Close;
    use(ads::withPublisherCaps(base));
    sim.videoNetwork().initialize("1234567");
    sim.update(kFrame);

    // What a request for each kind of full-screen ad comes to, now. The ads
    // and their recorders live to the end: handlers stay attached.
    std::deque<Recorder> recorders;
    // Keeps each interstitial alive after the lambda returns.
    std::vector<std::shared_ptr<ads::InterstitialAd>> made;
    auto interstitial = [&] {
        auto ad = made.emplace_back(sim.unitNetwork().createInterstitial("unit-i"));
        // A deque does not move its elements when it grows at the end, so this reference and the
        // this captured by the handlers stay valid. A vector could move them.
        Recorder& rec = recorders.emplace_back();
        rec.watch(*ad);
        ad->loadAd(request());
        // Three updates in all: the load completes in the first, and the other two let a shown ad
        // open and close. Each call therefore moves the clock by three frames.
        sim.update(kFrame);
        if (ad->isLoaded()) ad->show();
        sim.update(kFrame);
        sim.update(kFrame);
        // The first event tells the outcome: "loaded" for a fill, "failed:No fill" for a capped
        // request.
        return rec.events.empty() ? std::string("nothing") : rec.events.front();
    };
    auto video = [&](std::optional<std::string> placement) {
        std::vector<ShowResult> results;
        sim.videoNetwork().show(placement, {[&](ShowResult r) { results.push_back(r); }});
        sim.update(kFrame);
        sim.update(kFrame);
        // Anything but exactly one result is reported as "no result", so a repeated callback fails
        // the comparison too.
        return results.size() == 1 ? std::string(ads::toString(results[0])) : std::string("no result");
    };
    Recorder& videoEvents = recorders.emplace_back();
    videoEvents.watchReward(sim.unitNetwork().rewardedVideo());
    auto rewarded = [&] {
        auto& ad = sim.unitNetwork().rewardedVideo();
        // The rewarded video is one shared object with one recorder, so success is measured as one
        // more "opening" than before this call.
        const std::size_t before = videoEvents.count("opening");
        ad.loadAd(request(), "unit-r");
        sim.update(kFrame);
        ad.show();
        sim.update(kFrame);
        sim.update(kFrame);
        return videoEvents.count("opening") == before + 1;
    };

    // The first minute: no-fills, while rewarded videos play.
    EXPECT_EQ(interstitial(), "failed:No fill");
    EXPECT_TRUE(logged("interstitial request capped, no fill: none in the first 60 s"));
    // Without a placement the video network's ad counts as an interstitial and is capped; the
    // "rewardedVideo" placement below is not.
    EXPECT_EQ(video(std::nullopt), "failed");
    EXPECT_TRUE(rewarded());
    EXPECT_EQ(video("rewardedVideo"), "skipped"); // shown, then closed by the viewer

    // After it, one; the next waits 180 s from it, on either network.
    advance(60.1 - sim.now());
    EXPECT_EQ(interstitial(), "loaded");
    EXPECT_EQ(sim.display().interstitialShowing, false); // shown, then closed at once
    // Read two frames after the show, so about 0.03 s late. The check at 179 s still falls inside
    // the 180 s, and the one at 180.1 s falls after it.
    const double shownAt = sim.now();
    EXPECT_EQ(interstitial(), "failed:No fill");
    EXPECT_EQ(video(std::nullopt), "failed");
    advance(shownAt + 91 - sim.now());
    // Refused requests do not restart the wait: after those at 91 s and 179 s, the one at 180.1 s
    // still succeeds.
    EXPECT_EQ(interstitial(), "failed:No fill");
    advance(shownAt + 179 - sim.now());
    EXPECT_EQ(interstitial(), "failed:No fill");
    advance(shownAt + 180.1 - sim.now());
    EXPECT_EQ(video(std::nullopt), "skipped");

    // Away from the window: none, not even one loaded before.
    advance(190);
    auto early = sim.unitNetwork().createInterstitial("unit-early");
    Recorder rec;
    rec.watch(*early);
    early->loadAd(request());
    sim.update(kFrame);
    ASSERT_TRUE(early->isLoaded());
    sim.setFocused(false);
    EXPECT_EQ(interstitial(), "failed:No fill");
    EXPECT_EQ(video(std::nullopt), "failed");
    // The ad was loaded while focused, so this checks the cap at show time as well as at request
    // time.
    early->show();
    sim.update(kFrame);
    EXPECT_EQ(rec.count("opening"), 0u);
    EXPECT_TRUE(rewarded());
    sim.setFocused(true);
    early->show(); // still loaded: it comes up now
    sim.update(kFrame);
    EXPECT_EQ(rec.count("opening"), 1u);
}

TEST_F(SimulatedAdsTest, VideoNetworkFailsWhenNotInitialisedOrNotReady) {
    std::vector<ShowResult> results;
    // One options object serves both shows, so their results collect in the same vector.
    const ads::ShowOptions options{[&](ShowResult r) { results.push_back(r); }};
    use({.loadLatency = 0});
    sim.videoNetwork().show(std::nullopt, options); // before initialise
    sim.videoNetwork().initialize("");               // refused
    EXPECT_FALSE(sim.videoNetwork().isInitialized());
    use({.loadLatency = 0, .videoReady = false});
    sim.videoNetwork().initialize("1234567");
    // Delivers the failure of the show made before initialising. isReady() stays false below
    // because videoReady is off, although the id was accepted.
    sim.update(kFrame);
    EXPECT_FALSE(sim.videoNetwork().isReady());
    sim.videoNetwork().show(std::nullopt, options);
    EXPECT_EQ(results.size(), 1u); // the first failure arrived in that update, the second waits
    sim.update(kFrame);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed, ShowResult::Failed}));
    EXPECT_FALSE(sim.display().interstitialShowing);
}

TEST_F(SimulatedAdsTest, BannersStackAndHideIndividually) {
    use({.loadLatency = 0});
    auto top = sim.unitNetwork().createBanner("top-unit", BannerSize::Standard, BannerPosition::Top);
    auto bottom = sim.unitNetwork().createBanner("bottom-unit", BannerSize::Standard, BannerPosition::Bottom);
    top->loadAd(request());
    bottom->loadAd(request());
    EXPECT_FALSE(sim.display().bannerShowing); // not loaded yet
    sim.update(kFrame);
    auto d = sim.display();
    ASSERT_EQ(d.banners.size(), 2u);
    // With both banners up, the single-banner fields describe the bottom one, which was created
    // and loaded last.
    EXPECT_EQ(d.pos, BannerPosition::Bottom);
    EXPECT_EQ(d.bannerUnitId, "bottom-unit");
    bottom->hide();
    d = sim.display();
    ASSERT_EQ(d.banners.size(), 1u);
    // Once the bottom banner is hidden the same fields fall back to the one still up.
    EXPECT_EQ(d.bannerUnitId, "top-unit");
    // Hiding keeps the load, so the banner returns without a new request; destroying, as done to
    // the top one next, is final.
    bottom->show();
    top->destroy();
    top->show(); // destroyed stays gone
    d = sim.display();
    ASSERT_EQ(d.banners.size(), 1u);
    EXPECT_EQ(d.bannerUnitId, "bottom-unit");
    bottom.reset(); // dropping the last reference removes it too
    EXPECT_FALSE(sim.display().bannerShowing);
}

TEST_F(SimulatedAdsTest, HandlersThatReloadAtOnceDoNotSpinInsideOneUpdate) {
    use({.interstitialFills = false, .loadLatency = 0});
    auto inter = sim.unitNetwork().createInterstitial("i");
    int failures = 0;
    inter->failedToLoad.add([&](const std::string&) {
        if (++failures < 5) inter->loadAd(request()); // bounded, so a fault fails rather than hangs
    });
    inter->loadAd(request());
    // One long step of 10 s: the reload requested by the handler has no latency, yet must wait for
    // the next update. Otherwise all five failures would arrive here.
    sim.update(10.0);
    EXPECT_EQ(failures, 1);
    sim.update(kFrame);
    EXPECT_EQ(failures, 2);
    inter->failedToLoad.clear(); // break the inter -> handler -> inter cycle
}

TEST_F(SimulatedAdsTest, DestroyedAdRaisesNothingMore) {
    // The 0.1 s latency leaves one ad still loading when it is destroyed, while the other has
    // finished within the 0.2 s below.
    use({.loadLatency = 0.1, .viewer = ViewerAction::Manual});
    auto loading = sim.unitNetwork().createInterstitial("loading");
    auto showing = sim.unitNetwork().createInterstitial("showing");
    Recorder a, b;
    a.watch(*loading);
    showing->loadAd(request());
    advance(0.2);
    // Watched only after its load, so an empty record means that neither "opening" nor "closed"
    // came.
    b.watch(*showing);
    showing->show();
    loading->loadAd(request());
    loading->destroy();
    // Destroyed before any update could deliver its "opening": the card goes at once and the
    // waiting event is dropped.
    showing->destroy();
    EXPECT_FALSE(sim.display().interstitialShowing);
    advance(1);
    EXPECT_TRUE(a.events.empty());
    EXPECT_TRUE(b.events.empty());
}

// Handlers may add, remove or even destroy the event while it is being raised. Removal takes
// effect at once, an added handler waits for the next raise, and destroying the event ends the
// raise.
TEST(AdEvent, HandlersChangedDuringRaiseTakeEffectSafely) {
    ads::Event<int> event;
    std::vector<std::string> calls;
    ads::Event<int>::Token second = 0;
    event.add([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.remove(second);                                   // removed before its turn: skipped
        event.add([&](int w) { calls.push_back("late " + std::to_string(w)); }); // waits for the next raise
    });
    // Assigned after the first handler was added, but that handler captures the variable by
    // reference and so sees the real token when it runs.
    second = event.add([&](int) { calls.push_back("second"); });
    // An empty handler is not added and gets token 0, which no subscriber can mistake for a real
    // one.
    EXPECT_EQ(event.add({}), 0u);
    event.raise(1);
    EXPECT_EQ(calls, std::vector<std::string>{"first 1"});

    auto owned = std::make_unique<ads::Event<>>();
    bool after = false;
    owned->add([&] { owned.reset(); }); // handler destroys the event's owner
    owned->add([&] { after = true; });
    owned->raise();
    // The second handler was still registered when the event went away, and it must not be called.
    EXPECT_FALSE(after);
}

} // namespace
