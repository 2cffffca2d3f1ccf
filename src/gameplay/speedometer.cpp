/*
 * Polls the vehicle every frame: Update gets it from car(), rounds its speed and passes the whole
 * number to show(), which sets both digits and arc from it. The controller found is kept between
 * frames and searched for again only once it is gone or inactive.
 */
#include "gameplay/speedometer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/vehicle/car_controller.h"

CONVOY_REFLECT(Speedometer) {
    r.field("vehicles", &Speedometer::vehicles)
        .field("readout", &Speedometer::readout)
        .field("arc", &Speedometer::arc)
        .field("arcStart", &Speedometer::arcStart)
        .field("arcSweep", &Speedometer::arcSweep)
        .computed("reading", [](const Speedometer& s) { return s.reading(); })
        .computed("arcFillAmount", [](const Speedometer& s) {
            const engine::Image* a = s.arc.get();
            return a ? engine::Json(a->fillAmount()) : engine::Json(nullptr);
        });
}

vehicle::CarController* Speedometer::car() {
    vehicle::CarController* c = car_.get();
    // The current vehicle stays chosen while it is active, even if one earlier in the list becomes
    // active too.
    if (c && c->isActiveAndEnabled()) return c;
    car_ = {};
    for (const auto& v : vehicles) {
        engine::GameObject* o = v.get();
        if (!o || !o->activeInHierarchy()) continue;
        if (auto* found = o->getComponent<vehicle::CarController>(); found && found->isActiveAndEnabled()) {
            car_ = engine::Ref<vehicle::CarController>(found);
            return found;
        }
    }
    return nullptr;
}

float Speedometer::arcFill(int kmh, float topKmh) const {
    // A top speed that is not finite, or not above 1, is replaced by 1, so the division below
    // never meets zero or NaN.
    const float top = std::isfinite(topKmh) && topKmh > 1 ? topKmh : 1;
    const float share = std::clamp(static_cast<float>(kmh) / top, 0.0f, 1.0f);
    // With the default arc, 60 on a dial of 120 gives (45 + 270 * 0.5) / 360 = 0.5, and a reading
    // of 0 gives 0.125.
    return (arcStart + arcSweep * share) / 360.0f;
}

void Speedometer::show(int kmh, float topKmh) {
    reading_ = kmh;
    std::string text = std::to_string(kmh);
    if (engine::Text* t = readout.get(); t && text != shown_) t->text = text;
    shown_ = std::move(text);
    if (engine::Image* a = arc.get()) a->setFillAmount(arcFill(kmh, topKmh));
}

void Speedometer::Update() {
    vehicle::CarController* c = car();
    if (!c) {
        show(0, 1);
        return;
    }
    const float speed = std::fabs(c->speedKmh());
    // The cap comes before the rounding so that the result fits an int.
    show(std::isfinite(speed) ? static_cast<int>(std::lround(std::min(speed, 9999.0f))) : 0, c->maxSpeedKmh);
}
