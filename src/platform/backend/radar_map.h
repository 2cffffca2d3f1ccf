#pragma once

// The radar's ground, drawn from above into two textures as its schedule
// says, and how the disc, turned with the player's heading, samples the map
// shown. Vehicles are left out of the map and marked live.

#include <functional>

#include "platform/backend/gl.h"
#include "platform/backend/gl_util.h"
#include "platform/backend/radar_schedule.h"
#include "platform/backend/ui_layout.h"

namespace backend {

class RadarMap {
public:
    // A band of a map to draw, north up: seen from straight above the
    // map's `centre`, the ground `north` metres north of it, `halfHeight`
    // metres up and down and `aspect` times that to the sides. The band's
    // target is bound and its viewport set.
    struct Band {
        engine::Vec3 centre;
        float north = 0;
        float halfHeight = 0;
        float aspect = 1;
    };
    using DrawBand = std::function<void(const Band&)>;

    // What this frame must draw to bring the map up to date (often nothing).
    RadarMapSchedule::Work plan(const RadarMapRequest& r) { return schedule_.plan(r); }
    // Draws that work through `draw` (no map if the driver refuses a
    // texture). The framebuffer and viewport bound before are restored.
    void draw(const RadarMapSchedule::Work& w, const DrawBand& draw);
    // The map shown, 0 if none.
    GLuint texture() const;
    // From the disc (centre `c`, `radius`, in the interface's units, y up)
    // to the shown map's texture coordinates (rows top down, as the
    // interface samples), for the radar of `range` metres turned so that
    // `heading` (degrees, 0 = north) points up.
    Affine2 discToMap(engine::Vec2 c, float radius, const engine::Vec3& player, float range, float heading) const;
    // Forgets the maps (a new level, a lost context).
    void invalidate() { schedule_.reset(); }
    void release();

private:
    RadarMapSchedule schedule_;
    TextureTarget targets_[2]; // by the schedule's map
};

} // namespace backend
