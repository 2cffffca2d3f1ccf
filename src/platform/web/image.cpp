/*
 * Turns PNG bytes into an RGBA texture and cuts sprites from textures. decodeImage() checks the
 * cheap things first: size, signature, the chunk list, then the dimensions in the header; only
 * bytes that pass all of them reach the full decode. When scanChunks() finds an empty IDAT chunk,
 * withoutEmptyData() rebuilds the file and both decoder calls read that copy. Each refusal goes
 * through fail(), and a texture is returned only once the decoded size agrees with the header.
 */
#include "platform/web/image.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace web {
namespace {

std::shared_ptr<engine::Texture> fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return nullptr;
}

std::string reason()
{
    const char* r = stbi_failure_reason();
    return r ? r : "unknown reason";
}

bool isPng(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= sizeof signature && std::equal(signature, signature + sizeof signature, data);
}

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    // Each byte is widened before its shift, since a plain byte would become a signed int and 0x80
    // << 24 does not fit one.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

struct PngChunks {
    const char* problem = nullptr; // why the chunk list is unusable
    bool emptyData = false;        // an IDAT chunk with no bytes
    std::size_t end = 0;           // just past IEND
};

// Walks the chunk list up to IEND. Every chunk must fit inside the file, so
// no declared length can make the decoder reserve memory for bytes that
// are not there.
PngChunks scanChunks(const std::uint8_t* data, std::size_t size)
{
    PngChunks result;
    // Skips the signature; the caller has already run isPng(), so size is at least 8 and size - at
    // cannot wrap.
    std::size_t at = 8;
    for (;;) {
        // A chunk takes 12 bytes beside its data: length, type and checksum, four each.
        if (size - at < 12) {
            result.problem = "the PNG ends before its last chunk";
            return result;
        }
        const std::uint32_t length = bigEndian32(data + at);
        // Compared by subtraction because at + 12 + length could wrap where size_t has 32 bits.
        // With size 57 and at 33, a length of 12 ends exactly at the file's end and 13 is refused.
        if (length > 0x7FFFFFFFu || length > size - at - 12) {
            result.problem = "a PNG chunk runs past the end of the file";
            return result;
        }
        const std::uint8_t* type = data + at + 4;
        const bool isData = std::equal(type, type + 4, "IDAT");
        if (isData && length == 0)
            result.emptyData = true;
        at += 12 + length;
        if (std::equal(type, type + 4, "IEND")) {
            result.end = at;
            return result;
        }
    }
}

// The file up to IEND with its empty IDAT chunks left out (they carry no
// pixels, and the decoder mishandles a first IDAT that is empty).
std::string withoutEmptyData(const std::uint8_t* data, std::size_t end)
{
    std::string out(reinterpret_cast<const char*>(data), 8);
    for (std::size_t at = 8; at < end;) {
        // Lengths are read unchecked here: scanChunks() has already walked the same chunks up to
        // end.
        const std::size_t chunk = 12 + bigEndian32(data + at);
        if (!(chunk == 12 && std::equal(data + at + 4, data + at + 8, "IDAT")))
            out.append(reinterpret_cast<const char*>(data + at), chunk);
        at += chunk;
    }
    return out;
}

// std::clamp passes NaN through, as both its comparisons are false, so it is replaced beforehand.
float finiteOr0(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

std::string sizeText(int w, int h)
{
    return std::to_string(w) + "x" + std::to_string(h);
}

} // namespace

