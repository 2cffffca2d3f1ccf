#pragma once

#include <string_view>

#include "cutscenes/story.h"

// Two officers run after a prisoner; the prisoner gives up a second before
// the officers stop with their guns ready; behind the black screen a second
// group (two more officers and a prisoner who bends) is shown, and a police
// car drives up. The camera branch and the characters' branch, both
// scheduled on the first frame, run side by side.
class CutScene4 : public cutscene::Story {
    CONVOY_COMPONENT(CutScene4)
public:
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::GameObject> policeman2;
    engine::Ref<engine::GameObject> prisoner;
    engine::Ref<engine::GameObject> policeman1gun;
    engine::Ref<engine::GameObject> policeman2gun;
    engine::Ref<engine::GameObject> policeman3;
    engine::Ref<engine::GameObject> policeman4;
    engine::Ref<engine::GameObject> prisoner2;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera2;
    engine::Ref<engine::GameObject> camera3;
    engine::Ref<engine::GameObject> camera4;
    engine::Ref<engine::GameObject> policeCar;

private:
    const cutscene::Table& table() const override;
    engine::GameObject* member(std::string_view field) const override;
};
