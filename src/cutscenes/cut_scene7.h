#pragma once

#include <string_view>

#include "cutscenes/story.h"

// A police car chases an enemy car; behind the black screen the enemy car is
// replaced by its crashed double and two prisoners climb out; behind a
// second black screen another police car drives up under its own camera;
// behind a third two officers appear, and the prisoners bend. The hand-off
// comes while the last fade still runs.
class CutScene7 : public cutscene::Story {
    CONVOY_COMPONENT(CutScene7)
public:
    engine::Ref<engine::GameObject> enemyCar;
    engine::Ref<engine::GameObject> policeCar;
    engine::Ref<engine::GameObject> accidentalEnemyCar;
    engine::Ref<engine::GameObject> originalPoliceCar;
    engine::Ref<engine::GameObject> Camera0;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera2;
    engine::Ref<engine::GameObject> policeCamera;
    engine::Ref<engine::GameObject> camera4;
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::GameObject> policeman2;
    engine::Ref<engine::GameObject> prisoner1;
    engine::Ref<engine::GameObject> prisoner2;

private:
    const cutscene::Table& table() const override;
    engine::GameObject* member(std::string_view field) const override;
};
