#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ads/event.h"
#include "platform/ads/unit_network.h"
#include "platform/ads/video_network.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/text/xml.h"

namespace ads {
class SimulatedAds;
}

// How a rewarded video ended.
enum class VideoResult { success = 0, fail = 1, error = 2 };

// Told the outcome of one rewarded video.
using RewardedDelegate = std::function<void(VideoResult)>;
using RewardedEvent = ads::Event<VideoResult>;
static_assert(std::is_same_v<RewardedEvent::Handler, RewardedDelegate>);

// The game's advertising service: one manager for the whole run, across scene
// loads. Interstitials alternate between the ad-unit network and the video
// network, a failure on one falls back to the other, banners come from the
// ad-unit network, and rewarded videos (also alternating) report how they
// ended through RewardedVideo.
//
// The ad ids come from the text resource "AdIds" (one XML element per key).
// When the resource is missing, is not XML, lacks a key, or no ad networks
// are installed, the manager writes one error line at creation and ads stay
// off for the run: every request is skipped with a warning.
class AdsSDKManager : public engine::Component {
    CONVOY_COMPONENT(AdsSDKManager)

public:
    // ---- configured -----------------------------------------------------
    // Test mode: first-network interstitial and banner requests name this
    // device as a test device, and a top banner is requested on the first frame.
    bool TestAdmobAds = false;
    // The child-directed tag sent with every first-network request.
    bool ChildDirectedTreatment = true;

    // ---- state ----------------------------------------------------------
    // Subscribers told the outcome of each rewarded video of `engine`'s run,
    // in subscription order.
    static RewardedEvent& RewardedVideo(engine::Engine& engine);
    // The first-network interstitial most recently created.
    std::shared_ptr<ads::InterstitialAd> interstitial;
    // The parsed "AdIds" resource (empty when it could not be read).
    std::optional<text::XmlDocument> xmlDoc;
    // Second-network show options for interstitials; made on the first frame.
    ads::ShowOptions options;
    // The live manager of `engine`'s run (the one that claimed the single
    // live slot), or null.
    static AdsSDKManager* instance(engine::Engine& engine);
    // Interstitial rotation: 1 = first network next, 2 = second network next.
    int temp = 1;
    // The banner most recently created.
    std::shared_ptr<ads::BannerView> bannerView;
    // The ad-unit network's single shared rewarded-video object (owned by the network).
    ads::RewardedVideoAd* rewardBasedVideo = nullptr;
    // Rewarded-video rotation, same coding as temp.
    int temp1 = 1;

    // ---- interface ------------------------------------------------------
    // The live manager; when there is none, the first one among the loaded
    // objects, or else a new object "AdsSDKManager" that survives scene loads.
    static AdsSDKManager* Instance(engine::Engine& engine);

    // Shows one interstitial, alternating networks.
    void ShowAdd();
    // The moment the last interstitial was asked for has passed (a pause
    // that has ended): one still loading does not come up when it loads (it
    // stays loaded for the next request), nor does the fallback of a
    // second-network show that fails from now on. A card already up stays.
    void dropLateInterstitial();
    // Requests a first-network banner at `position`; earlier banners stay.
    void showBanner(ads::BannerPosition position);
    // The same with the position coded as a number: 0 top, 1 bottom
    // (anything else is reported and shown at the top).
    void showBanner(int position);
    // Hides the most recent banner.
    void Hidebanner();
    // Shows one rewarded video, alternating networks; the outcome arrives
    // through RewardedVideo (a first-network video watched to the end reports
    // success and then, on closing, fail: the first success is decisive).
    void showRewardVideo();
    // The id stored under `key` in "AdIds"; empty (with a warning) when there is none.
    std::string getValueFromXml(const std::string& key) const;
    // MD5 of the input's ASCII bytes as 32 upper-case hexadecimal digits.
    static std::string CreateMD5(const std::string& input);

    // False when the ids could not be read or no ad networks are installed.
    bool adsEnabled() const { return adsEnabled_; }

    void Awake() override;
    void Start() override;

private:
    void loadIds();
    void disableAds(const std::string& reason);
    // The networks when a request may go ahead; otherwise nullptr after a
    // warning that names the skipped request.
    ads::SimulatedAds* networksFor(const char* request) const;
    ads::AdRequest adRequest() const;
    ads::AdRequest rewardedRequest() const;
    void makeInterstitialOptions();
    void onInterstitialResult(ads::ShowResult result);
    void loadInterstitial(ads::SimulatedAds& networks, bool showWhenLoaded);
    void showFirstInterstitial();
    void showSecondInterstitial();
    void showFirstRewardedVideo();
    void showSecondRewardedVideo();
    void attachRewardedHandlers(ads::RewardedVideoAd& video);

    bool claimed_ = false;    // this copy holds the single live slot
    bool adsEnabled_ = false; // ids read and networks present
    // Every banner requested so far: a banner stays up until it is hidden,
    // so the manager keeps each one alive, not only the latest.
    std::vector<std::shared_ptr<ads::BannerView>> banners_;
    // The shared rewarded-video object the handlers are attached to, and the
    // token of its loaded handler (to recognise the same object again).
    ads::RewardedVideoAd* handlersAttachedTo_ = nullptr;
    ads::Event<>::Token loadedHandler_ = 0;
    // The loaded handler that shows `interstitial` once it arrives (0: none),
    // and whether a second-network show still owes its result.
    ads::Event<>::Token showOnLoad_ = 0;
    bool secondShowPending_ = false;
    bool fallbackDropped_ = false;
};