std::shared_ptr<engine::Texture> decodeImage(const std::uint8_t* data, std::size_t size, std::string* error,
                                             ImageBounds bounds)
{
    // A bound of 0 or -5 becomes 1, and 100000 becomes 8192.
    const int maxSide = std::clamp(bounds.maxSide, 1, kMaxImageSide);
    const long maxPixels = std::clamp(bounds.maxPixels, 1L, kMaxImagePixels);
    if (!data || size == 0)
        return fail(error, "not an image: the body is empty");
    if (size > static_cast<std::size_t>(INT_MAX))
        return fail(error, "not an image: the body is too large to decode");
    if (!isPng(data, size)) {
        if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
            return fail(error, "not an image the game accepts: JPEG (PNG expected)");
        return fail(error, "not an image (PNG expected)");
    }
    const PngChunks chunks = scanChunks(data, size);
    if (chunks.problem)
        return fail(error, std::string("corrupt image: ") + chunks.problem);
    // Declared out here because data may point into it until the decode is over.
    std::string cleaned;
    if (chunks.emptyData) {
        cleaned = withoutEmptyData(data, chunks.end);
        data = reinterpret_cast<const std::uint8_t*>(cleaned.data());
        size = cleaned.size();
    }
    const int length = static_cast<int>(size);

    // Read the header first so a file that claims a huge size is turned away
    // before any pixel memory is reserved.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels))
        return fail(error, "corrupt image: the PNG header is unreadable");
    if (w <= 0 || h <= 0)
        return fail(error, "not an image: it has no pixels");
    if (w > maxSide || h > maxSide)
        return fail(error, "image too large: " + sizeText(w, h) + " pixels, at most " + std::to_string(maxSide) +
                               " pixels on a side");
    // Both sides are at most 8192 here, so the product fits a 32-bit long. 8192 x 2048 is exactly
    // the default maximum and passes; 8192 x 2049 does not.
    if (long(w) * long(h) > maxPixels)
        return fail(error, "image too large: " + sizeText(w, h) + " pixels, at most " + std::to_string(maxPixels) +
                               " pixels in all");

    int dw = 0, dh = 0;
    // The 4 asks for RGBA whatever the file holds; channels still reports the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &dw, &dh, &channels, 4);
    if (!pixels) {
        const std::string why = reason();
        // The decoder's reason when a block is refused, including one above kLargestBlock.
        if (why == "outofmem")
            return fail(error, "corrupt image: it needs more memory to decode than any picture the game accepts");
        return fail(error, "corrupt image: " + why);
    }
    if (dw != w || dh != h) {
        stbi_image_free(pixels);
        return fail(error, "corrupt image: decoded size " + sizeText(dw, dh) + " differs from its header");
    }

    auto texture = std::make_shared<engine::Texture>();
    texture->width = dw;
    texture->height = dh;
    const std::size_t bytes = static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) * 4u;
    texture->rgba.assign(pixels, pixels + bytes);
    stbi_image_free(pixels);
    // A string reused from an earlier failure must not keep its old message.
    if (error)
        error->clear();
    return texture;
}

engine::Sprite makeSprite(std::shared_ptr<engine::Texture> texture, engine::Rect rect, float pivotX, float pivotY)
{
    engine::Sprite sprite;
    if (texture) {
        // Clip the rectangle to the texture so a sprite never reads outside it.
        const float tw = static_cast<float>(texture->width);
        const float th = static_cast<float>(texture->height);
        const float x0 = std::clamp(finiteOr0(rect.x), 0.0f, tw);
        const float y0 = std::clamp(finiteOr0(rect.y), 0.0f, th);
        // The far edge is held between x0 and tw, so the width is never negative. For a texture 64
        // wide, x -10 with width 30 gives 0..20, and x 100 gives an empty strip at 64.
        const float x1 = std::clamp(finiteOr0(rect.x + rect.width), x0, tw);
        const float y1 = std::clamp(finiteOr0(rect.y + rect.height), y0, th);
        rect = {x0, y0, x1 - x0, y1 - y0};
        sprite.name = texture->name;
    }
    sprite.texture = std::move(texture);
    sprite.rect = rect;
    sprite.pivotX = pivotX;
    sprite.pivotY = pivotY;
    return sprite;
}

engine::Sprite makeSprite(std::shared_ptr<engine::Texture> texture)
{
    engine::Rect whole;
    if (texture)
        whole = {0.0f, 0.0f, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    return makeSprite(std::move(texture), whole, 0.5f, 0.5f);
}

} // namespace web
