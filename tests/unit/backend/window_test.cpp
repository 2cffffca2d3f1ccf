// The window as a player uses it: clicks and touches reach buttons and the
// driving controls, Escape is the back key, losing focus while driving
// pauses, and the picture shows the sky, fills and text. Runs on SDL's
// offscreen driver when there is no display; skipped when no OpenGL 3.3
// context can be had at all.

#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/backend/window.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui.h"
#include "platform/web/image.h"

// SDL asks the desktop bus about the screen saver under X; that library
// keeps a buffer it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using engine::GameObject;
using engine::Vec2;

constexpr int kW = 640, kH = 360; // half the reference size: 1 pixel = 2 units

// The OpenGL drivers keep memory in their own globals. Unloaded when a window
// closes, the leak checker of sanitized builds would count it as leaked:
// keep them loaded for the life of the test.
const bool driversKept = [] {
    const char* libs[] = {"libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0",
                          "libOpenGL.so.0", "libglapi.so.0", "libgbm.so.1",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"};
    for (const char* lib : libs) dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();

struct WindowFixture : ::testing::Test {
    engine::Engine e;
    backend::WindowBackend window;
    GameObject* canvas = nullptr;
    std::filesystem::path dir;

    void SetUp() override {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        backend::WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.vsync = false;
        o.audio = false;
        o.multisamples = 0;
        std::string error;
        if (!window.open(o, error)) GTEST_SKIP() << "no window: " << error;
        window.attach(e);
        canvas = e.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        dir = std::filesystem::temp_directory_path() / ("convoy-window-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // A rectangle at reference coordinates from the lower-left corner.
    GameObject* panel(const std::string& name, float x, float y, float w, float h, engine::Color c = {1, 1, 1, 1}) {
        GameObject* o = e.createObject(name, canvas);
        auto* rt = o->addComponent<engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        o->addComponent<engine::Image>()->color = c;
        return o;
    }
    engine::Button* button(const std::string& name, float x, float y, int& presses) {
        auto* b = panel(name, x, y, 300, 120)->addComponent<engine::Button>();
        b->addListener([&presses] { ++presses; });
        return b;
    }

    void frame() {
        window.pumpEvents();
        e.frame(1.0 / 60);
    }
    // Window pixels of a reference point (y up).
    static Vec2 px(Vec2 ref) { return {ref.x / 2, kH - ref.y / 2}; }
    void mouse(Uint32 type, Vec2 ref) {
        SDL_Event ev{};
        ev.type = type;
        const Vec2 p = px(ref);
        if (type == SDL_MOUSEMOTION) {
            ev.motion.x = static_cast<Sint32>(p.x);
            ev.motion.y = static_cast<Sint32>(p.y);
        } else {
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ev.button.x = static_cast<Sint32>(p.x);
            ev.button.y = static_cast<Sint32>(p.y);
        }
        SDL_PushEvent(&ev);
    }
    void click(Vec2 ref) {
        mouse(SDL_MOUSEBUTTONDOWN, ref);
        mouse(SDL_MOUSEBUTTONUP, ref);
        frame();
    }
    void finger(Uint32 type, SDL_FingerID id, Vec2 ref) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.fingerId = id;
        const Vec2 p = px(ref);
        ev.tfinger.x = p.x / kW;
        ev.tfinger.y = p.y / kH;
        SDL_PushEvent(&ev);
    }
    void windowEvent(Uint8 what) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = what;
        SDL_PushEvent(&ev);
    }

    std::shared_ptr<engine::Texture> shot() {
        std::string error;
        const auto file = dir / "shot.png";
        EXPECT_TRUE(window.screenshot(file, error)) << error;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto t = web::decodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &error);
        EXPECT_TRUE(t) << error;
        return t;
    }
    // The colour at a reference point of a screenshot.
    static engine::Color at(const engine::Texture& t, Vec2 ref) {
        const Vec2 p = px(ref);
        const auto i = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(p.x)) * 4;
        return {t.rgba[i] / 255.0f, t.rgba[i + 1] / 255.0f, t.rgba[i + 2] / 255.0f, 1};
    }
    static float meanLuminance(const engine::Texture& t) {
        double sum = 0;
        for (std::size_t i = 0; i + 3 < t.rgba.size(); i += 4)
            sum += 0.3 * t.rgba[i] + 0.59 * t.rgba[i + 1] + 0.11 * t.rgba[i + 2];
        return static_cast<float>(sum / (t.rgba.size() / 4) / 255.0);
    }
};

