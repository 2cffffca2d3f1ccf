#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

namespace vehicle {
class CarController;
}

// The mission HUD's speedometer: the speed of the player's vehicle in whole
// km/h, as digits and as an arc on the dial that fills with the reading up
// to the vehicle's top speed. The vehicle is the first active one of
// `vehicles` with a CarController; until there is one the dial reads 0.
class Speedometer : public engine::Component {
    CONVOY_COMPONENT(Speedometer)
public:
    // ---- configured ------------------------------------------------------
    std::vector<engine::Ref<engine::GameObject>> vehicles;
    engine::Ref<engine::Text> readout;
    // Filled from the bottom, clockwise (radial360): the dial's arc starts
    // `arcStart` degrees round from the bottom and sweeps `arcSweep`.
    engine::Ref<engine::Image> arc;
    float arcStart = 45;
    float arcSweep = 270;

    void Update() override;

    // The reading shown (whole km/h, forwards or backwards alike).
    int reading() const { return reading_; }
    // The arc's fill for a reading of `kmh` on a dial of `topKmh`.
    float arcFill(int kmh, float topKmh) const;

private:
    vehicle::CarController* car();
    void show(int kmh, float topKmh);

    engine::Ref<vehicle::CarController> car_;
    int reading_ = 0;
    std::string shown_;
};
