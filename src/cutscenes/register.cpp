#include "cutscenes/register.h"

#include "cutscenes/instant_hand_off.h"
#include "cutscenes/start_scene_cam_controller.h"
#include "platform/engine/reflection.h"

namespace cutscenes {
void registerTypes() { engine::registerClasses<StartSceneCamController, InstantHandOff>(); }
}
