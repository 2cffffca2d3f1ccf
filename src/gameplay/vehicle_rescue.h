#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

// Gets a stuck vehicle going again. While the mission is being driven it
// follows how far along its level's route the player's vehicle has come (the
// last waypoint it has passed and how far along the next stretch); the HUD's
// Reset button and the reset key put the vehicle back upright on the road at
// that point of the route, at rest, facing along it. A vehicle on its side or roof is put back by itself after
// `upsideDownSeconds`; one pinned in place while the player presses the gas
// for `pinnedSeconds` is offered the reset (the button pulses). The clock
// keeps running: a reset costs the player time, never a gate or the bay.
class VehicleRescue : public engine::Component {
    CONVOY_COMPONENT(VehicleRescue)
public:
    // ---- configured ----------------------------------------------------------
    engine::Ref<engine::GameObject> resetButton; // on the HUD; pulses while a reset is offered
    float upsideDownSeconds = 3;
    float pinnedSeconds = 3;

    // ---- state -------------------------------------------------------------
    int lastPassed = 0;    // index of the last route waypoint passed
    int resets = 0;        // resets in this mission
    bool offered = false;  // pinned or overturned: the button pulses

    void Update() override;
    void FixedUpdate() override;

    // The Reset button and the reset key. Does nothing outside driving, or
    // while the vehicle is held at a gate check.
    void onClickResetButton();
    // Turns the vehicle onto its roof where it stands (rehearsals and tests).
    void overturn();

private:
    bool canReset() const;
    void readRoute();
    void trackProgress(const engine::Vec3& at);
    void pulse(bool on);

    std::vector<engine::Vec3> route_;
    float along_ = 0; // how far along the stretch after `lastPassed` (0..1) the vehicle has come
    const engine::GameObject* routeOf_ = nullptr; // the level the route was read from
    float upsideDown_ = 0;
    float pinned_ = 0;
    double pulseStart_ = -1;
    engine::Vec3 buttonRest_{1, 1, 1};
};
