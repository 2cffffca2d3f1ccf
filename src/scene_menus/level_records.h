#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

// The level map's records: on each won level's tile, the stars earned and the
// best time. A tile has a child "Record" (hidden until the level is won) with
// the images "Star1".."Star3" and the text "BestTime"; its child "Caption"
// gives way to the record.
class LevelRecords : public engine::Component {
    CONVOY_COMPONENT(LevelRecords)
public:
    std::vector<engine::Ref<engine::GameObject>> tiles; // index 0 = the first level
    engine::Color earnedColor{1.0f, 0.8f, 0.2f, 1};
    engine::Color unearnedColor{0.3f, 0.32f, 0.4f, 1};

    void Awake() override;
};
