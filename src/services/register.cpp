#include "services/register.h"

#include "platform/engine/reflection.h"
#include "services/ads_sdk_manager.h"
#include "services/sound_manager.h"

namespace services {

void registerTypes() { engine::registerClasses<AdsSDKManager, SoundManager>(); }

} // namespace services
