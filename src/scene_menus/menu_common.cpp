#include "scene_menus/menu_common.h"

#include "platform/engine/engine.h"
#include "services/ads_sdk_manager.h"

namespace scene_menus {

AdsSDKManager* liveAdManager() {
    engine::Engine* e = engine::Engine::current();
    return e ? e->findObjectOfType<AdsSDKManager>() : nullptr;
}

engine::Routine interstitialAfter(double delay) {
    co_await engine::waitSeconds(delay);
    if (AdsSDKManager* ads = liveAdManager()) ads->ShowAdd();
}

void startAdRoutine(engine::Component& owner, double delay) {
    owner.startRoutine(interstitialAfter(delay), "interstitialAfter");
}

void requestTopBanner() {
    if (AdsSDKManager* ads = liveAdManager()) ads->showBanner(ads::BannerPosition::Top);
}

} // namespace scene_menus
