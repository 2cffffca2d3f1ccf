/*
 * Hands nine component classes to the engine's reflection in two batches; each is named as a
 * template argument, so its header has to be included here.
 */
#include "gameplay/register.h"

#include "gameplay/compass_arrow.h"
#include "gameplay/game_play.h"
#include "gameplay/level_info.h"
#include "gameplay/mission_record.h"
#include "gameplay/play_ui.h"
#include "gameplay/progress_manager.h"
#include "gameplay/rotate.h"
#include "gameplay/speedometer.h"
#include "gameplay/vehicle_rescue.h"
#include "platform/engine/reflection.h"

namespace gameplay {
void registerTypes() {
    engine::registerClasses<PlayUI, GamePlay, LevelInfo, MissionRecord>();
    engine::registerClasses<ProgressManager, CompassArrow, rotate, Speedometer, VehicleRescue>();
}
}
