#pragma once

// When the radar's ground is drawn: a map faces north and reaches `kReach`
// radar ranges to each side of its centre, so the player drives a long way
// inside it before another is needed, when the radar's disc has come half
// way to the map's edge, or every few seconds for what changes slowly (a
// gate that opens). The next map is drawn one band a frame beside the one
// shown, so that no frame pays for all of it, and takes over once complete.
// Only whole redraws (the first map, a new level, a jump) draw at once.

#include <cstdint>

#include "platform/engine/math.h"

namespace backend {

// What the radar needs this frame.
struct RadarMapRequest {
    engine::Vec3 player;      // the world under the disc's centre
    float range = 100;        // metres from the disc's centre to its rim
    int discPixels = 0;       // the disc's diameter on screen
    std::uint64_t frame = 0;
    std::uint64_t scene = 0;  // changes when the level is another one
};

class RadarMapSchedule {
public:
    static constexpr int kBands = 4;
    static constexpr float kReach = 2;                   // the map's half side, in radar ranges
    static constexpr std::uint64_t kRefreshFrames = 180; // at most this old when a new one starts

    struct Map {
        bool valid = false;
        engine::Vec3 centre;
        float halfSide = 0; // metres
        int pixels = 0;     // texture side
    };
    // One frame's work: draw bands [firstBand, lastBand) of map `target`
    // (0 or 1), clearing it first if `clear`; after them, `swap` shows it.
    struct Work {
        int target = 0;
        int firstBand = 0, lastBand = 0;
        bool clear = false;
        bool swap = false;
        bool any() const { return lastBand > firstBand; }
    };

    Work plan(const RadarMapRequest& r);
    int front() const { return front_; } // the map shown
    const Map& map(int target) const { return maps_[target]; }
    // The map's texture side for a disc of `discPixels` (a multiple of the bands).
    static int pixelsFor(int discPixels);
    void reset() { *this = RadarMapSchedule{}; }

private:
    static bool covers(const Map& m, const engine::Vec3& p, float margin);
    Map maps_[2];
    int front_ = 0;
    int nextBand_ = -1; // the band of the second map drawn next; -1: none under way
    float range_ = 0;
    std::uint64_t scene_ = 0, drawnAt_ = 0;
};

} // namespace backend
