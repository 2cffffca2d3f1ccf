#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

// The player vehicle's trigger handler: a gate check freezes the vehicle and
// opens the keypad, a police object loses the mission, standing in the
// parking bay fills the gauge and wins on the 202nd physics step.
class GamePlay : public engine::Component {
    CONVOY_COMPONENT(GamePlay)
public:
    engine::Ref<engine::Image> ParkingImage;
    float ParkingTime = 0;
    engine::Ref<engine::GameObject> rain;
    engine::Ref<engine::GameObject> HeadLights;

    // The component of the active vehicle, set on its first frame.
    static GamePlay* instance(engine::Engine& engine);
    // Frozen by a gate check and not released yet.
    bool heldAtGate() const { return heldAtGate_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnCollisionEnter(engine::GameObject& other) override;
    void OnTriggerEnter(engine::GameObject& other) override;
    void OnTriggerStay(engine::GameObject& other) override;
    void OnTriggerExit(engine::GameObject& other) override;

private:
    void setFrozen(bool frozen);

    bool heldAtGate_ = false;
    bool parked_ = false; // the gauge filled and the win is being reported
};
