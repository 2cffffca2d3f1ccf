#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/math.h"

namespace backend {

// The text a label shows: markup tags such as <b>, <i>, <color=#ff0000>
// and <size=20> (and their closing tags) are dropped; anything else that
// looks like a tag is kept as written.
std::string visibleText(std::string_view text);

// The colour every shown character of `text` is marked with: the text lies
// wholly inside <color=#RRGGBB> or <color=#RRGGBBAA> tags of one colour
// (a speaker's name in a dialogue). None when some character is unmarked,
// marks differ, or a colour cannot be read.
std::optional<engine::Color> markupColor(std::string_view text);

} // namespace backend
