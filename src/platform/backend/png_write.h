#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace backend {

// Writes RGBA8 pixels (rows top to bottom) as a PNG file. False with the
// reason in `error` when the size is wrong or the file cannot be written.
bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

} // namespace backend
