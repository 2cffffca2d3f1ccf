#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/named_enum.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

// Which way a timed bar runs.
enum class ProgressType { FILLIN = 0, FILLOUT = 1 };

namespace engine {
CONVOY_NAMED_ENUM(ProgressType, "progress type", {ProgressType::FILLIN, "FILLIN"}, {ProgressType::FILLOUT, "FILLOUT"});
}

// A timed bar on an interface image: it fills up (FILLIN) or drains
// (FILLOUT) in steps of one second of game time, each moving the fill by
// 1/timeSeconds. Falling below warnLimit tints it warnColor, below
// dangerLimit dangerColor; it never turns back to safeColor by itself. A
// draining bar that reaches 0 calls onProgressEnded once; a filling bar stops
// at 1 without a call. The chain of steps stops for good when the game ends.
//
// The pause and end flags come from the game state; a scene without one
// (the mission scene holds no GameManager) counts as neither paused nor ended.
class ProgressManager : public engine::Component {
    CONVOY_COMPONENT(ProgressManager)
public:
    // ---- configured ------------------------------------------------------
    ProgressType type = ProgressType::FILLOUT;
    float timeSeconds = 10;
    float warnLimit = 0.5f;
    float dangerLimit = 0.25f;
    engine::Color safeColor{0.2f, 0.8f, 0.3f, 1};
    engine::Color warnColor{1.0f, 0.75f, 0.1f, 1};
    engine::Color dangerColor{0.9f, 0.15f, 0.1f, 1};
    std::vector<engine::ButtonBinding> onProgressEnded;

    void Start() override;

    // 3 stars at or above warnLimit, 2 below it, 1 below dangerLimit.
    int GetStarsStatusByProgress() const;

    // Run by name when a one-second step is over.
    void UpdateBar();

    engine::Image* bar() const { return progressBar.get(); }

private:
    void StartProgressTimerAction();
    void progressEnded();

    engine::Ref<engine::Image> progressBar; // the image on this object, found on the first frame
};
