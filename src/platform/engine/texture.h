#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// An RGBA8 image held in memory; the window backend uploads it on first use.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes, rows top to bottom
    std::uint64_t revision = 0;     // bumped when pixels change, so a backend re-uploads
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

// A rectangle of a texture with a pivot (0..1 in both axes, 0.5/0.5 = centre).
struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect rect;
    float pivotX = 0.5f, pivotY = 0.5f;
    std::string name;
};

} // namespace engine
