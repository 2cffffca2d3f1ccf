/*
 * Looks the ad manager up afresh for each request and quietly does nothing when there is none, so
 * the menus also run without advertising.
 */
#include "scene_menus/menu_common.h"

#include "platform/engine/engine.h"
#include "services/ads_sdk_manager.h"

namespace scene_menus {

AdsSDKManager* liveAdManager(engine::Engine& e) { return e.findObjectOfType<AdsSDKManager>(); }

engine::Routine interstitialAfter(engine::Engine& e, double delay) {
    co_await engine::waitSeconds(delay);
    // Looked up after the wait, so no manager pointer is held while the routine is suspended.
    if (AdsSDKManager* ads = liveAdManager(e)) ads->ShowAdd();
}

void startAdRoutine(engine::Component& owner, double delay) {
    owner.startRoutine(interstitialAfter(owner.engine(), delay), "interstitialAfter");
}

void requestTopBanner(engine::Engine& e) {
    if (AdsSDKManager* ads = liveAdManager(e)) ads->showBanner(ads::BannerPosition::Top);
}

} // namespace scene_menus
