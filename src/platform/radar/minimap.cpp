/*
 * Turns the world positions of markers and of a route into a flat map frame centred on the player.
 * blips() and routeAhead() both take the x/z difference to the player and rotate it by
 * playerHeading(), so their offsets share one frame and can be drawn over each other. Results are
 * computed anew at each call from the current transforms. Awake and OnDestroy keep the record of
 * the controller that instance() returns for an engine.
 */
#include "platform/radar/minimap.h"

#include <algorithm>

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
        .field("rotateWithPlayer", &MinimapController::rotateWithPlayer)
        .field("route", &MinimapController::route)
        .computed("routePoints", [](const MinimapController& m) {
            return engine::Json(static_cast<int>(m.routeAhead().size()));
        });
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
    // A forward vector that points almost straight up or down has no usable heading, so the answer
    // is 0 rather than the angle of rounding noise.
    if (f.x * f.x + f.z * f.z < 1e-12f) return 0;
    // With x first the angle runs from +z towards +x: forward (1, 0, 0) gives 90, and (-1, 0, 0)
    // gives -90, which becomes 270 below.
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
    // A zero, negative, infinite or NaN range falls back to 1, so that 1 / r stays finite.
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
        // With range 100, offset (30, 40) maps to (0.3, 0.4); offset (0, 250) is divided by its
        // own length and lands on the rim at (0, 1).
        const float k = b.inRange ? 1.0f / r : 1.0f / b.distance;
        b.mapPosition = Vec2{b.offset.x * k, b.offset.y * k};
        out.push_back(b);
    }
    return out;
}

std::vector<Vec2> MinimapController::routeAhead() const {
    std::vector<Vec2> out;
    engine::GameObject* p = player.get();
    engine::GameObject* way = route.get();
    if (!p || !way) return out;
    std::vector<Vec2> pts; // world x, z
    for (const auto& c : way->children())
        if (c && !c->destroyPending()) pts.push_back({c->transform().position().x, c->transform().position().z});
    if (pts.size() < 2) return out;
    const Vec3 centre = p->transform().position();
    const Vec2 at{centre.x, centre.z};
    // The nearest point on the route: on which segment, and where along it.
    std::size_t best = 0;
    Vec2 foot = pts[0];
    float bestD = 1e30f;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        const Vec2 a = pts[k], b = pts[k + 1], ab{b.x - a.x, b.y - a.y};
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        // t is the projection onto the segment, held to its ends; two points in the same place
        // give t = 0 instead of a division by 0.
        const float t = len2 > 0 ? std::clamp(((at.x - a.x) * ab.x + (at.y - a.y) * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec2 q{a.x + ab.x * t, a.y + ab.y * t};
        const float d = (q.x - at.x) * (q.x - at.x) + (q.y - at.y) * (q.y - at.y);
        if (d < bestD) bestD = d, best = k, foot = q;
    }
    const float heading = rotateWithPlayer ? playerHeading() * engine::kDeg2Rad : 0.0f;
    const float c = std::cos(heading), s = std::sin(heading);
    auto toMap = [&](Vec2 w) {
        const float dx = w.x - at.x, dz = w.y - at.y;
        return Vec2{dx * c - dz * s, dx * s + dz * c};
    };
    out.push_back(toMap(foot));
    for (std::size_t k = best + 1; k < pts.size(); ++k) out.push_back(toMap(pts[k]));
    return out;
}

void registerTypes() { engine::registerClasses<MinimapController>(); }

} // namespace radar
