/*
 * Encodes a picture to PNG in memory through stb, compiled in here as static code, and only then
 * opens the file, so a failed encoding leaves the disk untouched.
 */
#include "platform/backend/png_write.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstdio>

namespace backend {

namespace {
// stb hands over the encoded bytes through this callback; context is the vector that collects
// copies of them.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* p = static_cast<const unsigned char*>(data);
    out->insert(out->end(), p, p + size);
}
} // namespace

bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    // Widening before the product keeps it from overflowing int. A 2 by 2 picture needs 16 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "the picture has no pixels";
        return false;
    }
    std::vector<unsigned char> png;
    if (!stbi_write_png_to_func(appendBytes, &png, width, height, 4, rgba.data(), width * 4)) {
        error = "the picture could not be encoded";
        return false;
    }
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    if (!f) {
        error = "cannot write " + file.string();
        return false;
    }
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose comes first so that the file is closed even after a short write; it can also report a
    // failure in flushing buffered bytes.
    if (std::fclose(f) != 0 || !ok) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace backend
