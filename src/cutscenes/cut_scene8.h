#pragma once

#include <string_view>

#include "cutscenes/story.h"

// A police car drives up to a street fight; behind the black screen two
// officers are there, one fighter has gone and another shown, and the
// fighters stand still; behind a second black screen they bend in surrender.
class CutScene8 : public cutscene::Story {
    CONVOY_COMPONENT(CutScene8)
public:
    engine::Ref<engine::GameObject> policeCar;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera2;
    engine::Ref<engine::GameObject> camera3;
    engine::Ref<engine::GameObject> fighter1;
    engine::Ref<engine::GameObject> fighter2;
    engine::Ref<engine::GameObject> fighter3;
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::GameObject> policeman2;

private:
    const cutscene::Table& table() const override;
    engine::GameObject* member(std::string_view field) const override;
};
