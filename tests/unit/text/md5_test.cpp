#include "platform/text/md5.h"

#include <gtest/gtest.h>

namespace {

struct DigestCase {
    const char* input;
    const char* digest;
};

TEST(Md5UpperHex, KnownDigests) {
    const DigestCase cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
        // Non-ASCII characters are hashed as '?', one per character.
        {"caf\xC3\xA9", "333027B148FC48B3494F9B895F9C857A"},           // "café" == "caf?"
        {"a\xF0\x9F\x98\x80" "b", "0166D849F21A9D699D896EA2A79A375F"}, // 4-byte character == "a?b"
    };
    for (const auto& c : cases) EXPECT_EQ(text::md5UpperHex(c.input), c.digest) << "input: " << c.input;
}

TEST(ToAscii, ReplacesEachNonAsciiCharacterOrBadByteWithQuestionMark) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain ASCII ~!", "plain ASCII ~!"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "???"}, // 2-, 3- and 4-byte characters
        {"\xFF" "a", "?a"},                              // never valid in UTF-8
        {"\xE2\x82", "??"},                              // truncated at end of input
        {"\xC0\xAF", "??"},                              // overlong form
        {"\xED\xA0\x80", "???"},                         // encoded surrogate
        {std::string("a\0b", 3), std::string("a\0b", 3)},// NUL is ASCII
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(text::toAscii(in), out);
}

} // namespace
