#pragma once

#include "platform/engine/texture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace web {

// Largest width or height a downloaded image may have, and the most pixels
// in all (4096 x 4096; a long banner may still be 8192 wide).
inline constexpr int kMaxImageSide = 8192;
inline constexpr long kMaxImagePixels = 4096L * 4096L;

// How large an image a caller takes; a caller may ask for less than the
// most the game decodes, never more (larger figures count as the maximum).
struct ImageBounds {
    int maxSide = kMaxImageSide;
    long maxPixels = kMaxImagePixels;
    // Square images up to `side` pixels on each side.
    static ImageBounds square(int side) { return {side, long(side) * long(side)}; }
};

// Decodes a PNG held in memory into an RGBA8 texture (rows top to bottom).
// Returns nullptr and, when `error` is given, a clear reason for anything
// else: empty input, another format (JPEG included), a corrupt file, a side
// larger than bounds.maxSide or more than bounds.maxPixels pixels. The size
// is read from the header, before any pixel memory is reserved.
std::shared_ptr<engine::Texture> decodeImage(const std::uint8_t* data, std::size_t size,
                                             std::string* error = nullptr, ImageBounds bounds = {});

// A sprite showing `rect` of `texture` (in pixels, clipped to the texture)
// with the given pivot. The sprite takes the texture's name.
engine::Sprite makeSprite(std::shared_ptr<engine::Texture> texture, engine::Rect rect, float pivotX,
                          float pivotY);

// A sprite showing the whole texture, pivot at its centre.
engine::Sprite makeSprite(std::shared_ptr<engine::Texture> texture);

} // namespace web
