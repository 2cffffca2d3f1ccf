/*
 * Checks lookups that return the text of the first element with a given name, both from a raw
 * string and from a document parsed once. Most cases read one shared document with nested, mixed
 * and empty elements. A failed lookup gives nullopt, and the error text tells the causes apart:
 * the missing name, "malformed" or "refused".
 */
#include "platform/text/xml.h"

#include <gtest/gtest.h>

namespace {

// Banner occurs at two depths with the deeper one first, so a search that preferred shallow
// matches would return the wrong text.
const char* const kIds = R"(<?xml version="1.0" encoding="utf-8"?>
<ids>
  <group><Banner>nested-first</Banner></group>
  <Banner>top-level-second</Banner>
  <Inter>id-<b>mixed</b>-<![CDATA[cdata&]]>&amp;end</Inter>
  <Empty/>
</ids>)";

TEST(FirstNodeText, FirstMatchInDocumentOrderAnywhereInTheTree) {
    std::string error;
    EXPECT_EQ(text::firstNodeText(kIds, "Banner", &error), "nested-first");
    // The root's text begins with the nested Banner's 12 characters, so the line breaks and
    // indentation ahead of it do not count as text.
    EXPECT_EQ(text::firstNodeText(kIds, "ids", &error).value_or("").substr(0, 12), "nested-first");
}

TEST(FirstNodeText, InnerTextConcatenatesTextCdataAndEntities) {
    EXPECT_EQ(text::firstNodeText(kIds, "Inter", nullptr), "id-mixed-cdata&&end");
    // An element that exists but is empty gives "", which callers can tell from the nullopt of a
    // missing one.
    EXPECT_EQ(text::firstNodeText(kIds, "Empty", nullptr), "");
}

TEST(FirstNodeText, MissingKeyIsReportedByName) {
    std::string error;
    EXPECT_EQ(text::firstNodeText(kIds, "Reward", &error), std::nullopt);
    EXPECT_NE(error.find("Reward"), std::string::npos) << error;
    // Names are case-sensitive.
    EXPECT_EQ(text::firstNodeText(kIds, "banner", nullptr), std::nullopt);
}

TEST(FirstNodeText, MalformedDocumentsGiveAnError) {
    const char* const docs[] = {"", "   ", "not xml", "<ids>", "<ids></other>", "<a/><b/>", "<ids><k>x</ids>",
                                "<ids attr=\"unterminated></ids>"};
    for (const char* doc : docs) {
        std::string error;
        EXPECT_EQ(text::firstNodeText(doc, "k", &error), std::nullopt) << doc;
        EXPECT_NE(error.find("malformed"), std::string::npos) << doc << " -> " << error;
    }
}

TEST(FirstNodeText, KeysThatAreNotPlainNamesAreRefused) {
    // The last key passes its length because a plain literal would end at the NUL and leave just
    // "Ban".
    const std::string keys[] = {"",    "a | //b", "x']",  "//Banner", "Banner[1]",    "*",         "ns:Banner",
                                "1ab", "Banner ", "a\nb", "..",       "text()",       "Banner|Inter",
                                "caf\xC3\xA9", std::string("Ban\0ner", 7)};
    for (const std::string& key : keys) {
        std::string error;
        EXPECT_EQ(text::firstNodeText(kIds, key, &error), std::nullopt) << key;
        EXPECT_NE(error.find("refused"), std::string::npos) << key << " -> " << error;
    }
    for (const char* ok : {"Banner", "_a", "a-b.c_1"}) EXPECT_TRUE(text::isSafeXmlName(ok)) << ok;
}

TEST(FirstNodeText, ExternalEntitiesAreNeverResolved) {
    const char* doc = R"(<!DOCTYPE ids [<!ENTITY leak SYSTEM "file:///etc/passwd">]><ids><k>&leak;</k></ids>)";
    // A failed lookup and an empty text both pass; only the content of the local file must not
    // appear.
    const auto value = text::firstNodeText(doc, "k", nullptr);
    EXPECT_EQ(value.value_or("").find("root:"), std::string::npos);
}

TEST(XmlDocument, ParsedOnceServesManyLookups) {
    std::string error;
    auto doc = text::XmlDocument::parse(kIds, &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->firstNodeText("Banner"), "nested-first");
    EXPECT_EQ(doc->firstNodeText("Empty"), "");
    EXPECT_EQ(doc->firstNodeText("x']", &error), std::nullopt);
    text::XmlDocument moved = std::move(*doc);
    EXPECT_EQ(moved.firstNodeText("Banner"), "nested-first");
}

} // namespace
