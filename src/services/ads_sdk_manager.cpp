/*
 * Runs interstitials, banners and rewarded videos over two ad networks. Awake claims the single
 * live slot and reads the ids; Start then initializes the video network and loads a first
 * interstitial without showing it. Requests pass through networksFor, which hands out the networks
 * or logs why the request is skipped. The networks answer later through handlers and result
 * callbacks, which show what has loaded, fall back to the other network or tell the subscribers.
 * The rotation counters and the pending-show flags carry state from one call to the next, so the
 * order in which they are set matters.
 */
#include "services/ads_sdk_manager.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

#include "platform/ads/ads_runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/resources.h"
#include "platform/engine/single_live.h"
#include "platform/text/md5.h"

namespace {

using Single = engine::SingleLive<AdsSDKManager, engine::FirstClaimWins>;

constexpr const char* kIdsResource = "AdIds";
constexpr const char* kInterstitialKey = "AdMobInterIDAndroid";
constexpr const char* kBannerKey = "AdMobBannerIDAndroid";
constexpr const char* kRewardedKey = "AdMobRewardVideoIDAndroid";
constexpr const char* kGameIdKey = "UnityGameIDIDAndroid";
// loadIds checks exactly this list. A new key has to be added here too, or its absence would first
// be noticed when a request asks getValueFromXml for it.
constexpr std::array<const char*, 4> kIdKeys{kInterstitialKey, kBannerKey, kRewardedKey, kGameIdKey};
constexpr const char* kRewardedPlacement = "rewardedVideo";

std::string upperCase(std::string s) {
    // The inner cast is needed because toupper is undefined for negative arguments other than EOF,
    // and a plain char may be negative for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An empty string counts as blank, since the loop finds nothing to reject. An element without text
// is therefore treated by loadIds like a missing one.
bool blank(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isspace(c)) return false;
    return true;
}

// Shortest form that reads back as the same value: 1 -> "1", 2.5 -> "2.5".
std::string decimal(double value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (ec != std::errc()) return std::to_string(value);
    // to_chars writes no terminating zero, so the string is built from the pointer range.
    return std::string(buffer.data(), end);
}

// Kept as a service of the engine, not in the manager, so subscriptions do not depend on a manager
// existing and outlast one that is destroyed.
struct RewardedSubscribers {
    RewardedEvent event;
};

void tell(engine::Engine& e, VideoResult result) { AdsSDKManager::RewardedVideo(e).raise(result); }

} // namespace

// showBanner is overloaded, so its address alone would be ambiguous; the cast registers the form
// taking an int.
CONVOY_REFLECT(AdsSDKManager) {
    r.field("TestAdmobAds", &AdsSDKManager::TestAdmobAds)
        .field("ChildDirectedTreatment", &AdsSDKManager::ChildDirectedTreatment)
        .state("temp", &AdsSDKManager::temp)
        .state("temp1", &AdsSDKManager::temp1)
        .method("ShowAdd", &AdsSDKManager::ShowAdd)
        .method("showBanner", static_cast<void (AdsSDKManager::*)(int)>(&AdsSDKManager::showBanner))
        .method("Hidebanner", &AdsSDKManager::Hidebanner)
        .method("showRewardVideo", &AdsSDKManager::showRewardVideo);
}

// ---- creation and first frame ----------------------------------------------

RewardedEvent& AdsSDKManager::RewardedVideo(engine::Engine& e) { return e.ensureService<RewardedSubscribers>().event; }

AdsSDKManager* AdsSDKManager::instance(engine::Engine& e) { return Single::current(e); }

AdsSDKManager* AdsSDKManager::Instance(engine::Engine& e) {
    if (AdsSDKManager* live = Single::instance(e)) return live;
    engine::GameObject* object = e.createObject("AdsSDKManager");
    object->addComponent<AdsSDKManager>(); // its Awake claims the live slot and reads the ids
    object->setSurviveSceneLoads(true);
    return Single::current(e);
}

void AdsSDKManager::Awake() {
    // A copy arriving with a later scene: its object goes at the end of the frame.
    if (!Single::claim(this)) return;
    // A copy that lost the claim returns before this line and keeps false. Start and networksFor
    // both test the flag, so such a copy starts nothing and serves no requests.
    claimed_ = true;
    loadIds();
}

