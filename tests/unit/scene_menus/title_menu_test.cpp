/*
 * Follows the title menu from its entrance animation to the places its controls lead to. Positions
 * are sampled once per frame to time the slides, while clicks and opened addresses are read from
 * the records kept by the headless audio and the app. A scene change is seen only after a further
 * frame, so the tests step the engine between an action and the check of the scene name.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/engine/audio.h"
#include "scene_menus/main_menu_script.h"
#include "unit/scene_menus/menu_harness.h"

namespace {

using menutest::MenuHarness;

// Leaves out z, because the slides keep each object's own depth and it may differ from the
// end-point's.
float distance2d(const engine::Vec3& a, const engine::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

int clicksPlayed(engine::Engine& e) {
    int n = 0;
    // Filtering on one-shot calls keeps the looping music, which starts through Play, out of the
    // count.
    for (const auto& c : engine::headlessAudio(e)->calls())
        if (c.kind == engine::AudioCallKind::OneShot && c.clip == "click") ++n;
    return n;
}

// The title, then the more, rate and play controls each slide for 0.5 s,
// one starting as the one before arrives.
TEST(TitleMenu, EntranceChainSlidesTheFourInOrderHalfASecondApart) {
    MenuHarness h;
    h.eng().time().timeScale = 0.2f; // left slow by a scene before
    h.load("MainMenu");
    // No frame has run yet, so the speed is restored during the load itself.
    EXPECT_EQ(h.eng().time().timeScale, 1.0);
    auto& menu = h.first<mainMenuScript>();
    EXPECT_FALSE(menu.Loading->activeSelf()) << "the overlay is taken down on creation";

    const std::array<engine::GameObject*, 4> objects{menu.title.get(), menu.moreButton.get(), menu.rate.get(),
                                                     menu.playButton.get()};
    const std::array<engine::RectTransform*, 4> ends{menu.titleEndPoint.get(), menu.moreEndPoint.get(),
                                                     menu.rateEndPoint.get(), menu.playEndPoint.get()};
    std::array<engine::Vec3, 4> starts{};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(objects[i], nullptr);
        ASSERT_NE(ends[i], nullptr);
        starts[i] = objects[i]->transform().position();
        // The large gap keeps the two checks below apart: an object cannot count as arrived before
        // it has left.
        ASSERT_GT(distance2d(starts[i], ends[i]->gameObject().transform().position()), 300.0f)
            << objects[i]->name() << " starts off its resting place";
    }

    // -1 marks an event not seen yet, so only its first frame is recorded, and an event that never
    // comes fails the timing check.
    std::array<double, 4> left{-1, -1, -1, -1}, arrived{-1, -1, -1, -1};
    const double t0 = h.eng().time().time;
    // 150 frames are 2.5 s, half a second more than the four slides take together.
    for (int f = 0; f < 150; ++f) {
        h.frame();
        const double t = h.eng().time().time - t0;
        for (int i = 0; i < 4; ++i) {
            const engine::Vec3 p = objects[i]->transform().position();
            if (left[i] < 0 && distance2d(p, starts[i]) > 0.5f) left[i] = t;
            if (arrived[i] < 0 && distance2d(p, ends[i]->gameObject().transform().position()) < 1e-3f) arrived[i] = t;
        }
    }
    // Three frames are 0.05 s, which allows for the frame on which one slide hands over to the
    // next. For the third object, i = 2, leaving is due at 1.0 s and arrival at 1.5 s.
    const double tolerance = 3 * MenuHarness::kFrame;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(objects[i]->name());
        EXPECT_NEAR(left[i], 0.5 * i, tolerance);
        EXPECT_NEAR(arrived[i], 0.5 * (i + 1), tolerance);
        EXPECT_FLOAT_EQ(objects[i]->transform().position().z, starts[i].z) << "only x and y move";
    }
}

TEST(TitleMenu, BackKeyQuitsWithoutChangingScene) {
    MenuHarness h;
    h.load("MainMenu");
    h.frame();
    EXPECT_FALSE(h.eng().app().quitRequested());
    h.eng().input().pressBack();
    h.frame();
    EXPECT_TRUE(h.eng().app().quitRequested());
    EXPECT_EQ(h.count("Escape button pressed and game is quit "), 1u);
    // One more frame gives a wrongly requested scene change the chance to show.
    h.frame();
    EXPECT_EQ(h.eng().sceneName(), "MainMenu");
}

// Which controls click, and where each leads.
TEST(TitleMenu, ControlsClickAndLeadWhereTheyShould) {
    struct Case {
        const char* method;
        int clicks;
        const char* opened; // web address opened, or ""
        const char* sceneAfterOneFrame;
    };
    const Case cases[] = {
        {"play", 1, "", "MainMenu"}, // the garage opens 2 s later
        {"Trucks", 0, "", "TruckSelection"},
        {"moreApps", 1, "https://example.com/convoy/publisher", "MainMenu"},
        {"RateUs", 1, "https://example.com/convoy/store", "MainMenu"},
        {"OnClickPrivacy", 0, "https://example.com/convoy/privacy-policy", "MainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        MenuHarness h;
        h.load("MainMenu");
        h.frame();
        auto& menu = h.first<mainMenuScript>();
        ASSERT_TRUE(menu.callMethod(c.method));
        EXPECT_EQ(clicksPlayed(h.eng()), c.clicks);
        const auto& urls = h.eng().app().openedUrls();
        if (*c.opened) {
            ASSERT_EQ(urls.size(), 1u);
            EXPECT_EQ(urls[0], c.opened);
        } else {
            EXPECT_TRUE(urls.empty());
        }
        // This frame carries out an immediate scene request, which tells Trucks from play: the
        // first has changed scene by now, the second is still waiting.
        h.frame();
        EXPECT_EQ(h.eng().sceneName(), c.sceneAfterOneFrame);
    }
}

TEST(TitleMenu, PlayKeepsTheOverlayUpForTwoSeconds) {
    MenuHarness h;
    h.load("MainMenu");
    h.frame();
    auto* loading = h.first<mainMenuScript>().Loading.get();
    h.first<mainMenuScript>().play();
    EXPECT_TRUE(loading->activeInHierarchy());
    h.run(1.95);
    EXPECT_EQ(h.eng().sceneName(), "MainMenu");
    // The two runs end at about 1.95 s and 2.05 s, on either side of the two-second delay.
    h.run(0.1);
    EXPECT_EQ(h.eng().sceneName(), "TruckSelection");
}

} // namespace
