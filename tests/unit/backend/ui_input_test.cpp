// Which button a press in the window reaches.

#include <gtest/gtest.h>

#include "platform/backend/ui_layout.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

namespace {

using backend::buttonAt;
using backend::layoutInterface;
using engine::Button;
using engine::GameObject;
using engine::Vec2;

struct UiFixture : ::testing::Test {
    engine::Engine e;
    GameObject* canvas = nullptr;
    Vec2 window{1280, 720};

    void SetUp() override { canvas = makeCanvas("Canvas", 0); }

    GameObject* makeCanvas(const std::string& name, int order) {
        GameObject* c = e.createObject(name);
        c->addComponent<engine::Canvas>()->sortingOrder = order;
        return c;
    }

    // A rectangle anchored at the canvas's lower-left corner, in reference units.
    GameObject* panel(GameObject* parent, const std::string& name, float x, float y, float w, float h,
                      bool withImage = true) {
        GameObject* o = e.createObject(name, parent);
        auto* rt = o->addComponent<engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        if (withImage) o->addComponent<engine::Image>();
        return o;
    }

    Button* button(GameObject* parent, const std::string& name, float x, float y, float w = 200, float h = 80) {
        return panel(parent, name, x, y, w, h)->addComponent<Button>();
    }

    // A press at reference coordinates (y up), on a 1280 x 720 window.
    Button* pressAt(float x, float y) { return buttonAt(layoutInterface(e, window), {x, window.y - y}); }
};

TEST_F(UiFixture, PressReachesTheButtonUnderThePointerOnly) {
    Button* play = button(canvas, "Play", 100, 100);
    EXPECT_EQ(pressAt(150, 140), play);
    EXPECT_EQ(pressAt(299, 179), play);
    EXPECT_EQ(pressAt(90, 140), nullptr);
    EXPECT_EQ(pressAt(150, 185), nullptr);
}

TEST_F(UiFixture, HiddenOrInactiveButtonsTakeNoPress) {
    struct Case {
        const char* what;
        std::function<void(GameObject& buttonObject, GameObject& panelObject)> hide;
    };
    const Case cases[] = {
        {"button scaled to 0", [](GameObject& b, GameObject&) { b.transform().setLocalScale({0, 0, 0}); }},
        {"only x scale 0", [](GameObject& b, GameObject&) { b.transform().setLocalScale({0, 1, 1}); }},
        {"parent panel scaled to 0", [](GameObject&, GameObject& p) { p.transform().setLocalScale({0, 0, 0}); }},
        {"button inactive", [](GameObject& b, GameObject&) { b.setActive(false); }},
        {"parent panel inactive", [](GameObject&, GameObject& p) { p.setActive(false); }},
        {"button not interactable", [](GameObject& b, GameObject&) { b.getComponent<Button>()->interactable = false; }},
        {"button component disabled", [](GameObject& b, GameObject&) { b.getComponent<Button>()->setEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* p = panel(canvas, "Panel", 0, 0, 1280, 720, false);
        Button* b = button(p, "Button", 100, 100);
        int presses = 0;
        b->addListener([&] { ++presses; });
        ASSERT_EQ(pressAt(150, 140), b);
        c.hide(b->gameObject(), *p);
        EXPECT_EQ(pressAt(150, 140), nullptr);
        e.destroy(p);
        e.frame(0.01);
    }
}

TEST_F(UiFixture, OnlyTheTopmostButtonIsReached) {
    Button* below = button(canvas, "Below", 100, 100);
    Button* above = button(canvas, "Above", 150, 120); // later in the hierarchy: drawn over Below
    EXPECT_EQ(pressAt(200, 150), above);
    EXPECT_EQ(pressAt(120, 110), below); // where only Below lies

    // The topmost one hidden: the press falls through to the one beneath.
    above->gameObject().transform().setLocalScale({0, 0, 0});
    EXPECT_EQ(pressAt(200, 150), below);
}

TEST_F(UiFixture, WhatCoversAButtonKeepsThePressFromIt) {
    Button* b = button(canvas, "Play", 100, 100);
    GameObject* cover = panel(canvas, "Dialog", 0, 0, 640, 360);
    // An opaque panel over it, and a button that cannot be pressed, both stop the press.
    EXPECT_EQ(pressAt(150, 140), nullptr);
    cover->getComponent<engine::Image>()->color.a = 0; // a fully clear image lets it through
    EXPECT_EQ(pressAt(150, 140), b);
    cover->getComponent<engine::Image>()->color.a = 1;
    cover->setActive(false);
    Button* locked = button(canvas, "Locked", 120, 110);
    locked->interactable = false;
    EXPECT_EQ(pressAt(150, 140), nullptr);
    EXPECT_EQ(pressAt(110, 105), b);
}

TEST_F(UiFixture, CanvasesStackBySortingOrderNotHierarchy) {
    GameObject* popups = makeCanvas("Popups", 5); // after Canvas in the hierarchy, above it by order
    GameObject* hud = makeCanvas("Hud", -1);      // last in the hierarchy, below both
    Button* inPopups = button(popups, "Ok", 100, 100);
    Button* inCanvas = button(canvas, "Play", 100, 100);
    Button* inHud = button(hud, "Pause", 100, 100);
    EXPECT_EQ(pressAt(150, 140), inPopups);
    popups->setActive(false);
    EXPECT_EQ(pressAt(150, 140), inCanvas);
    canvas->getComponent<engine::Canvas>()->setEnabled(false);
    EXPECT_EQ(pressAt(150, 140), inHud);

    const auto frame = layoutInterface(e, window);
    ASSERT_EQ(frame.canvases.size(), 1u);
    EXPECT_EQ(frame.canvases[0].canvas, hud->getComponent<engine::Canvas>());
}

TEST_F(UiFixture, ALabelOnAButtonPressesTheButton) {
    Button* b = button(canvas, "Play", 100, 100);
    GameObject* label = panel(&b->gameObject(), "Label", 10, 10, 100, 40, false);
    label->addComponent<engine::Text>()->text = "PLAY";
    GameObject* icon = panel(&b->gameObject(), "Icon", 150, 20, 40, 40);
    (void)icon;
    EXPECT_EQ(pressAt(115, 115), b);
    EXPECT_EQ(pressAt(260, 130), b); // on the icon, an image inside the button
}

TEST_F(UiFixture, LayoutScalesWithTheWindowHeight) {
    // Anchored to the upper-right corner, 20 units in from both edges.
    GameObject* o = e.createObject("Close", canvas);
    auto* rt = o->addComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {1, 1};
    rt->pivot = {1, 1};
    rt->anchoredPosition = {-20, -20};
    rt->sizeDelta = {100, 50};
    Button* close = o->addComponent<Button>();

    struct Case {
        Vec2 window;
        Vec2 inside, outside; // window pixels, y down
    };
    const Case cases[] = {
        {{1280, 720}, {1200, 30}, {1270, 30}},
        {{2560, 1440}, {2400, 60}, {2540, 60}},  // twice the size: everything doubles
        {{1600, 720}, {1520, 30}, {1200, 30}},   // wider: the right edge moves, sizes stay
        {{640, 360}, {600, 15}, {635, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
        const auto frame = layoutInterface(e, c.window);
        EXPECT_EQ(buttonAt(frame, c.inside), close);
        EXPECT_EQ(buttonAt(frame, c.outside), nullptr);
    }
}

TEST_F(UiFixture, AScaledButtonIsPressedWhereItIsDrawn) {
    Button* b = button(canvas, "Pop", 100, 100, 200, 100); // centre 200, 150
    auto* rt = b->gameObject().getComponent<engine::RectTransform>();
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {200, 150};
    b->gameObject().transform().setLocalScale({0.5f, 0.5f, 1}); // shrinks about its centre: 150..250, 125..175
    EXPECT_EQ(pressAt(160, 130), b);
    EXPECT_EQ(pressAt(110, 110), nullptr);
    // Moved by its transform (a tween's offset) it is pressed where it went.
    b->gameObject().transform().setLocalPosition({300, 0, 0});
    EXPECT_EQ(pressAt(160, 130), nullptr);
    EXPECT_EQ(pressAt(460, 130), b);
}

TEST_F(UiFixture, ElementsAreLaidOutInDrawingOrder) {
    GameObject* back = panel(canvas, "Back", 0, 0, 100, 100);
    GameObject* front = panel(canvas, "Front", 0, 0, 100, 100);
    GameObject* inner = panel(back, "Inner", 10, 10, 20, 20);
    const auto frame = layoutInterface(e, window);
    ASSERT_EQ(frame.elements.size(), 3u);
    EXPECT_EQ(frame.elements[0].object, back);
    EXPECT_EQ(frame.elements[1].object, inner);
    EXPECT_EQ(frame.elements[2].object, front);
    // The child's rectangle is inside its parent's.
    EXPECT_FLOAT_EQ(frame.elements[1].rect.x, 10);
    EXPECT_FLOAT_EQ(frame.elements[1].rect.width, 20);
}

TEST_F(UiFixture, TheInterfaceKeepsClearOfTheBannerWhileBackgroundsFillTheWindow) {
    // A heading anchored to the top edge, a button inside a full-screen
    // panel, and the panel's picture stretched over the whole canvas.
    GameObject* heading = e.createObject("Heading", canvas);
    auto* rt = heading->addComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->anchoredPosition = {0, -45};
    rt->sizeDelta = {600, 70};
    heading->addComponent<engine::Text>()->text = "GARAGE";
    GameObject* shade = e.createObject("Shade", canvas);
    auto* st = shade->addComponent<engine::RectTransform>();
    st->anchorMin = {0, 0};
    st->anchorMax = {1, 1};
    st->sizeDelta = {0, 0};
    shade->addComponent<engine::Image>()->color = {0, 0, 0, 0.5f};
    Button* back = button(shade, "Back", 20, 640, 160, 60); // near the top: 640..700 of 720

    struct Case {
        const char* what;
        Vec2 window;
        bool top, bottom;
        backend::SafeArea cutouts;
    };
    const Case cases[] = {
        {"16:9, banner at the top", {1280, 720}, true, false, {}},
        {"4:3, banner at the top", {1024, 768}, true, false, {}},
        {"20:9, banner at the bottom, a notch on the left", {1600, 720}, false, true, {60, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const backend::SafeArea safe = backend::safeAreaFor(c.window, c.top, c.bottom, c.cutouts);
        const engine::Rect area = backend::safeRect(c.window, safe);
        const engine::Rect strip = backend::bannerStrip(c.window, c.top, c.cutouts);
        EXPECT_NEAR(strip.height, 90 * c.window.y / 720, 0.01f);
        EXPECT_NEAR(c.top ? area.y + area.height : area.y, c.top ? strip.y : strip.y + strip.height, 0.01f);
        const auto frame = layoutInterface(e, c.window, safe);
        for (const auto& el : frame.elements) {
            const engine::Rect b = backend::windowBounds(el);
            if (el.object == shade) {
                // The picture reaches every edge of the window.
                EXPECT_NEAR(b.x, 0, 0.01f);
                EXPECT_NEAR(b.y, 0, 0.01f);
                EXPECT_NEAR(b.width, c.window.x, 0.01f);
                EXPECT_NEAR(b.height, c.window.y, 0.01f);
                continue;
            }
            SCOPED_TRACE(el.object->name());
            EXPECT_GE(b.x, area.x - 0.01f);
            EXPECT_GE(b.y, area.y - 0.01f);
            EXPECT_LE(b.x + b.width, area.x + area.width + 0.01f);
            EXPECT_LE(b.y + b.height, area.y + area.height + 0.01f);
        }
        // The button is pressed where it is drawn, below the banner; the
        // shade's edge under the banner takes the press but presses nothing.
        const auto bounds = [&](GameObject* o) {
            for (const auto& el : frame.elements)
                if (el.object == o) return backend::windowBounds(el);
            return engine::Rect{};
        };
        const engine::Rect b = bounds(&back->gameObject());
        EXPECT_EQ(buttonAt(frame, {b.x + b.width / 2, c.window.y - (b.y + b.height / 2)}), back);
        EXPECT_EQ(buttonAt(frame, {1, c.top ? 1.0f : c.window.y - 1}), nullptr);
    }
}

TEST_F(UiFixture, TheFirstShowingFullWindowPictureIsWhereOverlaysBegin) {
    auto fullWindow = [&](const std::string& name, float alpha) {
        GameObject* o = e.createObject(name, canvas);
        auto* rt = o->addComponent<engine::RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        o->addComponent<engine::Image>()->color = {0, 0, 0, alpha};
        return o;
    };
    button(canvas, "Pause", 1100, 600);
    panel(canvas, "Minimap", 20, 500, 200, 200);
    fullWindow("Clear", 0);       // a full-window panel that shows nothing
    panel(canvas, "Wide", 0, 0, 1280, 700); // nearly, but not the whole window
    fullWindow("Fade", 0.4f);
    button(canvas, "Resume", 500, 300);
    auto indexOf = [](const backend::UiFrame& f, std::size_t i) {
        return i < f.elements.size() ? f.elements[i].object->name() : std::string("(none)");
    };
    for (const Vec2 w : {Vec2{1280, 720}, Vec2{1600, 720}}) { // the fade bleeds out to a wider window's edges
        const auto frame = layoutInterface(e, w);
        EXPECT_EQ(indexOf(frame, backend::firstOverlay(frame)), "Fade");
    }
    e.find("Fade")->setActive(false);
    const auto frame = layoutInterface(e, window);
    EXPECT_EQ(backend::firstOverlay(frame), frame.elements.size());
}

} // namespace
