#pragma once

#include <string_view>

#include "cutscenes/story.h"

// Two officers walk a prisoner to the bus; they stop, the officers with
// their guns ready, and the bus door opens; behind the black screen the view
// cuts to camera2, whose own animation plays before the hand-off. The end
// of the fade carries the chain on (camera2AnimatorTrue, then startLevel2).
class CutScene2 : public cutscene::Story {
    CONVOY_COMPONENT(CutScene2)
public:
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::GameObject> policeman2;
    engine::Ref<engine::GameObject> prisoner;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera2; // its Animator is left disabled until camera2AnimatorTrue
    engine::Ref<engine::GameObject> policeman1gun;
    engine::Ref<engine::GameObject> policeman2gun;
    engine::Ref<engine::GameObject> busDoor; // "DoorOpen"

private:
    const cutscene::Table& table() const override;
    engine::GameObject* member(std::string_view field) const override;
};