TEST_F(WindowFixture, AClickPressesOnlyTheTopmostButtonThatCanBePressed) {
    int below = 0, above = 0, hidden = 0;
    button("Below", 100, 100, below);
    button("Above", 250, 150, above);
    engine::Button* h = button("Hidden", 800, 100, hidden);
    h->gameObject().transform().setLocalScale({0, 0, 0});
    frame();

    click({300, 200}); // where both lie
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    click({150, 130}); // Below only
    EXPECT_EQ(below, 1);
    click({850, 150}); // the hidden one
    EXPECT_EQ(hidden, 0);

    // Down on a button, up somewhere else: no press.
    mouse(SDL_MOUSEBUTTONDOWN, {150, 130});
    frame();
    mouse(SDL_MOUSEMOTION, {700, 600});
    mouse(SDL_MOUSEBUTTONUP, {700, 600});
    frame();
    EXPECT_EQ(below, 1);

    // A touch presses as a click does.
    finger(SDL_FINGERDOWN, 3, {150, 130});
    finger(SDL_FINGERUP, 3, {150, 130});
    frame();
    EXPECT_EQ(below, 2);
}

TEST_F(WindowFixture, EscapeIsTheBackKeyForOneFrame) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = SDLK_ESCAPE;
    ev.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&ev);
    frame();
    EXPECT_TRUE(e.input().backKeyDown());
    frame();
    EXPECT_FALSE(e.input().backKeyDown());
}

TEST_F(WindowFixture, OnScreenPedalsDriveAndLetScriptedInputBe) {
    bool driving = true;
    window.setDrivingProvider([&] { return backend::DrivingView{driving, backend::ControlMode::TouchButtons}; });
    // Someone else's input (a script, a bot) stays while nothing is touched.
    e.input().setDrive({0.5f, 0.25f, 0, false});
    frame();
    EXPECT_FLOAT_EQ(e.input().drive().throttle, 0.5f);

    const Vec2 gas{1280 - 40 - 65, 140}, left{115, 115};
    finger(SDL_FINGERDOWN, 1, gas);
    finger(SDL_FINGERDOWN, 2, left);
    frame();
    EXPECT_FLOAT_EQ(e.input().drive().throttle, 1);
    EXPECT_FLOAT_EQ(e.input().drive().steer, -1);
    finger(SDL_FINGERUP, 1, gas);
    finger(SDL_FINGERUP, 2, left);
    frame();
    EXPECT_EQ(e.input().drive(), engine::DriveInput{});

    // Not driving: the controls are not there and touches go to the interface.
    driving = false;
    finger(SDL_FINGERDOWN, 1, gas);
    frame();
    EXPECT_EQ(e.input().drive(), engine::DriveInput{});
    finger(SDL_FINGERUP, 1, gas);
    frame();
}

TEST_F(WindowFixture, LosingFocusWhileDrivingPausesOnce) {
    bool driving = false;
    int pauses = 0;
    window.setDrivingProvider([&] { return backend::DrivingView{driving, backend::ControlMode::Joystick}; });
    window.setFocusLostHandler([&] { ++pauses; });
    frame();
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    EXPECT_EQ(pauses, 0); // in a menu nothing pauses
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    driving = true;
    frame();
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frame();
    frame();
    EXPECT_EQ(pauses, 1);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    frame();
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frame();
    EXPECT_EQ(pauses, 2);
}

TEST_F(WindowFixture, TheAdCardTakesEveryPressAndClosesFromItsControl) {
    int presses = 0, closes = 0;
    button("Play", 500, 300, presses);
    bool card = true;
    window.setAdProvider(
        [&] {
            backend::AdView v;
            v.card = card;
            return v;
        },
        [&] {
            ++closes;
            card = false;
        });
    frame();
    click({600, 350});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(closes, 0);
    // The close control sits in the card's upper-right corner.
    click({640 + 400 - 42, 110 + 500 - 42});
    EXPECT_EQ(closes, 1);
    click({600, 350});
    EXPECT_EQ(presses, 1);
}

