// An outbound link that cannot be opened tells the player where the page is.

#include <gtest/gtest.h>

#include <optional>

#include "platform/engine/app_services.h"

namespace {

TEST(LinkNotice, ALinkThatDoesNotOpenLeavesANoticeWithItsAddress) {
    struct Case {
        const char* what;
        std::optional<bool> opener; // none, or what the opener answers
        const char* url;
        bool notice;
    };
    const Case cases[] = {
        {"no opener (headless)", std::nullopt, "https://example.org/privacy", true},
        {"the opener cannot start", false, "https://example.org/privacy", true},
        {"the opener takes it", true, "https://example.org/privacy", false},
        {"an address that is refused", true, "file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AppServices app;
        if (c.opener) app.setOpener([answer = *c.opener](const std::vector<std::string>&) { return answer; });
        app.openUrl(c.url);
        ASSERT_EQ(app.notices().size(), c.notice ? 1u : 0u);
        if (!c.notice) continue;
        EXPECT_EQ(app.notices()[0].key, engine::AppServices::kLinkNotice);
        EXPECT_FALSE(app.notices()[0].lasting);
        EXPECT_NE(app.notices()[0].text.find(c.url), std::string::npos);
    }
    // A second link replaces the first notice; the opener finding out later counts the same.
    engine::AppServices app;
    app.openUrl("https://example.org/rate");
    app.urlNotOpened("https://example.org/more");
    ASSERT_EQ(app.notices().size(), 1u);
    EXPECT_NE(app.notices()[0].text.find("https://example.org/more"), std::string::npos);
}

} // namespace
