/*
 * Checks how settings are read and how configured pages are opened, against a settings.json that
 * the tests write into a temporary directory. The fixture points the engine's resources there, and
 * results are read back from the engine's log and from its list of opened addresses. A value that
 * cannot be used shows up as an empty string or an unopened page, together with a warning. The
 * last test uses no fixture and reads the shipped assets through the same lookup.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "platform/engine/engine.h"
#include "platform/engine/resources.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's directory.
    // Tests within one process reuse the path in turn, which works because the destructor removes
    // it.
    SettingsTest() {
        root = std::filesystem::temp_directory_path() / ("convoy-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        eng.resources().setRoot(root);
    }
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the whole test program.
    ~SettingsTest() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the caller goes on to read it.
    void write(const std::string& text) { std::ofstream(root / "settings.json", std::ios::binary) << text; }
    std::size_t warnings() {
        std::size_t n = 0;
        for (const auto& l : eng.log().lines()) n += l.level == engine::LogLevel::Warning;
        return n;
    }

    std::filesystem::path root;
    engine::Engine eng;
};

TEST_F(SettingsTest, ReadsStringsAndFallsBackToEmptyWithAWarning) {
    struct Case {
        std::optional<std::string> file; // nullopt: no file
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {R"({"storePageUrl": "https://example.org/s", "other": "x"})", "storePageUrl", "https://example.org/s"},
        {R"({"other": "x"})", "storePageUrl", ""},          // missing key
        {R"({"storePageUrl": 7})", "storePageUrl", ""},     // not a string
        {R"(["https://example.org/s"])", "storePageUrl", ""}, // not an object
        {R"({"storePageUrl": "https://exa)", "storePageUrl", ""}, // cut short
        {std::nullopt, "storePageUrl", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("(no file)"));
        // The cases share one engine and one directory, so the last case's file and log lines must
        // go first; otherwise the nullopt case would find the file cut short before it.
        std::filesystem::remove(root / "settings.json");
        if (c.file) write(*c.file);
        eng.log().clear();
        EXPECT_EQ(settings::get(eng, c.key), c.value);
        // Tests the first character of the expected value: a non-empty value must come without
        // warnings, an empty one with exactly one.
        EXPECT_EQ(warnings(), *c.value ? 0u : 1u);
    }
}

// A configured address is only opened when it is a plain web address.
TEST_F(SettingsTest, OnlySafeConfiguredAddressesAreOpened) {
    write(R"json({"a": "https://example.org/privacy", "b": "javascript:alert(1)", "c": "https://x y", "d": ""})json");
    settings::openConfiguredPage(eng, "a");
    settings::openConfiguredPage(eng, "b");
    settings::openConfiguredPage(eng, "c");
    settings::openConfiguredPage(eng, "d");
    settings::openConfiguredPage(eng, "missing");
    ASSERT_EQ(eng.app().openedUrls().size(), 1u);
    EXPECT_EQ(eng.app().openedUrls()[0], "https://example.org/privacy");
    // A lower bound, one for each refused key from "b" to "missing", so a refusal may log more
    // than one line.
    EXPECT_GE(warnings(), 4u);
}

TEST(SettingsFile, TheShippedFileIsAFlatObjectOfSafeAddresses) {
    engine::Engine eng;
    eng.resources().setRoot(CONVOY_TEST_ASSETS);
    for (const char* key : {settings::kPrivacyPolicyUrl, settings::kPublisherPageUrl, settings::kStorePageUrl}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(engine::isSafeWebAddress(settings::get(eng, key)));
        EXPECT_TRUE(settings::get(eng, key).starts_with("https://"));
    }
    // Covers all the lookups above, two for each key: a single line of any level fails the test.
    EXPECT_TRUE(eng.log().lines().empty());
}

} // namespace
