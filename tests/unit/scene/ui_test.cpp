// Buttons (bindings checked at load, pressing, what a player could press),
// image fill and rectangle layout.

#include <gmock/gmock.h>

#include "unit/scene/scene_fixture.h"

namespace scenetest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// `bindings` becomes the whole value of onClick, brackets included, which lets a row pass
// something that is not a list. Logic carries a Text besides the Widget, so a method has to be
// looked up among several components.
std::string buttonScene(const std::string& bindings) {
    return R"({"objects": [{"name": "Logic", "components": [{"type": "Widget"}, {"type": "Text"}]},
      {"name": "Canvas", "children": [{"name": "Play", "components": [{"type": "Image"},
        {"type": "Button", "targetImage": "/Canvas/Play", "onClick": )" + bindings + "}]}]}]}";
}

struct BindingCase {
    const char* what;
    const char* bindings;
    const char* message; // empty: loads
};

// Gives GoogleTest a readable name for a row in failure output; lookup works through the namespace
// of BindingCase.
void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.what; }

class ButtonBindings : public SceneTest, public ::testing::WithParamInterface<BindingCase> {};

// Bindings are checked while the scene loads, so a misspelt method shows up without pressing the
// button.
TEST_P(ButtonBindings, AreCheckedAtLoad) {
    const BindingCase& c = GetParam();
    const std::string error = loadError("Menu", buttonScene(c.bindings));
    // An empty message marks a row that must load. For the others the common prefix is added here,
    // so the table holds only what follows "Button.onClick: ".
    if (std::string(c.message).empty()) EXPECT_EQ(error, "") << c.what;
    else EXPECT_THAT(error, HasSubstr(std::string("assets/scenes/Menu.json: /Canvas/Play: Button.onClick: ") + c.message))
        << c.what;
}

// Argument kinds must match the method's parameter, with one widening allowed: the integer 2 is
// accepted for the float of Scale, while 1.5 is refused for the int of HitWith. The [0] is the
// index of the binding in its list; the last row has no list and therefore no index.
const BindingCase kBindings[] = {
    {"no argument", R"([{"target": "/Logic", "method": "Hit"}])", ""},
    {"int argument", R"([{"target": "/Logic", "method": "HitWith", "arg": 3}])", ""},
    {"integer to a float method", R"([{"target": "/Logic", "method": "Scale", "arg": 2}])", ""},
    {"string argument", R"([{"target": "/Logic", "method": "Say", "arg": "hi"}])", ""},
    {"missing method", R"([{"target": "/Logic", "method": "Explode"}])", "[0]: no component of /Logic has a method Explode"},
    {"argument kind", R"([{"target": "/Logic", "method": "HitWith", "arg": "three"}])",
     "[0]: method Widget.HitWith takes a int, the binding gives a string"},
    {"missing argument", R"([{"target": "/Logic", "method": "Say"}])",
     "[0]: method Widget.Say takes a string, the binding gives no argument"},
    {"unexpected argument", R"([{"target": "/Logic", "method": "Hit", "arg": 1}])",
     "[0]: method Widget.Hit takes no argument, the binding gives an integer"},
    {"fraction to an int", R"([{"target": "/Logic", "method": "HitWith", "arg": 1.5}])", "[0]: method Widget.HitWith takes"},
    {"target missing", R"([{"target": "/Nowhere", "method": "Hit"}])", "[0]: binding target \"/Nowhere\" does not resolve"},
    {"no target", R"([{"method": "Hit"}])", "[0]: a binding needs a \"target\" path"},
    {"unknown key", R"([{"target": "/Logic", "method": "Hit", "args": 1}])", "[0]: unknown binding key \"args\""},
    {"not a list", R"({"target": "/Logic", "method": "Hit"})", "expected a list, found an object"},
};

