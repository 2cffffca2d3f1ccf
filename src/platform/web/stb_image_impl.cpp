// The one translation unit that compiles the image decoder. Only PNG, the
// format the game's icons come in, is built in: every other decoder would be
// attack surface for bytes that arrive from the network (the JPEG one in this
// decoder version reads out of bounds on crafted Huffman tables).
#include "platform/web/image.h"

#include <cstdlib>

namespace {

// No single block the decoder asks for may pass this. The largest image the
// game accepts needs at most about 128 MiB in one block (16-bit RGBA), so
// this only stops compressed data that inflates far past its image size.
constexpr std::size_t kLargestBlock = std::size_t(256) << 20;

// Blocks start zeroed, so no malformed file can make the decoder act on
// whatever the heap held before.
void* zeroedBlock(std::size_t size)
{
    return size > kLargestBlock ? nullptr : std::calloc(1, size);
}

void* grownBlock(void* p, std::size_t size)
{
    return size > kLargestBlock ? nullptr : std::realloc(p, size);
}

} // namespace

#define STBI_MALLOC(size) zeroedBlock(size)
#define STBI_REALLOC(p, size) grownBlock(p, size)
#define STBI_FREE(p) std::free(p)

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
// A last guard only: decodeImage reads the header first and turns away
// anything past kMaxImageSide with its own message before decoding.
#define STBI_MAX_DIMENSIONS (1 << 16)
#include <stb/stb_image.h>

static_assert(STBI_MAX_DIMENSIONS >= web::kMaxImageSide, "the decoder must accept every size the game allows");
