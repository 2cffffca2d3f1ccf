#pragma once

// Mipmap levels made on the processor: each level halves the one before
// (an odd size keeps its last row or column in the last pixel's average),
// down to 1 x 1. Drivers that build mipmaps by drawing (Mesa's software
// rasterizer) compile a shader for it the first time, a visible stall in
// the middle of play; averaging the pixels here costs microseconds.

#include <cstdint>
#include <vector>

namespace backend {

struct ImageLevel {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // rows top to bottom
};

// The level below `src` (RGBA8, `width` x `height`, both at least 1).
ImageLevel halveImage(const std::uint8_t* src, int width, int height);

} // namespace backend
