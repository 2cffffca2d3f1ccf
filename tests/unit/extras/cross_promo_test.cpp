/*
 * Runs CustomCrossPromo against a small web server on loopback, from fetching the id list to
 * opening a store link. A test sets up the list and icon routes, starts a Harness with the
 * server's address in its settings, spawns the promo and runs frames until the log says loading is
 * over. The routes have to be in place before those frames run. Results are read from the log, the
 * paths the server was asked for, the state shared per engine, and the width of the sprite on
 * show. Icons get different widths so that the width tells which promotion is visible.
 */
#include "services/custom_cross_promo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/ui.h"
#include "unit/extras/extras_harness.h"
#include "unit/web/local_server.h"
#include "unit/web/test_images.h"

namespace {

using Ids = std::vector<std::string>;

const char* kListPath = "/Android/Settings/crossPromo.txt";
// Given to each spawned promo as its own package, so a list that contains this id must not lead to
// a promotion for it.
const char* kOwnId = "com.convoy.game";
const char* kStorePrefix = "https://store.example/details?id=";

// Each \r and each \n ends a piece, so a CRLF pair leaves an empty piece in between. In the first
// case the split gives a.b.c, three empty pieces, d.e.f and two more empty ones, and only the two
// ids remain. Spaces and tabs belong to the id.
TEST(CrossPromoList, SplitsAtEveryLineEndDropsEmptyPiecesAndTrimsNothing) {
    struct Case {
        std::string text;
        Ids ids;
    };
    for (const Case& c : {Case{"a.b.c\r\n\r\nd.e.f\r\n", {"a.b.c", "d.e.f"}}, Case{"a\nb", {"a", "b"}},
                          Case{"a\rb\r", {"a", "b"}}, Case{"\r\n\n\r", {}}, Case{"", {}},
                          Case{" a.b \t\n b", {" a.b \t", " b"}}, Case{"only", {"only"}}})
        EXPECT_EQ(CustomCrossPromo::splitPackages(c.text), c.ids) << "list \"" << c.text << "\"";
}

// The server is a member of the fixture and each Harness is a local of its test, so the engine and
// its downloads are gone before the server stops.
class CrossPromo : public ::testing::Test {
protected:
    // The server is on loopback; a proxy from the environment must not get in between.
    void SetUp() override {
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
    }

    std::map<std::string, std::string> settings() const {
        return {{CustomCrossPromo::kServerKey, server.url("/")}, {CustomCrossPromo::kStorePrefixKey, kStorePrefix}};
    }

    void list(const std::string& text) { server.route(kListPath, {200, text}); }
    // The id is given as it appears in the requested path, already percent-encoded: an id ending
    // in a space needs "a.b%20" here.
    void icon(const std::string& encodedId, int width, int height = 1) {
        server.route("/Android/icons/" + encodedId + ".png",
                     {200, webtest::encodePng(width, height, webtest::patternPixels(width, height))});
    }

    // The object is set up before adopt(), because Awake and OnEnable run there and the own id
    // must be known by then. The half-transparent grey differs from the white that tests look for
    // later, so white can only come from the promo.
    static CustomCrossPromo& spawn(extrastest::Harness& h, const std::string& name = "CrossPromo") {
        auto obj = std::make_shared<engine::GameObject>(name);
        auto* image = obj->addComponent<engine::Image>();
        image->color = {0.5f, 0.5f, 0.5f, 0.5f};
        auto* promo = obj->addComponent<CustomCrossPromo>();
        promo->ApplicationPackage = kOwnId;
        h.adopt(obj);
        return *promo;
    }

    static bool loadIcons(extrastest::Harness& h) {
        // This only runs frames and waits. The line is logged once every icon has been tried,
        // including those that failed, so a list of bad icons ends the wait too.
        return h.runUntil([&] { return h.count("Packages::") > 0; });
    }

    static Ids promotions(extrastest::Harness& h) {
        Ids out;
        for (const auto& p : *CustomCrossPromo::shared(h.eng())->promotionalSprites) out.push_back(p._package);
        return out;
    }

    static float shownWidth(const CustomCrossPromo& p) {
        const auto& sprite = p.getComponent<engine::Image>()->sprite;
        // Returns 0 when no texture is set, which can't be mistaken for an icon, since those are
        // at least one pixel wide.
        return sprite.texture ? sprite.rect.width : 0.0f;
    }

    std::vector<std::string> iconRequests() const {
        std::vector<std::string> out;
        for (const auto& path : server.requestedPaths())
            if (path.rfind("/Android/icons/", 0) == 0) out.push_back(path);
        return out;
    }