// Each check returns at its first failure with one error line, and adsEnabled_ becomes true only
// after the last one. Code that sees it true can rely on a parsed document with text under all
// four keys.
void AdsSDKManager::loadIds() {
    const std::optional<std::string> ids = engine().resources().text(kIdsResource);
    if (!ids) {
        disableAds("AdsSDKManager: the ad ids resource \"AdIds\" was not found; ads are disabled");
        return;
    }
    engine().log().info(*ids);

    std::string error;
    xmlDoc = text::XmlDocument::parse(*ids, &error);
    if (!xmlDoc) {
        disableAds("AdsSDKManager: the ad ids resource \"AdIds\" is not usable (" + error + "); ads are disabled");
        return;
    }

    // Collects all the gaps before reporting, so one line names them together: with the banner and
    // game ids blank it reads "AdMobBannerIDAndroid, UnityGameIDIDAndroid".
    std::string missing;
    for (const char* key : kIdKeys) {
        const std::optional<std::string> value = xmlDoc->firstNodeText(key);
        if (value && !blank(*value)) continue;
        if (!missing.empty()) missing += ", ";
        missing += key;
    }
    if (!missing.empty()) {
        disableAds("AdsSDKManager: the ad ids resource \"AdIds\" has no id for " + missing + "; ads are disabled");
        return;
    }

    if (!ads::runtime(engine())) {
        disableAds("AdsSDKManager: no ad networks are installed; ads are disabled");
        return;
    }
    adsEnabled_ = true;
}

void AdsSDKManager::disableAds(const std::string& reason) {
    adsEnabled_ = false;
    engine().log().error(reason);
}

void AdsSDKManager::Start() {
    if (!claimed_) return;
    engine().app().setSleepTimeout(engine::AppServices::kNeverSleep);
    // Ads that are off were reported at creation; start-up has nothing to do.
    ads::SimulatedAds* networks = adsEnabled_ ? ads::runtime(engine()) : nullptr;
    if (!networks) return;
    networks->videoNetwork().initialize(getValueFromXml(kGameIdKey));
    makeInterstitialOptions();
    // Loaded ahead with no show handler, so the first showFirstInterstitial can show it at once if
    // it has arrived by then.
    loadInterstitial(*networks, false);
    if (TestAdmobAds) showBanner(ads::BannerPosition::Top);
}

ads::SimulatedAds* AdsSDKManager::networksFor(const char* request) const {
    const char* why = nullptr;
    ads::SimulatedAds* networks = nullptr;
    // The order matters: the networks are looked up only when the first two tests pass, and the
    // assignment inside the last condition is what fills the return value. A non-null result
    // therefore means no reason was found.
    if (!claimed_) why = "this copy is not the live ad manager";
    else if (!adsEnabled_) why = "ads are disabled";
    else if (!(networks = ads::runtime(engine()))) why = "no ad networks are installed";
    if (why) engine().log().warning(std::string("AdsSDKManager: ") + why + "; " + request + " skipped");
    return networks;
}

// ---- requests -----------------------------------------------------------------

ads::AdRequest AdsSDKManager::adRequest() const {
    ads::AdRequest::Builder builder;
    if (TestAdmobAds) builder.addTestDevice(upperCase(engine().app().deviceUniqueIdentifier()));
    builder.tagForChildDirectedTreatment(ChildDirectedTreatment);
    return builder.build();
}

ads::AdRequest AdsSDKManager::rewardedRequest() const {
    // Unlike adRequest, this names no test device, even with TestAdmobAds on; only the
    // child-directed tag is sent.
    return ads::AdRequest::Builder().tagForChildDirectedTreatment(ChildDirectedTreatment).build();
}

// ---- interstitials --------------------------------------------------------------

void AdsSDKManager::ShowAdd() {
    // Tested before the rotation, so a skipped request leaves temp as it was.
    if (!networksFor("interstitial request")) return;
    engine::Log& log = engine().log();
    // From temp 1 the calls go first network, second network, first network, and so on. The turn
    // passes on whether or not an ad came up, and a value other than 1 or 2 shows nothing and
    // stays.
    if (temp == 2) {
        log.info("ShowUnity");
        showSecondInterstitial();
        temp = 1;
    } else if (temp == 1) {
        log.info("showAdmobInter");
        showFirstInterstitial();
        temp = 2;
    }
    log.info(std::to_string(temp));
}

