// Feeds arbitrary bytes to the image decoder that every downloaded icon goes
// through. A decoded image must be consistent with its reported size.
#include "platform/web/image.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    auto texture = web::decodeImage(data, size, &error);
    if (texture) {
        const bool sane = texture->width > 0 && texture->height > 0 && texture->width <= web::kMaxImageSide &&
                          texture->height <= web::kMaxImageSide &&
                          texture->rgba.size() == static_cast<std::size_t>(texture->width) *
                                                      static_cast<std::size_t>(texture->height) * 4u &&
                          error.empty();
        if (!sane)
            std::abort();
    } else if (error.empty()) {
        std::abort(); // a refusal always says why
    }
    return 0;
}
