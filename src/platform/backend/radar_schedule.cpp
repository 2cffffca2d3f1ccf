/*
 * Plans which bands of two ground maps to draw in a frame: one map is shown while the other is
 * refilled band by band, then they change places.
 */
#include "platform/backend/radar_schedule.h"

#include <algorithm>
#include <cmath>

namespace backend {

using engine::Vec3;

int RadarMapSchedule::pixelsFor(int discPixels) {
    const int want = static_cast<int>(std::ceil(static_cast<float>(std::max(discPixels, 1)) * kReach));
    const int side = std::clamp(want, kBands, 2048);
    // Rounded up to a multiple of kBands, so that each band gets the same whole number of rows.
    return (side + kBands - 1) / kBands * kBands;
}

bool RadarMapSchedule::covers(const Map& m, const Vec3& p, float margin) {
    return std::max(std::fabs(p.x - m.centre.x), std::fabs(p.z - m.centre.z)) + margin <= m.halfSide;
}

RadarMapSchedule::Work RadarMapSchedule::plan(const RadarMapRequest& r) {
    Work w;
    const int pixels = pixelsFor(r.discPixels);
    Map& shown = maps_[front_];
    Map& next = maps_[1 - front_];
    const bool stale = !shown.valid || r.scene != scene_ || r.range != range_ || pixels != shown.pixels ||
                       r.frame < drawnAt_ || !covers(shown, r.player, r.range);
    if (stale) {
        // Nothing usable on screen: the whole map at once.
        shown = {true, r.player, r.range * kReach, pixels};
        next.valid = false;
        nextBand_ = -1;
        scene_ = r.scene, range_ = r.range, drawnAt_ = r.frame;
        w.target = front_, w.firstBand = 0, w.lastBand = kBands, w.clear = true;
        return w;
    }
    if (nextBand_ < 0) {
        // A refill starts once half the spare ground is used up. With range 100 and halfSide 150
        // the margin is 125, so it begins beyond 25 from the centre, while the shown map serves up
        // to 50.
        const float halfWay = r.range + (shown.halfSide - r.range) / 2;
        if (r.frame - drawnAt_ >= kRefreshFrames || !covers(shown, r.player, halfWay)) {
            next = {false, r.player, r.range * kReach, pixels};
            nextBand_ = 0;
        }
    }
    if (nextBand_ >= 0) {
        w.target = 1 - front_, w.firstBand = nextBand_, w.lastBand = nextBand_ + 1, w.clear = nextBand_ == 0;
        // The maps swap only with the last band, so a partly refilled one is not shown.
        if (++nextBand_ == kBands) {
            next.valid = true;
            front_ = 1 - front_;
            nextBand_ = -1;
            drawnAt_ = r.frame;
            w.swap = true;
        }
    }
    return w;
}

} // namespace backend
