#pragma once

#include <string_view>

#include "cutscenes/story.h"

// A police car drives up; behind the black screen an officer is shown and
// walks up to a prisoner; the prisoner's stick goes, the officer stands with
// his gun ready and the prisoner bends.
class CutScene5 : public cutscene::Story {
    CONVOY_COMPONENT(CutScene5)
public:
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::GameObject> prisoner;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera2;
    engine::Ref<engine::GameObject> camera3;
    engine::Ref<engine::GameObject> policeCar;
    engine::Ref<engine::GameObject> stick;

private:
    const cutscene::Table& table() const override;
    engine::GameObject* member(std::string_view field) const override;
};
