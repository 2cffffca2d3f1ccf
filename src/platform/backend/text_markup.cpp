#include "platform/backend/text_markup.h"

namespace backend {

namespace {

bool isMarkupTag(std::string_view tag) {
    // tag is what lies between '<' and '>'.
    if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
    const auto eq = tag.find('=');
    const std::string_view name = tag.substr(0, eq);
    return name == "b" || name == "i" || name == "color" || name == "size" || name == "material";
}

} // namespace

std::string visibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const auto close = text.find('>', i + 1);
            if (close != std::string_view::npos && isMarkupTag(text.substr(i + 1, close - i - 1))) {
                i = close;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

} // namespace backend
