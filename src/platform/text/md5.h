#pragma once

#include <string>
#include <string_view>

namespace text {

// Encodes UTF-8 text as 7-bit ASCII: ASCII characters stay, every other
// character (one code point, whatever its UTF-8 length) becomes '?', and so
// does every byte that is not part of a well-formed UTF-8 sequence.
std::string toAscii(std::string_view utf8);

// The MD5 digest of toAscii(text) as 32 upper-case hexadecimal digits, two
// per byte in byte order (libmd's MD5).
std::string md5UpperHex(std::string_view text);

} // namespace text
