#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace webtest {

// A w x h RGBA8 picture whose pixels all differ, rows top to bottom.
std::vector<std::uint8_t> patternPixels(int w, int h);

// The pixels encoded as a file in memory.
std::string encodePng(int w, int h, const std::vector<std::uint8_t>& rgba);
std::string encodeJpeg(int w, int h, const std::vector<std::uint8_t>& rgba);
std::string encodeBmp(int w, int h, const std::vector<std::uint8_t>& rgba);

} // namespace webtest
