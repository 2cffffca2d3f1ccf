/*
 * Checks how image files become textures and how textures become sprites. PNGs are encoded in
 * memory, some then patched at fixed byte offsets, and passed to the decoder, which returns either
 * a texture or null with an error text. The error wording is part of what is tested, since it
 * shows at which stage a file was refused: by its signature, by the size in its header, or while
 * decoding. The sprite tests build textures by hand and look at the resulting rectangle and pivot.
 */
#include "platform/web/image.h"
#include "unit/web/test_images.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using webtest::encodePng;
using webtest::patternPixels;

// Passes no bounds, so the decoder's defaults apply. The error pointer may be null.
std::shared_ptr<engine::Texture> decode(const std::string& file, std::string* error)
{
    return web::decodeImage(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), error);
}

TEST(DecodeImage, PngKeepsEveryPixelInRowOrder)
{
    const auto pixels = patternPixels(3, 2);
    // Filled in beforehand so the test can tell that success clears an old message.
    std::string error = "left over from before";
    auto texture = decode(encodePng(3, 2, pixels), &error);
    ASSERT_TRUE(texture) << error;
    EXPECT_EQ(texture->width, 3);
    EXPECT_EQ(texture->height, 2);
    EXPECT_EQ(texture->rgba, pixels);
    EXPECT_TRUE(error.empty());
}

TEST(DecodeImage, EmptyDataChunkBeforeThePixelsIsHarmless)
{
    const auto pixels = patternPixels(2, 2);
    std::string png = encodePng(2, 2, pixels);
    // The PNG signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum
    // 4), so the next chunk starts at 33. The explicit length of 12 is needed because the literal
    // begins with zero bytes, which would otherwise end the string at once.
    png.insert(33, std::string("\0\0\0\0IDAT\x35\xAF\x06\x1E", 12)); // right after IHDR
    std::string error;
    auto texture = decode(png, &error);
    ASSERT_TRUE(texture) << error;
    EXPECT_EQ(texture->rgba, pixels);
}

TEST(DecodeImage, LargestSideAllowedStillDecodes)
{
    // The limit is inclusive; one pixel more is refused in the next test. The null error pointer
    // shows that a caller may ignore the message.
    auto texture = decode(encodePng(web::kMaxImageSide, 1, patternPixels(web::kMaxImageSide, 1)), nullptr);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width, web::kMaxImageSide);
}

