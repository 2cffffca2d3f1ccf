/*
 * Hands the service component classes to the engine's registration in three calls; a new service
 * component has to join one of these lists to be registered here.
 */
#include "services/register.h"

#include "platform/engine/reflection.h"
#include "services/ads_sdk_manager.h"
#include "services/custom_cross_promo.h"
#include "services/rate_us.h"
#include "services/rate_us_script.h"
#include "services/sound_manager.h"
#include "services/universal_analytics.h"

namespace services {

void registerTypes() {
    engine::registerClasses<AdsSDKManager, SoundManager>();
    engine::registerClasses<UniversalAnalytics>();
    engine::registerClasses<RateUsScript, RateUs, CustomCrossPromo>();
}

} // namespace services
