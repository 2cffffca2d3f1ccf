/*
 * Hashes text by its ASCII form: md5UpperHex() first passes the input through toAscii(), then
 * digests those bytes. Texts that differ only in which non-ASCII characters they hold therefore
 * get the same digest.
 */
#include "platform/text/md5.h"

#include <cstdint>

#include <md5.h>

namespace text {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 if the
// bytes there do not form one (overlong forms, surrogates, values past
// U+10FFFF and truncated sequences are all ill-formed).
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    const std::size_t left = s.size() - i;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        return (left >= 2 && isContinuation(at(1))) ? 2 : 0;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3) return 0;
        // After E0, a second byte below A0 would encode a value under U+0800; after ED, one above
        // 9F would give a surrogate.
        const unsigned char lo = (b0 == 0xE0) ? 0xA0 : 0x80;
        const unsigned char hi = (b0 == 0xED) ? 0x9F : 0xBF;
        return (at(1) >= lo && at(1) <= hi && isContinuation(at(2))) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4) return 0;
        // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
        const unsigned char lo = (b0 == 0xF0) ? 0x90 : 0x80;
        const unsigned char hi = (b0 == 0xF4) ? 0x8F : 0xBF;
        return (at(1) >= lo && at(1) <= hi && isContinuation(at(2)) && isContinuation(at(3))) ? 4 : 0;
    }
    return 0;
}

} // namespace

std::string toAscii(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        out += '?';
        const std::size_t n = sequenceLength(utf8, i);
        i += (n == 0) ? 1 : n;
    }
    return out;
}

std::string md5UpperHex(std::string_view text) {
    const std::string ascii = toAscii(text);
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const std::uint8_t*>(ascii.data()), ascii.size());
    std::uint8_t digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &context);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(MD5_DIGEST_LENGTH * 2);
    for (const std::uint8_t byte : digest) {
        // High nibble first: 0x3F becomes "3F".
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

} // namespace text
