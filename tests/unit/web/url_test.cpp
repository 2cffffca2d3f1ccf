/*
 * Checks the web address helpers through tables of inputs and expected results: strict encoding of
 * a single component, the test for an acceptable address, and the gentler escaping of a whole
 * address.
 */
#include "platform/web/url.h"

#include <gtest/gtest.h>

namespace {

TEST(PercentEncode, KeepsUnreservedAndEscapesEverythingElse)
{
    // The last input passes its length explicitly, since a plain literal would end at the NUL
    // byte. Non-ASCII text is escaped byte by byte, so a two-byte UTF-8 character yields two
    // escapes.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"com.example.Game_2-x~", "com.example.Game_2-x~"},
        {"a b", "a%20b"},
        {"com.pkg ", "com.pkg%20"},
        {"a&b=c/d?e#f+g%", "a%26b%3Dc%2Fd%3Fe%23f%2Bg%25"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("\0\n", 2), "%00%0A"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(web::percentEncode(in), out) << in;
}

TEST(IsWebAddress, AcceptsOnlyHttpAndHttpsWithAHost)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8080/a", true},
        {"HTTPS://example.com", true},
        {"https://example.com/x?y=1", true},
        {"file:///etc/passwd", false},
        {"ftp://example.com/", false},
        {"gopher://example.com/", false},
        {"http:/example.com", false},
        {"http://", false},
        {"http:///etc/passwd", false},
        {" http://example.com", false},
        {"", false},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(web::isWebAddress(url), expected) << url;
}

TEST(EscapeAddress, EscapesOnlyWhatCannotStandInAnAddress)
{
    // Delimiters and the existing %41 stay as they are; escaping the percent sign again would give
    // %2541 and change the address.
    EXPECT_EQ(web::escapeAddress("http://h/icons/a.b .png?x=1&y=%41"), "http://h/icons/a.b%20.png?x=1&y=%41");
    EXPECT_EQ(web::escapeAddress("http://h/a\r\nHost: evil"), "http://h/a%0D%0AHost:%20evil");
    EXPECT_EQ(web::escapeAddress("http://h/{x}|\"\xC3\xA9\""), "http://h/%7Bx%7D%7C%22%C3%A9%22");
}

} // namespace
