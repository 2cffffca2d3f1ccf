#pragma once

#include <string_view>

#include "cutscenes/story.h"

// A police car chases an enemy car; behind the black screen the view cuts to
// two officers and the prisoner they caught, who bends. The end of the fade
// schedules pointingGun, the hand-off.
class CutScene3 : public cutscene::Story {
    CONVOY_COMPONENT(CutScene3)
public:
    engine::Ref<engine::GameObject> enemyCar;
    engine::Ref<engine::GameObject> policeCar;
    engine::Ref<engine::GameObject> Camera0;
    engine::Ref<engine::GameObject> camera1;
    engine::Ref<engine::GameObject> camera2;
    engine::Ref<engine::GameObject> policeman1;
    engine::Ref<engine::GameObject> policeman2;
    engine::Ref<engine::GameObject> prisoner;

private:
    const cutscene::Table& table() const override;
    engine::GameObject* member(std::string_view field) const override;
};
