#pragma once

#include <string>
#include <string_view>

namespace backend {

// The text a label shows: markup tags such as <b>, <i>, <color=#ff0000>
// and <size=20> (and their closing tags) are dropped; anything else that
// looks like a tag is kept as written.
std::string visibleText(std::string_view text);

} // namespace backend