TEST_F(WindowFixture, WithATopBannerButtonsArePressedBelowIt) {
    // Anchored to the top edge: under the banner's strip without a safe area.
    int presses = 0;
    auto* b = button("Back", 0, 0, presses);
    auto* rt = b->gameObject().getComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1};
    rt->anchoredPosition = {0, -10};
    rt->sizeDelta = {400, 80};
    bool banner = false;
    window.setAdProvider(
        [&] {
            backend::AdView v;
            v.banner = v.bannerTop = v.bannerAtTop = banner;
            return v;
        },
        [] {});
    frame();
    click({640, 670});
    EXPECT_EQ(presses, 1);
    banner = true;
    frame();
    click({640, 670}); // now the banner's
    EXPECT_EQ(presses, 1);
    // The canvas fills the 630 units under the banner, scaled by 630 / 720:
    // the button's middle is now at 630 - (10 + 40) * 0.875.
    click({640, 630 - 50 * 0.875f});
    EXPECT_EQ(presses, 2);
}

TEST_F(WindowFixture, AnOutcomeCardWaitsUntilItsPanelHasBeenSeen) {
    int presses = 0;
    button("Pause", 20, 20, presses); // 20..320, 20..140
    GameObject* outcome = panel("Outcome", 300, 150, 680, 420, {0.1f, 0.3f, 0.1f, 1});
    outcome->setActive(false);
    window.setAdProvider(
        [] {
            backend::AdView v;
            v.card = true;
            return v;
        },
        [] {});
    window.setCardHold([&] { return std::vector<const GameObject*>{outcome}; }, 1.5);
    frame();
    click({100, 60});
    EXPECT_EQ(presses, 0); // no outcome on screen: the card is up at once and takes the press
    outcome->setActive(true);
    for (int i = 0; i < 60; ++i) frame();
    click({100, 60});
    EXPECT_EQ(presses, 1); // the outcome seen for a second: the card waits
    for (int i = 0; i < 30; ++i) frame();
    click({100, 60});
    EXPECT_EQ(presses, 1); // 1.5 s: the card is up
}

TEST_F(WindowFixture, NoticesShowTheirTextAndShortOnesGoAfterFiveSeconds) {
    panel("White", 0, 0, 1280, 720, {1, 1, 1, 1});
    e.app().openUrl("https://example.org/privacy"); // no opener here
    e.app().showNotice("save", "Progress cannot be saved", true);
    ASSERT_EQ(e.app().notices().size(), 2u);
    EXPECT_NE(e.app().notices()[0].text.find("https://example.org/privacy"), std::string::npos);
    frame();
    const auto shown = shot();
    ASSERT_TRUE(shown);
    // A dark panel at the foot of the screen, over the white.
    EXPECT_LT(at(*shown, {300, 200}).r, 0.3f);
    for (int i = 0; i < 290; ++i) frame();
    EXPECT_EQ(e.app().notices().size(), 2u);
    for (int i = 0; i < 15; ++i) frame();
    ASSERT_EQ(e.app().notices().size(), 1u);
    EXPECT_EQ(e.app().notices()[0].key, "save"); // lasting: stays until cleared
    // Shown again, a short notice starts its five seconds over.
    e.app().urlNotOpened("https://example.org/rate");
    for (int i = 0; i < 200; ++i) frame();
    e.app().urlNotOpened("https://example.org/more");
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_EQ(e.app().notices().size(), 2u);
}

TEST_F(WindowFixture, ALongNoticeWrapsInsideItsBoxWhichGrowsToIt) {
    panel("Grey", 0, 0, 1280, 720, {0.5f, 0.5f, 0.5f, 1});
    e.app().urlNotOpened("https://example.org/a/rather/long/address/of/the/privacy/policy/page/that/the/publisher/"
                         "keeps/on/its/own/site/for/every/game/it/makes.html");
    frame();
    const auto shown = shot();
    ASSERT_TRUE(shown);
    // The box: 760 units wide in the middle, from 190 units up; the white
    // text keeps within it, and the box reaches above one line's height.
    const float left = (1280 - 760) / 2.0f, right = left + 760;
    int textPixels = 0;
    for (float y = 150; y < 420; y += 2)
        for (float x = 0; x < 1280; x += 2) {
            if (at(*shown, {x, y}).r < 0.85f) continue;
            ++textPixels;
            EXPECT_TRUE(x >= left && x <= right) << "text outside the notice's box at (" << x << ", " << y << ")";
            if (x < left || x > right) return;
        }
    EXPECT_GT(textPixels, 50);
    EXPECT_LT(at(*shown, {left + 40, 190 + 44 + 6}).r, 0.3f) << "the box did not grow to its text";
}

