#include "platform/radar/minimap.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/single_live.h"
#include "platform/engine/reflection.h"

namespace radar {

using engine::Vec2;
using engine::Vec3;

CONVOY_REFLECT(MinimapController) {
    r.field("player", &MinimapController::player)
        .field("range", &MinimapController::range)
        .field("markers", &MinimapController::markers)
        .field("rotateWithPlayer", &MinimapController::rotateWithPlayer);
}

namespace {
// The minimap that woke last in each engine.
using Single = engine::SingleLive<MinimapController, engine::LastSetWins>;
} // namespace

MinimapController* MinimapController::instance(engine::Engine& e) { return Single::instance(e); }

void MinimapController::Awake() { Single::claim(this); }

void MinimapController::OnDestroy() { Single::release(this); }

float MinimapController::playerHeading() const {
    engine::GameObject* p = player.get();
    if (!p) return 0;
    const Vec3 f = p->transform().forward();
    if (f.x * f.x + f.z * f.z < 1e-12f) return 0;
    float deg = std::atan2(f.x, f.z) * engine::kRad2Deg;
    if (deg < 0) deg += 360.0f;
    return deg;
}

std::vector<Blip> MinimapController::blips() const {
    std::vector<Blip> out;
    engine::GameObject* p = player.get();
    if (!p) return out;
    const Vec3 centre = p->transform().position();
    const float heading = rotateWithPlayer ? playerHeading() * engine::kDeg2Rad : 0.0f;
    const float c = std::cos(heading), s = std::sin(heading);
    const float r = range > 0 && std::isfinite(range) ? range : 1.0f;
    for (const auto& m : markers) {
        engine::GameObject* o = m.get();
        if (!o || o->destroyPending() || !o->activeInHierarchy()) continue;
        const Vec3 d = o->transform().position() - centre;
        Blip b;
        b.object = o;
        // Into the player's frame: right = (cos h, -sin h), ahead = (sin h, cos h) in (x, z).
        b.offset = Vec2{d.x * c - d.z * s, d.x * s + d.z * c};
        b.distance = std::sqrt(b.offset.x * b.offset.x + b.offset.y * b.offset.y);
        b.inRange = b.distance <= r;
        const float k = b.inRange ? 1.0f / r : 1.0f / b.distance;
        b.mapPosition = Vec2{b.offset.x * k, b.offset.y * k};
        out.push_back(b);
    }
    return out;
}

void registerTypes() { engine::registerClasses<MinimapController>(); }

} // namespace radar