    webtest::LocalServer server;
};

// If the blank line became an id, there would be a third request, for an icon with no name. The
// exact list of paths rules that out.
TEST_F(CrossPromo, ACrLfListWithABlankLineGivesTwoIdsAndTheirIcons) {
    list("a.b.c\r\n\r\nd.e.f\r\n");
    icon("a.b.c", 2);
    icon("d.e.f", 3);
    extrastest::Harness h(settings());
    spawn(h);
    ASSERT_TRUE(loadIcons(h));
    EXPECT_EQ(CustomCrossPromo::shared(h.eng())->packages, (Ids{"a.b.c", "d.e.f"}));
    EXPECT_EQ(CustomCrossPromo::shared(h.eng())->platform, "Android");
    EXPECT_EQ(iconRequests(), (Ids{"/Android/icons/a.b.c.png", "/Android/icons/d.e.f.png"}));
    EXPECT_EQ(promotions(h), (Ids{"a.b.c", "d.e.f"}));
    EXPECT_EQ(h.count("Done..(0.25, 0.25)"), 2u);
    EXPECT_EQ(h.count("Promotions2"), 1u);
    EXPECT_EQ(h.count("Packages::2"), 1u);
    EXPECT_TRUE(h.warnings().empty());
}

TEST_F(CrossPromo, ATrailingSpaceStaysInTheIconAddressAndTheStoreLinkEncoded) {
    list("a.b \n");
    icon("a.b%20", 2);
    extrastest::Harness h(settings());
    CustomCrossPromo& promo = spawn(h);
    ASSERT_TRUE(loadIcons(h));
    EXPECT_EQ(iconRequests(), (Ids{"/Android/icons/a.b%20.png"}));
    EXPECT_EQ(promo.url, server.url("/Android/icons/a.b%20.png"));
    // The first turn comes after 3 seconds, and a click opens nothing before it.
    h.run(3.1);
    promo.onClick();
    EXPECT_EQ(h.opened(), (Ids{std::string(kStorePrefix) + "a.b%20"}));
}

// Five ids take five different ways: the own id loads but is not promoted, missing.app has no
// route and gets a 404, one answer is HTML, one icon is a pixel wider than allowed, and one is
// good. That makes three errors, two finished icons and one promotion.
TEST_F(CrossPromo, TheGamesOwnIdIsDownloadedButNeverShownAndBadIconsAreSkipped) {
    list(std::string(kOwnId) + "\nmissing.app\nnot.an.image\nhuge.app\ngood.app\n");
    icon(kOwnId, 2);
    server.route("/Android/icons/not.an.image.png", {200, "<html>hello</html>"});
    icon("huge.app", CustomCrossPromo::kMaxIconSide + 1);
    icon("good.app", 7);
    extrastest::Harness h(settings());
    CustomCrossPromo& promo = spawn(h);
    ASSERT_TRUE(loadIcons(h));

    EXPECT_EQ(iconRequests().size(), 5u) << "every id is fetched, the game's own too";
    EXPECT_EQ(promotions(h), (Ids{"good.app"}));
    EXPECT_EQ(h.count("Error .. HTTP 404"), 1u);
    EXPECT_EQ(h.count("Error .. "), 3u);
    EXPECT_EQ(h.count("Done.."), 2u);
    EXPECT_EQ(h.count("Promotions1"), 1u);
    EXPECT_EQ(h.count("Packages::5"), 1u);

    h.run(3.1);
    EXPECT_EQ(shownWidth(promo), 7.0f);
    // With a single promotion the next turn comes back to index 0, so the picture stays while the
    // turn is logged a second time.
    h.run(3);
    EXPECT_EQ(shownWidth(promo), 7.0f);
    EXPECT_EQ(h.count("verifyTextures 0 SIZE1"), 2u);
}

// The clock stands at 2.9 s, then at 3.1 s, and moves on by 3 s for each check, so every look
// falls 0.1 s after a turn. After the five rows it is at 18.1 s, and the sixth turn has wrapped
// round to index 2.
TEST_F(CrossPromo, ThreePromotionsTakeTurnsEveryThreeSecondsAndAClickOpensTheOneOnShow) {
    list("p0\np1\np2\n");
    icon("p0", 2);
    icon("p1", 3);
    icon("p2", 5);
    extrastest::Harness h(settings());
    CustomCrossPromo& promo = spawn(h);
    ASSERT_TRUE(loadIcons(h));

    h.run(2.9);
    promo.onClick();
    EXPECT_TRUE(h.opened().empty()) << "nothing is on show before the first turn";
    EXPECT_EQ(promo.currentPromotionIndex, -1);
    EXPECT_EQ(shownWidth(promo), 0.0f);

    const struct {
        int index;
        float width;
    } turns[] = {{0, 2}, {1, 3}, {2, 5}, {0, 2}, {1, 3}};
    h.run(0.2);
    for (const auto& t : turns) {
        EXPECT_EQ(promo.currentPromotionIndex, t.index);
        EXPECT_EQ(shownWidth(promo), t.width);
        const auto lines = h.linesWith("verifyTextures");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "verifyTextures " + std::to_string(t.index) + " SIZE3");
        h.run(3);
    }
    EXPECT_EQ(h.linesWith("verifyTextures").size(), 6u);
    EXPECT_EQ(promo.getComponent<engine::Image>()->color, (engine::Color{1, 1, 1, 1}));

    // Now on p2 (the sixth turn).
    promo.onClick();
    EXPECT_EQ(h.opened(), (Ids{std::string(kStorePrefix) + "p2"}));
}