// Replaces what GoogleTest does not allow in a name, so "fraction to an int" becomes
// "fraction_to_an_int".
INSTANTIATE_TEST_SUITE_P(Table, ButtonBindings, ::testing::ValuesIn(kBindings), [](const auto& info) {
    std::string n = info.param.what;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Presses the button once with its target alive and once with it destroyed.
TEST_F(SceneTest, PressCallsEveryBindingInOrderThenListeners) {
    load("Menu", buttonScene(R"([{"target": "/Logic", "method": "Hit"},
                                 {"target": "/Logic", "method": "HitWith", "arg": 4},
                                 {"target": "/Logic", "method": "Say", "arg": "go"}])"));
    auto* button = at("/Canvas/Play").getComponent<engine::Button>();
    auto* logic = at("/Logic").getComponent<Widget>();
    int listened = 0;
    // The listener captures a local by reference, which is fine because the button is pressed only
    // within this test.
    button->addListener([&] { ++listened; });
    button->press();
    EXPECT_THAT(logic->calls, ElementsAre("Hit", "HitWith(4)", "Say(go)"));
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(button->image(), at("/Canvas/Play").getComponent<engine::Image>());
    // With an argument, boundTo compares the value as well, so 4 matches and 5 does not. Without
    // one the method name is enough: Say matches although its binding carries "go".
    EXPECT_TRUE(button->boundTo("HitWith", 4));
    EXPECT_FALSE(button->boundTo("HitWith", 5));
    EXPECT_TRUE(button->boundTo("Say"));

    // A destroyed target is skipped with a warning, the rest still runs.
    eng.destroy(&at("/Logic"));
    // The destruction is given a frame to take effect. Nothing is read through `logic` from here
    // on, as its object is gone.
    eng.frame(1.0 / 60);
    button->press();
    EXPECT_EQ(listened, 2);
    // Say is the last of the three bindings, so its warning is the last line in the log.
    EXPECT_THAT(eng.log().lines().back().text, HasSubstr("the target of Say is gone"));
}

// Changes one condition at a time and restores it, so each failure is down to that condition
// alone.
TEST_F(SceneTest, WhatAPlayerCouldPress) {
    load("Menu", buttonScene(R"([{"target": "/Logic", "method": "Hit"}])"));
    engine::GameObject& canvas = at("/Canvas");
    engine::GameObject& play = at("/Canvas/Play");
    auto* button = play.getComponent<engine::Button>();
    EXPECT_TRUE(button->canBePressed());

    // `undo` must bring back exactly the starting state, because all rows work on the same button.
    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    // The conditions reach from the button component to its object and up to its parents. A scale
    // of 0 in x or y squeezes the button to no area, whether it is set on the object itself or
    // above it.
    const Case cases[] = {
        {"not interactable", [&] { button->interactable = false; }, [&] { button->interactable = true; }},
        {"component disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"object inactive", [&] { play.setActive(false); }, [&] { play.setActive(true); }},
        {"parent inactive", [&] { canvas.setActive(false); }, [&] { canvas.setActive(true); }},
        {"own x scale 0", [&] { play.transform().setLocalScale({0, 1, 1}); }, [&] { play.transform().setLocalScale({1, 1, 1}); }},
        {"parent y scale 0", [&] { canvas.transform().setLocalScale({1, 0, 1}); },
         [&] { canvas.transform().setLocalScale({1, 1, 1}); }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_FALSE(button->canBePressed()) << c.what;
        c.undo();
        // Checked after every row, so an incomplete undo is reported under its own name and not as
        // a puzzling failure in the next one.
        EXPECT_TRUE(button->canBePressed()) << c.what << " (undone)";
    }
    // A z scale of 0 hides nothing on a flat interface.
    play.transform().setLocalScale({1, 1, 0});
    EXPECT_TRUE(button->canBePressed());
}

TEST_F(SceneTest, ImageFillIsClampedWhereverItIsSet) {
    // The file asks for 3, which is above the range of 0 to 1 and is pulled down to 1 instead of
    // being refused.
    load("Hud", R"({"objects": [{"name": "Bar", "components": [{"type": "Image", "fillAmount": 3, "fillMethod": "radial360"}]}]})");
    auto* img = at("/Bar").getComponent<engine::Image>();
    EXPECT_FLOAT_EQ(img->fillAmount(), 1.0f);
    EXPECT_EQ(img->fillMethod, engine::FillMethod::Radial360);
    img->setFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.0f);
    // Setting a field through reflection takes a resolver for paths and template names. A number
    // needs neither, so this one finds nothing.
    struct NoRefs : engine::RefResolver {
        engine::GameObject* resolveObject(std::string_view) const override { return nullptr; }
        engine::TemplateRef resolveTemplate(std::string_view) const override { return nullptr; }
    } none;
    // A script's set goes through the same setter.
    img->classInfo().field("fillAmount")->set(*img, 7, none);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1.0f);
    img->classInfo().field("fillAmount")->set(*img, 0.25, none);
    // 0.25 is exact in binary, so comparing the float with no tolerance is sound.
    EXPECT_EQ(img->classInfo().field("fillAmount")->get(*img), engine::Json(0.25f));
}

TEST_F(SceneTest, RectanglesFollowAnchorsPivotAndParents) {
    load("Hud", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "TopBar", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                                          "pivot": [0.5, 1], "sizeDelta": [-20, 100], "anchoredPosition": [0, -10]}],
         "children": [
           {"name": "Group", "children": [
             {"name": "Icon", "components": [{"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                                             "pivot": [0, 0.5], "sizeDelta": [50, 50], "anchoredPosition": [5, 0]}]}]}]}]}]})");
    const engine::Vec2 screen{1280, 720};
    // Across, the anchors span the full width: 1280 - 20 = 1260, centred by the pivot at 640, so x
    // is 640 - 630 = 10. Upwards, both anchors sit at the top edge, 720, and the offset of -10
    // puts the pivot, which is the bar's top, at 710. With a height of 100 the lower edge is at
    // 610.
    const engine::Rect bar = at("/Canvas/TopBar").getComponent<engine::RectTransform>()->canvasRect(screen);
    EXPECT_FLOAT_EQ(bar.x, 10);
    EXPECT_FLOAT_EQ(bar.width, 1260);
    EXPECT_FLOAT_EQ(bar.height, 100);
    EXPECT_FLOAT_EQ(bar.y, 610); // top edge 10 below the canvas top
    // "Group" has no RectTransform: the icon lays out in the bar's rectangle.
    const engine::Rect icon = at("/Canvas/TopBar/Group/Icon").getComponent<engine::RectTransform>()->canvasRect(screen);
    // The icon's anchor is the middle of the bar's left edge, at x 10 and y 610 + 50 = 660. The
    // offset moves it to x 15, where the pivot holds the left edge. Half the height of 50 lies
    // below the anchor, so y is 660 - 25 = 635.
    EXPECT_FLOAT_EQ(icon.x, 15);
    EXPECT_FLOAT_EQ(icon.y, 635);
    EXPECT_FLOAT_EQ(icon.width, 50);
}

} // namespace
} // namespace scenetest