void AdsSDKManager::makeInterstitialOptions() {
    // The network may answer after this manager is gone, so the callback holds a Ref and looks it
    // up again instead of using a raw this.
    const engine::Ref<AdsSDKManager> self(this);
    options = ads::ShowOptions{};
    options.resultCallback = [self](ads::ShowResult result) {
        if (AdsSDKManager* manager = self.get()) manager->onInterstitialResult(result);
    };
}

void AdsSDKManager::dropLateInterstitial() {
    // Taking the handler off cancels only the showing, not the load. If the ad arrives later, the
    // next showFirstInterstitial finds it loaded and shows it immediately.
    if (interstitial && showOnLoad_ && !interstitial->isLoaded()) interstitial->loaded.remove(showOnLoad_);
    showOnLoad_ = 0;
    if (secondShowPending_) fallbackDropped_ = true;
}

void AdsSDKManager::onInterstitialResult(ads::ShowResult result) {
    secondShowPending_ = false;
    // Reads and clears the mark in one step, so a drop affects one result and cannot suppress the
    // fallback of a later show.
    const bool dropped = std::exchange(fallbackDropped_, false);
    switch (result) {
    case ads::ShowResult::Failed:
        // The fallback leaves temp alone. After a second-network turn temp is 1, so the next
        // ShowAdd goes to the first network again. A first-network load that fails does not come
        // back here, so the two cannot call each other in a loop.
        if (!dropped) showFirstInterstitial();
        break;
    case ads::ShowResult::Skipped: engine().log().info("The ad was skipped before reaching the end."); break;
    case ads::ShowResult::Finished: engine().log().info("The ad was successfully shown."); break;
    }
}

void AdsSDKManager::loadInterstitial(ads::SimulatedAds& networks, bool showWhenLoaded) {
    // Replaces the previous ad. Handlers are attached to the new one before loadAd, so even a load
    // that completes inside that call is not missed.
    interstitial = networks.unitNetwork().createInterstitial(getValueFromXml(kInterstitialKey));
    ads::InterstitialAd* ad = interstitial.get();
    // A failed load is not retried: the next show loads a new one.
    ad->failedToLoad.add([](const std::string&) {});
    // The ad raises its own events, so it is alive whenever this runs.
    showOnLoad_ = showWhenLoaded ? ad->loaded.add([ad] { ad->show(); }) : 0;
    ad->loadAd(adRequest());
}

void AdsSDKManager::showFirstInterstitial() {
    ads::SimulatedAds* networks = networksFor("interstitial");
    if (!networks) return;
    // An ad that is absent, still loading or no longer loaded takes the other path: a new one is
    // created that shows itself on arrival.
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
        return;
    }
    loadInterstitial(*networks, true);
}

void AdsSDKManager::showSecondInterstitial() {
    ads::SimulatedAds* networks = networksFor("interstitial");
    if (!networks) return;
    if (!options.resultCallback) makeInterstitialOptions(); // asked for before the first frame
    // Both flags are set before show. Were they set afterwards, a result delivered during the call
    // would be overwritten and the show would seem to be pending still.
    secondShowPending_ = true;
    fallbackDropped_ = false;
    networks->videoNetwork().show(std::nullopt, options);
}

// ---- banners ----------------------------------------------------------------------

void AdsSDKManager::showBanner(ads::BannerPosition position) {
    ads::SimulatedAds* networks = networksFor("banner request");
    if (!networks) return;
    bannerView = networks->unitNetwork().createBanner(getValueFromXml(kBannerKey), ads::BannerSize::Standard, position);
    banners_.push_back(bannerView);
    // The handler captures a raw pointer because a shared_ptr held by the banner's own handler
    // would keep the banner alive forever; banners_ does the owning.
    ads::BannerView* banner = bannerView.get();
    banner->loaded.add([banner] { banner->show(); });
    banner->loadAd(adRequest());
}

void AdsSDKManager::showBanner(int position) {
    if (position != static_cast<int>(ads::BannerPosition::Top) &&
        position != static_cast<int>(ads::BannerPosition::Bottom)) {
        engine().log().warning("AdsSDKManager: banner position " + std::to_string(position) +
                               " is neither 0 (top) nor 1 (bottom); showing the banner at the top");
        position = static_cast<int>(ads::BannerPosition::Top);
    }
    // The cast selects the enum overload, so this is not a call to itself.
    showBanner(static_cast<ads::BannerPosition>(position));
}

