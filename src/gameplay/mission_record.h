#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

class LevelInfo;

// The completion panel's record of a win: the time it took, the level's best
// time and 1..3 stars by the time left, saved per level; a first win and a
// new best time say so. The mission controller reports each win here.
class MissionRecord : public engine::Component {
    CONVOY_COMPONENT(MissionRecord)
public:
    // ---- configured ----------------------------------------------------------
    engine::Ref<engine::Text> timeText;   // "Time 01:05"
    engine::Ref<engine::Text> bestText;   // "Best 00:58"
    engine::Ref<engine::Text> recordText; // "First win!", "New best time!" or nothing
    std::vector<engine::Ref<engine::Image>> stars; // three, lit gold as earned
    engine::Color earnedColor{1.0f, 0.8f, 0.2f, 1};
    engine::Color unearnedColor{0.3f, 0.32f, 0.4f, 1};

    // ---- state -------------------------------------------------------------
    int seconds = -1; // the last win's time
    int earned = 0;   // the last win's stars

    // A win of level `levelIndex` that took `taken` seconds with `timeLeft`
    // left of a limit of `limit`, by the level's thresholds (`info` may be null).
    void recordWin(int levelIndex, int taken, int timeLeft, int limit, const LevelInfo* info);
};
