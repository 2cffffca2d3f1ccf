#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/named_enum.h"
#include "platform/engine/ref.h"

// What sets one mission level apart, written on the level's root object by
// the scene: its weather, the gate its keypad opens, whether the town's
// traffic drives, and the gate that stands open as the vehicle starts. The
// mission controller reads nothing else about a level; the scene generator
// writes these facts from its level table, the one place they are given.
enum class Weather { Day, Night, Rain };

namespace engine {
CONVOY_NAMED_ENUM(::Weather, "weather", {::Weather::Day, "day"}, {::Weather::Night, "night"},
                  {::Weather::Rain, "rain"});
}

class LevelInfo : public engine::Component {
    CONVOY_COMPONENT(LevelInfo)
public:
    Weather weather = Weather::Day;
    // The gate that the keypad's right code opens, and its opening state;
    // none on a level without a gate check.
    engine::Ref<engine::GameObject> gate;
    std::string gateOpenState;
    // The level's traffic (its "Vehicles" child) drives once the story ends.
    bool traffic = false;
    // A gate that opens as the vehicle starts (the level starts inside its
    // compound), and its opening state.
    engine::Ref<engine::GameObject> openAtStart;
    std::string openAtStartState;
    // Seconds left on the clock at a win for two and for three stars (any
    // win earns one); empty: a quarter and two fifths of the time limit.
    std::vector<int> starTimeLeft;
};

// The facts of `level` (null when the level object carries none).
const LevelInfo* levelInfo(const engine::GameObject* level);
