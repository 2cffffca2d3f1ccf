/*
 * Scans text that carries inline tags in angle brackets, either to find the one colour shared by
 * its visible characters or to strip the tags. Both scans use the same tag test, so they agree on
 * what counts as markup: a '<' that opens no known tag is ordinary visible text.
 */
#include "platform/backend/text_markup.h"

#include <vector>

namespace backend {

namespace {

// Names match case-sensitively, and a value after '=' is ignored, so "/color" and "color=#FF0000"
// both pass.
bool isMarkupTag(std::string_view tag) {
    // tag is what lies between '<' and '>'.
    if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
    const auto eq = tag.find('=');
    const std::string_view name = tag.substr(0, eq);
    return name == "b" || name == "i" || name == "color" || name == "size" || name == "material";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA", optionally in double quotes.
std::optional<engine::Color> parseHexColor(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.empty() || v.front() != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
    float out[4] = {1, 1, 1, 1};
    // Each pass reads one pair of digits after the '#': "#FF8000" gives 1, 128/255 and 0, and
    // alpha keeps its default of 1.
    for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
        const int hi = hexDigit(v[k + 1]), lo = k + 2 < v.size() ? hexDigit(v[k + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out[k / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return engine::Color{out[0], out[1], out[2], out[3]};
}

} // namespace

// Empty when nothing but whitespace is visible, or when a visible character has no parsed colour
// or a different one from those before it.
std::optional<engine::Color> markupColor(std::string_view text) {
    std::vector<std::optional<engine::Color>> open; // the colour tags not closed yet, innermost last
    std::optional<engine::Color> seen;
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const auto close = text.find('>', i + 1);
            const std::string_view tag =
                close == std::string_view::npos ? std::string_view() : text.substr(i + 1, close - i - 1);
            if (!tag.empty() && isMarkupTag(tag)) {
                if (tag == "/color") {
                    if (!open.empty()) open.pop_back();
                } else if (tag.rfind("color=", 0) == 0) {
                    // A value that does not parse is pushed as empty, so its closing tag still
                    // pops the right entry.
                    open.push_back(parseHexColor(tag.substr(6)));
                }
                // The loop's increment then steps past the '>'.
                i = close;
                continue;
            }
        }
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r') continue;
        const std::optional<engine::Color> here = open.empty() ? std::nullopt : open.back();
        if (!here) return std::nullopt;
        if (any && (here->r != seen->r || here->g != seen->g || here->b != seen->b || here->a != seen->a))
            return std::nullopt;
        seen = here;
        any = true;
    }
    return seen;
}

// "<b>Hi</b> <3" becomes "Hi <3", because the last '<' has no '>' after it.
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