TEST_F(WindowFixture, ThePictureShowsSkyFillsAndText) {
    std::string error;
    EXPECT_FALSE(window.screenshot(dir / "early.png", error)) << "nothing drawn yet";

    GameObject* cam = e.createObject("Camera");
    cam->transform().setLocalPosition({0, 2, -10});
    cam->addComponent<engine::Camera>();
    GameObject* ground = e.createObject("Ground");
    ground->addComponent<engine::MeshRenderer>()->shape = engine::MeshShape::Plane;
    ground->getComponent<engine::MeshRenderer>()->color = {0.4f, 0.6f, 0.3f, 1};
    GameObject* sun = e.createObject("Sun");
    sun->transform().setLocalEulerAngles({50, 0, 0});
    sun->addComponent<engine::Light>();

    e.resources().skybox()->setFloat("_Exposure", 0.45f);
    frame();
    const auto day = shot();
    e.resources().skybox()->setFloat("_Exposure", 0.2f);
    frame();
    const auto rain = shot();
    e.resources().skybox()->setFloat("_Exposure", 0.04f);
    frame();
    const auto night = shot();
    ASSERT_TRUE(day && rain && night);
    EXPECT_EQ(day->width, kW);
    EXPECT_GT(meanLuminance(*day), 1.5f * meanLuminance(*rain));
    EXPECT_GT(meanLuminance(*rain), 2.0f * meanLuminance(*night));
    // The sky is above the horizon at the top of the picture.
    EXPECT_GT(at(*day, {640, 700}).b, at(*day, {640, 700}).r);

    // A quarter of a radial fill: from the bottom, clockwise, so the lower-left quarter.
    auto* radial = panel("Radial", 100, 100, 200, 200, {1, 0, 0, 1})->getComponent<engine::Image>();
    radial->fillMethod = engine::FillMethod::Radial360;
    radial->setFillAmount(0.25f);
    auto* bar = panel("Bar", 400, 100, 400, 60, {0, 0, 1, 1})->getComponent<engine::Image>();
    bar->fillMethod = engine::FillMethod::Horizontal;
    bar->setFillAmount(0.5f);
    GameObject* back = panel("Back", 100, 400, 600, 120, {0, 0, 0, 1});
    auto* text = e.createObject("Label", back);
    auto* rt = text->addComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    auto* t = text->addComponent<engine::Text>();
    t->text = "MMMMMMMM";
    t->fontSize = 60;
    t->color = {1, 1, 1, 1};
    t->alignment = engine::TextAlignment::MiddleCenter;
    frame();
    const auto ui = shot();
    ASSERT_TRUE(ui);
    EXPECT_GT(at(*ui, {150, 150}).r, 0.9f);  // lower-left quarter filled
    EXPECT_LT(at(*ui, {250, 250}).r, 0.5f);  // upper-right not
    EXPECT_LT(at(*ui, {250, 150}).r, 0.5f);  // lower-right not
    EXPECT_GT(at(*ui, {450, 130}).b, 0.9f);  // left half of the bar
    EXPECT_LT(at(*ui, {750, 130}).b, 0.9f);
    int lit = 0, dark = 0;
    for (float x = 110; x < 690; x += 4)
        for (float y = 410; y < 510; y += 4) (at(*ui, {x, y}).g > 0.6f ? lit : dark)++;
    EXPECT_GT(lit, 40) << "the text is drawn";
    EXPECT_GT(dark, lit) << "on its black panel";

    // Scaled to 0, the panel and its text are gone.
    back->transform().setLocalScale({0, 0, 0});
    e.resources().skybox()->setFloat("_Exposure", 0.45f);
    frame();
    const auto gone = shot();
    ASSERT_TRUE(gone);
    EXPECT_GT(at(*gone, {110, 410}).b + at(*gone, {110, 410}).g, 0.2f);
}

} // namespace