TEST(DecodeImage, RefusesWhatIsNotAUsableImage)
{
    const std::string png = encodePng(64, 64, patternPixels(64, 64));
    std::string wide = encodePng(1, 1, patternPixels(1, 1));
    // IHDR width (big-endian, byte 16) rewritten to 9000.
    wide[16] = 0, wide[17] = 0, wide[18] = 0x23, wide[19] = 0x28;
    // 0x011170 is 70000. The checksum of the header is not updated after any of these patches.
    std::string absurd = wide; // 70000 wide: past anything the decoder reads
    absurd[17] = 0x01, absurd[18] = 0x11, absurd[19] = 0x70;
    // 0x1001 is 4097, and 4097 * 4097 is 16785409, just over the 16777216 pixels allowed in all.
    std::string square = wide; // 4097 x 4097: each side allowed, too many pixels
    square[18] = 0x10, square[19] = 0x01;
    square[20] = 0, square[21] = 0, square[22] = 0x10, square[23] = 0x01;
    // Byte 33 begins the length field of the chunk after IHDR; raising its top two bytes makes the
    // chunk claim far more than the file holds.
    std::string hugeChunk = encodePng(2, 2, patternPixels(2, 2)); // IDAT claims 2 GiB
    hugeChunk[33] = 0x7F, hugeChunk[34] = 0x7F;

    struct Case {
        const char* name;
        std::string file;
        const char* expected; // start of the error text
    };
    const Case cases[] = {
        {"empty body", "", "not an image: the body is empty"},
        {"html page", "<html><body>Not here</body></html>", "not an image (PNG expected)"},
        {"png signature only", png.substr(0, 8), "corrupt image: the PNG ends before its last chunk"},
        {"png chunk longer than the file", hugeChunk, "corrupt image: a PNG chunk runs past the end of the file"},
        {"jpeg file", webtest::encodeJpeg(16, 8, patternPixels(16, 8)),
         "not an image the game accepts: JPEG (PNG expected)"},
        {"bmp file", webtest::encodeBmp(4, 4, patternPixels(4, 4)), "not an image (PNG expected)"},
        {"png cut short", png.substr(0, 60), "corrupt image: a PNG chunk runs past the end of the file"},
        {"png wider than the cap", wide, "image too large: 9000x1 pixels"},
        {"png with too many pixels", square, "image too large: 4097x4097 pixels"},
        {"png absurdly wide", absurd, "corrupt image: the PNG header is unreadable"},
        {"one pixel past the cap",
         encodePng(web::kMaxImageSide + 1, 1, patternPixels(web::kMaxImageSide + 1, 1)), "image too large"},
        {"tall past the cap", encodePng(1, web::kMaxImageSide + 1, patternPixels(1, web::kMaxImageSide + 1)),
         "image too large"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(decode(c.file, &error), nullptr) << c.name;
        // Only the start is compared, so a message may go on to name the limit that was exceeded.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.name << ": " << error;
    }

    std::string error;
    // Null data counts as an empty body whatever length comes with it.
    EXPECT_EQ(web::decodeImage(nullptr, 10, &error), nullptr);
    EXPECT_EQ(error, "not an image: the body is empty");
}

// A 1x1 PNG whose header claims w x h: its one byte of pixels cannot fill
// that, so decoding it fails as corrupt, and "too large" shows the size was
// refused from the header alone.
std::string claimingSize(std::uint32_t w, std::uint32_t h)
{
    std::string png = encodePng(1, 1, patternPixels(1, 1));
    for (int i = 0; i < 4; ++i) {
        // Big-endian, highest byte first: 1025 is 0x0401 and becomes 0, 0, 4, 1. Width sits at
        // bytes 16 to 19, height at 20 to 23.
        png[16 + i] = static_cast<char>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    return png;
}

TEST(DecodeImage, CallersBoundsAreAppliedToTheHeaderBeforeDecoding)
{
    struct Case {
        const char* name;
        std::string file;
        web::ImageBounds bounds;
        const char* expected; // the whole error
    };
    // A caller's bounds can tighten the built-in limits but not loosen them: a side of 100000 is
    // asked for, yet 8193 is still refused at 8192. With default bounds a side of 4097 passes and
    // the total pixel count is what refuses the square.
    const Case cases[] = {
        {"icon past its side", claimingSize(4096, 4096), web::ImageBounds::square(1024),
         "image too large: 4096x4096 pixels, at most 1024 pixels on a side"},
        {"icon one pixel past", claimingSize(1024, 1025), web::ImageBounds::square(1024),
         "image too large: 1024x1025 pixels, at most 1024 pixels on a side"},
        {"too many pixels in all", claimingSize(4097, 4097), {},
         "image too large: 4097x4097 pixels, at most 16777216 pixels in all"},
        {"bounds above the game's own", claimingSize(8193, 1), {100000, 1L << 40},
         "image too large: 8193x1 pixels, at most 8192 pixels on a side"},
        // Within the bounds the header passes and the missing pixels are found.
        {"within the bounds", claimingSize(1024, 1024), web::ImageBounds::square(1024), "corrupt image..."},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(web::decodeImage(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size(), &error,
                                   c.bounds),
                  nullptr)
            << c.name;
        const std::string expected = c.expected;
        if (expected.ends_with("..."))
            EXPECT_EQ(error.rfind(expected.substr(0, expected.size() - 3), 0), 0u) << c.name << ": " << error;
        else
            EXPECT_EQ(error, expected) << c.name;
    }
    // A real picture exactly at the bounds still decodes.
    const std::string fits = encodePng(16, 16, patternPixels(16, 16));
    EXPECT_NE(web::decodeImage(reinterpret_cast<const std::uint8_t*>(fits.data()), fits.size(), nullptr,
                               web::ImageBounds::square(16)),
              nullptr);
}

TEST(MakeSprite, WholeTextureIsCentredAndNamedAfterIt)
{
    auto texture = std::make_shared<engine::Texture>();
    texture->name = "http://host/icons/a.png";
    texture->width = 5;
    texture->height = 7;
    // Without a rectangle the sprite covers the whole texture. The pivot is a fraction of the
    // size, so 0.5 is the middle even for the odd sides 5 and 7.
    const auto sprite = web::makeSprite(texture);
    EXPECT_EQ(sprite.texture, texture);
    EXPECT_EQ(sprite.name, texture->name);
    EXPECT_EQ(sprite.rect.x, 0.0f);
    EXPECT_EQ(sprite.rect.y, 0.0f);
    EXPECT_EQ(sprite.rect.width, 5.0f);
    EXPECT_EQ(sprite.rect.height, 7.0f);
    EXPECT_EQ(sprite.pivotX, 0.5f);
    EXPECT_EQ(sprite.pivotY, 0.5f);
}

TEST(MakeSprite, RectangleIsClippedToTheTexture)
{
    auto texture = std::make_shared<engine::Texture>();
    texture->width = 4;
    texture->height = 4;
    struct Case {
        engine::Rect in, out;
    };
    // NaN compares false with everything, so a careless clamp could let it through; the expected
    // result is 0 for both position and size.
    const float nan = std::nanf("");
    // Clipping moves the edges, not just the origin: {-2, 1, 10, 10} spans x from -2 to 8 and y
    // from 1 to 11, which leaves 0 to 4 and 1 to 4, so {0, 1, 4, 3}. A rectangle wholly outside
    // collapses to zero size at the texture's corner, and a negative width becomes 0.
    const Case cases[] = {
        {{1, 1, 2, 2}, {1, 1, 2, 2}},
        {{-2, 1, 10, 10}, {0, 1, 4, 3}},
        {{6, 6, 2, 2}, {4, 4, 0, 0}},
        {{1, 1, -3, 2}, {1, 1, 0, 2}},
        {{nan, 1, nan, 1}, {0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        const auto r = web::makeSprite(texture, c.in, 0.0f, 1.0f).rect;
        EXPECT_EQ(r.x, c.out.x);
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.width, c.out.width);
        EXPECT_EQ(r.height, c.out.height);
    }
    // With no texture there is nothing to clip against, so the width comes back as given.
    const auto empty = web::makeSprite(nullptr, {1, 2, 3, 4}, 0.5f, 0.5f);
    EXPECT_EQ(empty.texture, nullptr);
    EXPECT_EQ(empty.rect.width, 3.0f);
}

} // namespace