struct ListFailure {
    const char* name;
    enum Server { Answers404, Closed, NotWeb, Unset } server;
    const char* line;
    bool setupMistake; // a warning; a server that fails is only logged
};
void PrintTo(const ListFailure& c, std::ostream* os) { *os << c.name; }

class CrossPromoListFailure : public CrossPromo, public ::testing::WithParamInterface<ListFailure> {};

TEST_P(CrossPromoListFailure, IsLoggedAndNothingIsFetchedOrRotated) {
    const ListFailure& c = GetParam();
    // Answers404 needs no change to the settings: the server runs, but no list route was set, so
    // the request for the list gets a 404.
    auto s = settings();
    if (c.server == ListFailure::Closed) s[CustomCrossPromo::kServerKey] =
        "http://127.0.0.1:" + std::to_string(webtest::closedPort()) + "/";
    if (c.server == ListFailure::NotWeb) s[CustomCrossPromo::kServerKey] = "file:///etc/";
    if (c.server == ListFailure::Unset) s.erase(CustomCrossPromo::kServerKey);
    extrastest::Harness h(s);
    CustomCrossPromo& promo = spawn(h);
    ASSERT_TRUE(h.runUntil([&] { return h.count("Error .. ") > 0; }));
    // Long enough for three turns, at 3, 6 and 9 seconds, if the rotation had started by mistake.
    h.run(10);
    EXPECT_EQ(h.count(c.line), 1u);
    EXPECT_EQ(!h.warnings().empty(), c.setupMistake);
    EXPECT_TRUE(iconRequests().empty());
    EXPECT_EQ(h.count("verifyTextures"), 0u);
    EXPECT_EQ(promo.currentPromotionIndex, -1);
    EXPECT_TRUE(CustomCrossPromo::shared(h.eng())->packages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrossPromoListFailure,
    ::testing::Values(ListFailure{"ServerAnswers404", ListFailure::Answers404, "Error .. HTTP 404", false},
                      ListFailure{"NothingListens", ListFailure::Closed, "Error .. ", false},
                      ListFailure{"AddressIsNotWeb", ListFailure::NotWeb, "is not an http(s) address", true},
                      ListFailure{"NoAddressSet", ListFailure::Unset, "no cross-promotion server is configured", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The loaded promotions belong to the engine and not to the component, so they outlive the first
// menu. The second copy neither downloads nor starts a rotation, and the picture it was given
// stays. That picture has no texture and is recognised by its name.
TEST_F(CrossPromo, ALaterCopyFindsThePromotionsLoadedAndDownloadsNothing) {
    list("p0\np1\n");
    icon("p0", 2);
    icon("p1", 3);
    extrastest::Harness h(settings());
    CustomCrossPromo& first = spawn(h, "FirstMenu");
    ASSERT_TRUE(loadIcons(h));
    const std::size_t requests = server.requestedPaths().size();
    h.eng().destroy(&first.gameObject()); // the menu is left
    h.frame();

    CustomCrossPromo& second = spawn(h, "MenuAgain");
    engine::Sprite scenePicture;
    scenePicture.name = "ScenePicture";
    second.getComponent<engine::Image>()->sprite = scenePicture;
    h.run(10);
    EXPECT_EQ(server.requestedPaths().size(), requests);
    EXPECT_EQ(second.currentPromotionIndex, -1);
    EXPECT_EQ(second.getComponent<engine::Image>()->sprite.name, "ScenePicture");
    EXPECT_EQ(h.count("verifyTextures"), 0u);
    EXPECT_EQ(promotions(h), (Ids{"p0", "p1"}));
}

TEST_F(CrossPromo, AListOfOnlyTheGamesOwnIdLogsTheRotationErrorEveryThreeSeconds) {
    list(kOwnId);
    icon(kOwnId, 2);
    extrastest::Harness h(settings());
    CustomCrossPromo& promo = spawn(h);
    ASSERT_TRUE(loadIcons(h));
    EXPECT_EQ(h.count("Promotions0"), 1u);
    // The turns at 3, 6 and 9 seconds still take place with no promotion to show, and each logs
    // one error. The image turns white but gets no texture.
    h.run(9.1);
    EXPECT_EQ(h.count("Error in verifyTextures:"), 3u);
    EXPECT_EQ(promo.getComponent<engine::Image>()->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(promo.getComponent<engine::Image>()->sprite.texture, nullptr);
    promo.onClick();
    EXPECT_TRUE(h.opened().empty());
}

// No icon routes are set, so every request fails, yet the wait still ends because failed icons
// count as tried. The list is eight ids over the limit, and the number of requests shows the cut
// happens before the icons are fetched.
TEST_F(CrossPromo, AnOverlongListIsCutToTheFirstIds) {
    std::string text;
    for (std::size_t k = 0; k < CustomCrossPromo::kMaxPackages + 8; ++k) text += "app" + std::to_string(k) + "\n";
    list(text);
    extrastest::Harness h(settings());
    spawn(h);
    ASSERT_TRUE(loadIcons(h));
    EXPECT_EQ(iconRequests().size(), CustomCrossPromo::kMaxPackages);
    EXPECT_EQ(h.count("only the first"), 1u);
}

} // namespace
