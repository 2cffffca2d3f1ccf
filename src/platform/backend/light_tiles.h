#pragma once

// Which local lights may reach each part of the picture. The screen is cut
// into a fixed grid of tiles; a light marks the columns and the rows of the
// rectangle its lit volume (a point light's sphere, a spot's cone capped by
// its range) covers on screen, so a tile's lights are its column's and its
// row's in common, and a pixel pays only for the lights of its instance
// that also mark its tile. The mark is conservative: a light may mark a
// tile it does not reach, never miss one it does.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/backend/render_math.h"

namespace backend {

struct LocalLight;

struct LightTiles {
    // Over the whole view, whatever its size in pixels; the mesh program
    // takes the same counts.
    static constexpr int kColumns = 32, kRows = 18;
    // Bit i: local light i. Column 0 at the left, row 0 at the bottom of the
    // picture (as the pixels count).
    std::array<std::uint32_t, kColumns> columns{};
    std::array<std::uint32_t, kRows> rows{};

    void clear() {
        columns.fill(0);
        rows.fill(0);
        count_ = 0;
        shown_ = 0;
    }
    std::uint32_t at(int column, int row) const {
        return columns[static_cast<std::size_t>(column)] & rows[static_cast<std::size_t>(row)];
    }
    // Marks up to eight lights, seen through `view` and `projection`.
    void fill(const std::vector<LocalLight>& lights, const Mat4& view, const Mat4& projection);
    // The lights whose rectangles on screen meet that of a sphere: which may
    // shine on it as far as the screen tells (bit i: light i).
    std::uint32_t meeting(const engine::Vec3& centre, float radius) const;

private:
    struct Rect {
        float x0 = 1, y0 = 1, x1 = -1, y1 = -1; // on screen, -1..1
    };
    std::array<Rect, 8> rects_{};
    std::size_t count_ = 0;
    std::uint32_t shown_ = 0; // the lights with a rectangle in the picture
    Mat4 view_;
    float fx_ = 1, fy_ = 1, near_ = 0; // focal lengths and near plane; near 0: not a perspective view
};

} // namespace backend
