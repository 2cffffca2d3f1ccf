#pragma once

#include "platform/ads/ad_request.h"
#include "platform/ads/event.h"

#include <memory>
#include <string>
#include <string_view>

namespace ads {

// The ad-unit network: banners, interstitials and rewarded videos, each
// served for an ad-unit id and loaded with an AdRequest. Every event below is
// raised on the frame thread.

enum class BannerPosition { Top, Bottom };
std::string_view toString(BannerPosition position);

enum class BannerSize { Standard }; // the network's standard phone strip

struct Reward {
    std::string type;
    double amount = 0;
};

// Events every ad of this network raises.
struct AdEvents {
    Event<> loaded;
    Event<const std::string&> failedToLoad; // the network's message
    Event<> opening;                        // a full-screen ad came up
    Event<> closed;                         // a full-screen ad went away
};

// A strip ad at the top or bottom of the screen. A loaded banner shows
// until hide() or destroy(); show() brings a hidden one back.
class BannerView : public AdEvents {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual const std::string& unitId() const = 0;
    virtual BannerPosition position() const = 0;
};

// A full-screen ad shown once per load.
class InterstitialAd : public AdEvents {
public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // Shows a loaded ad (opening, then closed when the viewer leaves it);
    // does nothing when none is loaded.
    virtual void show() = 0;
    virtual void destroy() = 0;
    virtual const std::string& unitId() const = 0;
};

// The network's one shared rewarded-video object: load, show, and hear
// `rewarded` when the viewer earned the reward (before `closed`).
class RewardedVideoAd : public AdEvents {
public:
    virtual ~RewardedVideoAd() = default;
    virtual void loadAd(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    Event<const Reward&> rewarded;
};

class AdUnitNetwork {
public:
    virtual ~AdUnitNetwork() = default;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, BannerSize size,
                                                     BannerPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
    virtual RewardedVideoAd& rewardedVideo() = 0;
};

} // namespace ads
