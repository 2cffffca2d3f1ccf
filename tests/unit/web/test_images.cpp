/*
 * Produces small test pictures in memory: a computed RGBA pattern, and encoders that turn such
 * pixels into PNG, JPEG or BMP bytes through stb_image_write.
 */
#include "unit/web/test_images.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace webtest {
namespace {

// Callback for the stb writers, which may deliver a file in several chunks; context is the output
// string.
void append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

} // namespace

std::vector<std::uint8_t> patternPixels(int w, int h)
{
    std::vector<std::uint8_t> rgba;
    // Pixel (1, 2) becomes 50, 140, 33, 252. The casts wrap modulo 256, so red at x = 7 is 290 -
    // 256 = 34.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (std::uint8_t v : {std::uint8_t(x * 40 + 10), std::uint8_t(y * 60 + 20), std::uint8_t(x * 7 + y * 13),
                                   std::uint8_t(255 - x - y)})
                rgba.push_back(v);
    return rgba;
}

std::string encodePng(int w, int h, const std::vector<std::uint8_t>& rgba)
{
    std::string out;
    stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

std::string encodeJpeg(int w, int h, const std::vector<std::uint8_t>& rgba)
{
    std::string out;
    // JPEG is lossy and has no alpha, so decoded pixels only approximate the input.
    stbi_write_jpg_to_func(append, &out, w, h, 4, rgba.data(), 90);
    return out;
}

std::string encodeBmp(int w, int h, const std::vector<std::uint8_t>& rgba)
{
    std::string out;
    stbi_write_bmp_to_func(append, &out, w, h, 4, rgba.data());
    return out;
}

} // namespace webtest
