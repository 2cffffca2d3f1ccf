/*
 * Halves an image once per call by averaging blocks of source pixels, each channel on its own and
 * colours not weighted by alpha; a caller repeats it to get a whole chain.
 */
#include "platform/backend/mipmaps.h"

#include <algorithm>
#include <cstddef>

namespace backend {

ImageLevel halveImage(const std::uint8_t* src, int width, int height) {
    ImageLevel out;
    out.width = std::max(1, width / 2);
    out.height = std::max(1, height / 2);
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    // Each destination pixel averages the source pixels it covers: 2 x 2
    // normally, 3 along an odd side's last pixel, 1 along a side of size 1.
    auto span = [](int d, int dstSize, int srcSize, int& first, int& count) {
        // Width 5 becomes 2: pixel 0 takes columns 0 and 1, pixel 1 takes columns 2 to 4, so no
        // column is left out or counted twice.
        first = std::min(d * 2, srcSize - 1);
        count = srcSize == 1 ? 1 : (d == dstSize - 1 ? srcSize - first : 2);
    };
    for (int y = 0; y < out.height; ++y) {
        int y0 = 0, ny = 0;
        span(y, out.height, height, y0, ny);
        for (int x = 0; x < out.width; ++x) {
            int x0 = 0, nx = 0;
            span(x, out.width, width, x0, nx);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y0 + ny; ++sy)
                for (int sx = x0; sx < x0 + nx; ++sx) {
                    const std::uint8_t* p = src + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) +
                                                   static_cast<std::size_t>(sx)) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            const auto n = static_cast<unsigned>(nx * ny);
            std::uint8_t* d = out.rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                                                 static_cast<std::size_t>(x)) * 4;
            // Adding n / 2 rounds to the nearest value; rounding down would darken every further
            // level. Values 0, 0, 1, 1 give (2 + 2) / 4 = 1.
            for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

} // namespace backend
