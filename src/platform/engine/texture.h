#pragma once

#include <cstdint>
#include <functional>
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
    // For an image decoded from a file: decodes the same pixels again into
    // `rgba` (false when it cannot). A window backend lets the pixels of such
    // an image go once they are on the GPU and calls this when it needs them
    // again (another window, another picture that reads them on the CPU).
    std::function<bool(Texture&)> restorePixels;

    bool hasPixels() const {
        return width > 0 && height > 0 &&
               rgba.size() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
    // Pixels there (restored when let go); false when they are not.
    bool ensurePixels() {
        if (hasPixels()) return true;
        return restorePixels && restorePixels(*this) && hasPixels();
    }
    // Lets the pixels go when they can be restored.
    void releasePixels() {
        if (restorePixels) std::vector<std::uint8_t>().swap(rgba);
    }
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
