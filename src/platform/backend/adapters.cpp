/*
 * Copies the state of the radar minimap and of the simulated ad display into plain views for the
 * window to draw. Each call builds its view from scratch and nothing is kept here between calls,
 * so a view shows its source as it stood at the moment of the call.
 */
#include "platform/backend/adapters.h"

#include "platform/ads/house_ads.h"
#include "platform/ads/simulated_ads.h"
#include "platform/radar/minimap.h"

namespace backend {

RadarView radarFromMinimap(engine::Engine& engine) {
    RadarView v;
    radar::MinimapController* m = radar::MinimapController::instance(engine);
    // With no usable minimap or player the view goes back as constructed, before show is set.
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
    // Route points become fractions of the range: 30 away at range 60 gives 0.5. A range of zero
    // or less divides by 1 instead.
    const float range = v.range > 0 ? v.range : 1.0f;
    for (const engine::Vec2& p : m->routeAhead()) v.route.push_back({p.x / range, p.y / range});
    return v;
}

AdCreative creativeOf(const ads::HouseAd& a) {
    return {std::string(a.title), std::string(a.line), std::string(a.picture), std::string(a.action),
            std::string(ads::kStudioName)};
}

AdView adViewOf(const ads::AdDisplay& d) {
    AdView v;
    v.card = d.interstitialShowing;
    switch (d.cardKind) {
    case ads::CardKind::Interstitial: v.cardTitle = "Sponsored"; break;
    case ads::CardKind::RewardedVideo: v.cardTitle = "Rewarded video"; break;
    case ads::CardKind::VideoAd: v.cardTitle = "Video ad"; break;
    }
    v.cardAd = creativeOf(ads::houseAd(d.cardCreative));
    v.secondsShown = d.secondsShown;
    v.viewSeconds = d.viewSeconds;
    v.banner = d.bannerShowing;
    v.bannerTop = d.pos == ads::BannerPosition::Top;
    for (const auto& b : d.banners) (b.position == ads::BannerPosition::Top ? v.bannerAtTop : v.bannerAtBottom) = true;
    v.bannerAd = creativeOf(ads::houseAdForUnit(d.bannerUnitId));
    return v;
}

} // namespace backend
