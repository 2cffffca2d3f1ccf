#include "platform/backend/adapters.h"

#include "platform/ads/simulated_ads.h"
#include "platform/radar/minimap.h"

namespace backend {

RadarView radarFromMinimap(engine::Engine& engine) {
    RadarView v;
    radar::MinimapController* m = radar::MinimapController::instance(engine);
    if (!m || !m->isActiveAndEnabled()) return v;
    engine::GameObject* player = m->player.get();
    if (!player || !player->activeInHierarchy()) return v;
    v.show = true;
    v.playerPosition = player->transform().position();
    v.player = player;
    v.heading = m->rotateWithPlayer ? m->playerHeading() : 0.0f;
    v.range = m->range;
    for (const auto& b : m->blips()) {
        RadarBlip rb;
        rb.mapPosition = b.mapPosition;
        rb.inRange = b.inRange;
        v.blips.push_back(rb);
    }
    return v;
}

AdView adViewOf(const ads::AdDisplay& d) {
    AdView v;
    v.card = d.interstitialShowing;
    switch (d.cardKind) {
    case ads::CardKind::Interstitial: v.cardTitle = "Interstitial"; break;
    case ads::CardKind::RewardedVideo: v.cardTitle = "Rewarded video"; break;
    case ads::CardKind::VideoAd: v.cardTitle = "Video ad"; break;
    }
    v.cardDetail = d.interstitialUnitId;
    v.secondsShown = d.secondsShown;
    v.viewSeconds = d.viewSeconds;
    v.banner = d.bannerShowing;
    v.bannerTop = d.pos == ads::BannerPosition::Top;
    for (const auto& b : d.banners) (b.position == ads::BannerPosition::Top ? v.bannerAtTop : v.bannerAtBottom) = true;
    v.bannerText = d.bannerUnitId.empty() ? "Test banner" : "Test banner  " + d.bannerUnitId;
    return v;
}

} // namespace backend
