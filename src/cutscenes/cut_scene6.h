#pragma once

#include <string_view>

#include "cutscenes/story.h"

// A thief runs off, and from 4 s an officer runs after him; both stop, the
// officer with his gun ready; behind the black screen the bus drives up
// while the second pair (policeman2 and theif2) stand in their places; the
// bus door opens and both walk to it.
class CutScene6 : public cutscene::Story {
    CONVOY_COMPONENT(CutScene6)
public:
    engine::Ref<engine::GameObject> Thief;
    engine::Ref<engine::GameObject> policeman;
    engine::Ref<engine::GameObject> policemangun;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera3;
    engine::Ref<engine::GameObject> buscamera;
    engine::Ref<engine::GameObject> camera4;
    engine::Ref<engine::GameObject> policeman2;
    engine::Ref<engine::GameObject> theif2;
    engine::Ref<engine::GameObject> bus;
    engine::Ref<engine::GameObject> busDoor; // "DoorOpen"

private:
    const cutscene::Table& table() const override;
    engine::GameObject* member(std::string_view field) const override;
};
