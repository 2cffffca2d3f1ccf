/*
 * Checks and escapes web addresses byte by byte, without consulting the locale. percentEncode() is
 * for one piece of an address and escapes separators such as / and &; escapeAddress() takes a
 * whole address and leaves them alone.
 */
#include "platform/web/url.h"

#include <cstdint>

namespace web {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void appendEscaped(std::string& out, unsigned char c)
{
    // The byte comes in unsigned so that both halves index kHex within 0..15: 0xE9 becomes %E9.
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        // Only s is lowered, so prefix must be given in lower case.
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

std::string percentEncode(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c))
            out += ch;
        else
            appendEscaped(out, c);
    }
    return out;
}

bool isWebAddress(std::string_view url)
{
    std::size_t rest = 0;
    if (startsWithNoCase(url, "http://"))
        rest = 7;
    else if (startsWithNoCase(url, "https://"))
        rest = 8;
    else
        return false;
    if (rest >= url.size())
        return false;
    const char first = url[rest];
    return first != '/' && first != '?' && first != '#';
}

std::string escapeAddress(std::string_view url)
{
    std::string out;
    out.reserve(url.size());
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        // The % sign is absent from this list, so "a b%20c" becomes "a%20b%20c".
        const bool unsafe = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' ||
                            c == '^' || c == '`' || c == '{' || c == '|' || c == '}';
        if (unsafe)
            appendEscaped(out, c);
        else
            out += ch;
    }
    return out;
}

} // namespace web
