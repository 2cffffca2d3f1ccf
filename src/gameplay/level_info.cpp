/*
 * Ties the level facts to the names scenes store them under and gives one lookup for them, which
 * passes a missing level through as null, so callers test only the result.
 */
#include "gameplay/level_info.h"

#include "platform/engine/object.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(LevelInfo) {
    r.field("weather", &LevelInfo::weather)
        .field("gate", &LevelInfo::gate)
        .field("gateOpenState", &LevelInfo::gateOpenState)
        .field("traffic", &LevelInfo::traffic)
        .field("openAtStart", &LevelInfo::openAtStart)
        .field("openAtStartState", &LevelInfo::openAtStartState)
        .field("starTimeLeft", &LevelInfo::starTimeLeft);
}

const LevelInfo* levelInfo(const engine::GameObject* level) {
    return level ? level->getComponent<LevelInfo>() : nullptr;
}
