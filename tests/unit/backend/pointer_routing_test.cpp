// Who gets a press in the window: the ad card's close control, then the
// interface's buttons, then the driving controls.

#include <gtest/gtest.h>

#include "platform/backend/pointer_routing.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

namespace {

using backend::OnScreenControls;
using backend::routeTouch;
using backend::TouchLayers;
using backend::TouchRoute;
using engine::Button;
using engine::GameObject;
using engine::Rect;
using engine::Vec2;
using Target = TouchRoute::Target;

Vec2 centreOf(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// A 1280 x 720 window (reference units are pixels), the driving controls
// laid out over the whole of it and a keypad button over the brake pedal,
// as the keypad's OK lay over BRAKE on a 4:3 screen.
struct Routing : ::testing::Test {
    engine::Engine e;
    Vec2 window{1280, 720};
    OnScreenControls controls;
    TouchLayers layers;
    Button* ok = nullptr;

    void SetUp() override {
        controls.layout(window);
        GameObject* canvas = e.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        GameObject* o = e.createObject("OK", canvas);
        auto* rt = o->addComponent<engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        const Rect brake = controls.brake.rect;
        rt->anchoredPosition = {brake.x + brake.width / 2, brake.y};
        rt->sizeDelta = {200, 80};
        o->addComponent<engine::Image>();
        ok = o->addComponent<Button>();
        layers.controls = &controls;
        layers.cardClose = {1100, 600, 56, 56};
    }

    // A press at reference coordinates (y up).
    TouchRoute at(Vec2 ref) { return routeTouch(backend::layoutInterface(e, window), layers, {ref.x, window.y - ref.y}); }
};

TEST_F(Routing, ButtonsComeBeforeTheDrivingControlsUnderThem) {
    const Vec2 onBoth{controls.brake.rect.x + controls.brake.rect.width - 10, controls.brake.rect.y + 40};
    ASSERT_TRUE(controls.hits(onBoth));
    TouchRoute r = at(onBoth);
    EXPECT_EQ(r.target, Target::Button);
    EXPECT_EQ(r.button, ok);

    // Where no button lies the pedal takes it, in the controls' own units.
    r = at(centreOf(controls.gas.rect));
    EXPECT_EQ(r.target, Target::Controls);
    EXPECT_FLOAT_EQ(r.controlsPoint.x, centreOf(controls.gas.rect).x);
    EXPECT_FLOAT_EQ(r.controlsPoint.y, centreOf(controls.gas.rect).y);

    // A button that cannot be pressed does not keep the press from the pedal
    // under it, and hidden controls take nothing.
    ok->interactable = false;
    EXPECT_EQ(at(onBoth).target, Target::Controls);
    layers.controls = nullptr;
    EXPECT_EQ(at(centreOf(controls.gas.rect)).target, Target::Nothing);
}

TEST_F(Routing, TheAdCardAndTheBannerKeepTheirPresses) {
    const Vec2 onOk = centreOf({controls.brake.rect.x + controls.brake.rect.width / 2, controls.brake.rect.y, 200, 80});
    const Vec2 onGas = centreOf(controls.gas.rect);
    struct Case {
        const char* what;
        bool card;
        std::vector<Rect> banners;
        Vec2 press;
        Target want;
    };
    const Case cases[] = {
        {"card: its close control", true, {}, centreOf(layers.cardClose), Target::CardClose},
        {"card: a button under it", true, {}, onOk, Target::Nothing},
        {"card: a pedal under it", true, {}, onGas, Target::Nothing},
        {"banner over a pedal", false, {{0, 0, 1280, 200}}, onGas, Target::Banner},
        {"banner elsewhere", false, {{0, 630, 1280, 90}}, onGas, Target::Controls},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        layers.card = c.card;
        layers.banners = c.banners;
        EXPECT_EQ(at(c.press).target, c.want);
    }
}

TEST(RoutingCoordinates, ControlsAreLaidOutInTheSafeAreaAtTheWindowsScale) {
    // 1600 x 900: 1.25 pixels per reference unit; a 90-pixel strip at the top.
    const Vec2 window{1600, 900};
    backend::SafeArea safe;
    safe.top = 90;
    const Rect area = backend::controlsArea(window, safe);
    EXPECT_FLOAT_EQ(area.height, 648);
    EXPECT_FLOAT_EQ(area.width, 1280);
    const Rect pad = backend::controlsToWindow({40, 40, 150, 150}, window, safe);
    EXPECT_FLOAT_EQ(pad.x, 50);
    EXPECT_FLOAT_EQ(pad.y, 50);
    EXPECT_FLOAT_EQ(pad.width, 187.5f);
    const Vec2 ref = backend::toReference({50, 850}, window); // y down from the top
    EXPECT_FLOAT_EQ(ref.x, 40);
    EXPECT_FLOAT_EQ(ref.y, 40);
}

} // namespace