void AdsSDKManager::Hidebanner() {
    if (!networksFor("banner hiding")) return;
    // Affects the latest banner only. Earlier ones held in banners_ stay as they are, and without
    // a banner nothing happens.
    if (bannerView) bannerView->hide();
}

// ---- rewarded videos ----------------------------------------------------------------

void AdsSDKManager::showRewardVideo() {
    if (!networksFor("rewarded video request")) return;
    // Rotates like ShowAdd but on its own counter, so interstitials do not shift the turn of
    // rewarded videos.
    if (temp1 == 2) {
        showSecondRewardedVideo();
        temp1 = 1;
    } else if (temp1 == 1) {
        showFirstRewardedVideo();
        temp1 = 2;
    }
}

void AdsSDKManager::showFirstRewardedVideo() {
    ads::SimulatedAds* networks = networksFor("rewarded video");
    if (!networks) return;
    rewardBasedVideo = &networks->unitNetwork().rewardedVideo();
    // Must come before loadAd, since the loaded handler is what shows the video.
    attachRewardedHandlers(*rewardBasedVideo);
    rewardBasedVideo->loadAd(rewardedRequest(), getValueFromXml(kRewardedKey));
}

void AdsSDKManager::attachRewardedHandlers(ads::RewardedVideoAd& video) {
    // Once per shared object: each load is shown once and each outcome told once.
    if (handlersAttachedTo_ == &video && video.loaded.contains(loadedHandler_)) return;
    handlersAttachedTo_ = &video;

    // The shared object outlives this manager; its handlers go quiet once the manager is gone.
    const engine::Ref<AdsSDKManager> self(this);
    ads::RewardedVideoAd* shared = &video;
    loadedHandler_ = video.loaded.add([self, shared] {
        if (!self) return;
        shared->show();
        self->engine().log().info("HandleRewardBasedVideoLoaded event received");
    });
    video.failedToLoad.add([self](const std::string& message) {
        AdsSDKManager* manager = self.get();
        if (!manager) return;
        // A failed load moves straight to the second network without touching temp1, which is 2
        // after a first-network turn, so the next request uses the second network too.
        manager->showSecondRewardedVideo();
        manager->engine().log().info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
    });
    video.rewarded.add([self](const ads::Reward& reward) {
        if (!self) return;
        tell(self->engine(), VideoResult::success);
        self->engine().log().info("HandleRewardBasedVideoRewarded event received for " + decimal(reward.amount) + " " +
                                  reward.type);
    });
    video.closed.add([self] {
        if (!self) return;
        tell(self->engine(), VideoResult::fail);
        self->engine().log().info("HandleRewardBasedVideoClosed event received");
    });
}

void AdsSDKManager::showSecondRewardedVideo() {
    ads::SimulatedAds* networks = networksFor("rewarded video");
    if (!networks) return;
    ads::ShowOptions rewardedOptions;
    // Captures the engine instead of the manager, so the outcome reaches subscribers even if the
    // manager has gone. A failure here ends as error; there is no way back to the first network.
    rewardedOptions.resultCallback = [e = &engine()](ads::ShowResult result) {
        switch (result) {
        case ads::ShowResult::Failed:
            tell(*e, VideoResult::error);
            e->log().error("Video failed to show");
            break;
        case ads::ShowResult::Skipped:
            tell(*e, VideoResult::fail);
            e->log().warning("Video was skipped - Do NOT reward the player");
            break;
        case ads::ShowResult::Finished:
            tell(*e, VideoResult::success);
            e->log().info("Video completed - Offer a reward to the player");
            break;
        }
    };
    networks->videoNetwork().show(std::string(kRewardedPlacement), std::move(rewardedOptions));
}

// ---- ids and digests ------------------------------------------------------------------

std::string AdsSDKManager::getValueFromXml(const std::string& key) const {
    // Both failures return an empty string after a warning, so callers need no separate error
    // path.
    if (!xmlDoc) {
        engine().log().warning("AdsSDKManager: no ad ids are loaded; no value for \"" + key + "\"");
        return {};
    }
    std::string error;
    if (std::optional<std::string> value = xmlDoc->firstNodeText(key, &error)) return std::move(*value);
    engine().log().warning("AdsSDKManager: no ad id for \"" + key + "\" (" + error + ")");
    return {};
}

std::string AdsSDKManager::CreateMD5(const std::string& input) { return text::md5UpperHex(input); }

