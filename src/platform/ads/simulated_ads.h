#pragma once

#include "platform/ads/sim_settings.h"
#include "platform/ads/unit_network.h"
#include "platform/ads/video_network.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ads {

namespace detail {
struct SimCore;
}

// The full-screen card a window backend draws while an ad is up.
enum class CardKind { Interstitial, RewardedVideo, VideoAd };
const char* toString(CardKind kind);

struct BannerStrip {
    BannerPosition position = BannerPosition::Top;
    std::string unitId;
};

// What the simulated networks have on screen right now.
struct AdDisplay {
    bool interstitialShowing = false; // a full-screen card of any kind is up
    CardKind cardKind = CardKind::Interstitial;
    std::string interstitialUnitId;   // its ad-unit id, or the video placement
    double secondsShown = 0;          // how long it has been up
    double viewSeconds = 0;           // its length (see SimulationSettings)
    int cardCreative = 0;             // the house ad it shows (houseAd(); counts up with each card)

    bool bannerShowing = false;       // at least one banner is visible
    BannerPosition pos = BannerPosition::Top; // the newest visible banner
    std::string bannerUnitId;
    std::vector<BannerStrip> banners; // every visible banner, oldest first
};

// Both ad networks, simulated on one screen and one clock, for headless runs
// and the desktop window. Nothing happens between frames: loads complete,
// viewers act and every event and result callback fires from inside
// update(), which the engine calls once per frame on the frame thread. Calls
// into the networks never raise an event before they return; an event raised
// by a handler inside update() fires at the next update() at the earliest.
// At most one full-screen ad is up at a time, across both networks.
// Interstitials are frequency-capped as the settings say (see
// SimulationSettings); rewarded videos are not.
class SimulatedAds {
public:
    using Logger = std::function<void(const std::string&)>;

    explicit SimulatedAds(SimulationSettings settings = {}, Logger logger = {});
    ~SimulatedAds();
    SimulatedAds(const SimulatedAds&) = delete;
    SimulatedAds& operator=(const SimulatedAds&) = delete;

    AdUnitNetwork& unitNetwork();
    VideoNetwork& videoNetwork();

    // Advances the simulation by `realSeconds` (negative or non-finite counts
    // as 0) and fires whatever fell due, in due-time order, ties in the order
    // they were scheduled.
    void update(double realSeconds);

    AdDisplay display() const;

    // The close control of the full-screen card: takes the card down at once;
    // its events (closed, or the video result) fire at the next update(). It
    // counts as watched when the card has been up for viewSeconds. Returns
    // false when no card is up.
    bool closeInterstitial();

    // Whether the game's window has the focus (the frequency caps serve no
    // interstitial while it has not, unless the settings allow it).
    void setFocused(bool focused);
    bool focused() const;

    // New settings apply to loads and shows that start afterwards.
    const SimulationSettings& settings() const;
    void setSettings(SimulationSettings settings);
    // Log lines such as "Ads: interstitial shown (unit ...)". No logger: silent.
    void setLogger(Logger logger);

    double now() const; // simulated seconds since construction

private:
    std::shared_ptr<detail::SimCore> core_;
    std::unique_ptr<AdUnitNetwork> unitNetwork_;
    std::unique_ptr<VideoNetwork> videoNetwork_;
};

} // namespace ads
