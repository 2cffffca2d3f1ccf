// Loading scene files: the tree, transforms, lifecycle, references (forward,
// relative, component), templates and their copies, scene switching.

#include <gmock/gmock.h>

#include "unit/scene/scene_fixture.h"

namespace scenetest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Covers one value of each basic kind, so a failure here points at plain reading of the file and
// not at references or templates.
TEST_F(SceneTest, BuildsTheTreeWithTransformsFlagsAndFields) {
    load("Town", R"({
      "scene": "Town",
      "objects": [
        {"name": "Road", "tag": "Ground", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 1, 2],
         "children": [
           {"name": "Lamp", "active": false, "position": [0, 1, 0]},
           {"name": "Sign", "components": [{"type": "Widget", "enabled": false, "count": 7, "speed": 2.5,
                                            "label": "STOP", "passwords": ["1234", "9876"]}]}
         ]},
        {"name": "Sky"}
      ]
    })");
    // Roots keep the order of the file, which the indexed checks below rely on.
    ASSERT_EQ(eng.roots().size(), 2u);
    EXPECT_EQ(eng.roots()[0]->name(), "Road");
    EXPECT_EQ(eng.roots()[1]->name(), "Sky");
    engine::GameObject& road = at("/Road");
    EXPECT_EQ(road.tag(), "Ground");
    EXPECT_EQ(road.transform().localPosition(), (engine::Vec3{1, 2, 3}));
    EXPECT_NEAR(road.transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(road.transform().localScale(), (engine::Vec3{2, 1, 2}));
    ASSERT_EQ(road.childCount(), 2u);
    EXPECT_FALSE(at("/Road/Lamp").activeSelf());
    EXPECT_FALSE(at("/Road/Lamp").activeInHierarchy());
    // The child's world position goes through the parent's transform.
    const engine::Vec3 lamp = at("/Road/Lamp").transform().position();
    // Road stands at y 2 with a y scale of 1 and is turned about the y axis only, so Lamp's local
    // y of 1 ends up at 2 + 1 * 1 = 3.
    EXPECT_NEAR(lamp.y, 3, 1e-4);

    auto* w = at("/Road/Sign").getComponent<Widget>();
    ASSERT_NE(w, nullptr);
    // The "enabled" key belongs to the component, while "active" belongs to the object. A disabled
    // component still gets its fields set.
    EXPECT_FALSE(w->enabled());
    EXPECT_EQ(w->count, 7);
    EXPECT_FLOAT_EQ(w->speed, 2.5f);
    EXPECT_EQ(w->label, "STOP");
    EXPECT_THAT(w->passwords, ElementsAre("1234", "9876"));
}

TEST_F(SceneTest, AwakeAndOnEnableRunAtLoadInFileOrderAndStartOnTheNextFrame) {
    load("Order", R"({"objects": [
        {"name": "A", "components": [{"type": "Widget"}]},
        {"name": "Off", "active": false, "components": [{"type": "Widget"}]},
        {"name": "B", "components": [{"type": "Widget", "enabled": false}], "children": [
          {"name": "C", "components": [{"type": "Widget"}]}]}
    ]})");
    // Off is inactive, so its Widget gets no callback at all. B's Widget is disabled but its
    // object is active, so it gets Awake without OnEnable. C comes after its parent B, and its
    // OnEnable follows its own Awake directly.
    EXPECT_THAT(journal(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "C.Awake", "C.OnEnable"));
    // Emptied so that the next check sees only what the frame adds.
    journal().clear();
    eng.frame(1.0 / 60);
    // B has no Start because its component is still disabled.
    EXPECT_THAT(journal(), ElementsAre("A.Start", "C.Start"));
}

TEST_F(SceneTest, ReferencesResolveForwardRelativeAndToComponents) {
    // Panel refers to Later, which stands further down in the file, so references can only be
    // resolved once the whole tree exists. The same path "/Later" would give an object or a
    // component depending on the type of the field; `peer` takes the Widget found there.
    load("Refs", R"({"objects": [
        {"name": "Panel", "components": [
          {"type": "Widget", "target": "/Later/Deep", "peer": "/Later", "caption": "./Title", "label": "x"}],
         "children": [{"name": "Title", "components": [{"type": "Text", "text": "Hi"}]},
                      {"name": "Self", "components": [{"type": "Widget", "target": "."}]}]},
        {"name": "Later", "components": [{"type": "Widget"}], "children": [{"name": "Deep"}]},
        {"name": "NoRef", "components": [{"type": "Widget", "target": null}]}
    ]})");
    auto* w = at("/Panel").getComponent<Widget>();
    EXPECT_EQ(w->target.get(), &at("/Later/Deep"));
    EXPECT_EQ(w->peer.get(), at("/Later").getComponent<Widget>());
    ASSERT_NE(w->caption.get(), nullptr);
    EXPECT_EQ(w->caption->text, "Hi");
    // "." is the root of the object's own tree.
    EXPECT_EQ(at("/Panel/Self").getComponent<Widget>()->target.get(), &at("/Panel"));
    // A null in the file is a valid value that leaves the reference empty, unlike a path that does
    // not resolve.
    EXPECT_FALSE(at("/NoRef").getComponent<Widget>()->target);
}

TEST_F(SceneTest, AbsoluteReferencesReachObjectsThatSurvivedTheLastScene) {
    // Keeper is a root, as surviveSceneLoads requires, and Gone is the control that shows the old
    // scene really went away.
    load("First", R"({"objects": [{"name": "Keeper", "surviveSceneLoads": true}, {"name": "Gone"}]})");
    // Only written here, not loaded: the switch below has to find the file by its scene name.
    writeScene("Second", R"({"objects": [{"name": "User", "components": [{"type": "Widget", "target": "/Keeper"}]}]})");
    std::string error;
    ASSERT_TRUE(eng.loadSceneNow("Second", error)) << error;
    EXPECT_EQ(eng.findPath("/Gone"), nullptr);
    // Keeper does not appear in Second's file, so the path must be looked up among the live
    // objects as well as the new ones.
    EXPECT_EQ(at("/User").getComponent<Widget>()->target.get(), &at("/Keeper"));
    EXPECT_EQ(eng.sceneName(), "Second");
}

TEST_F(SceneTest, SceneSwitchByNameAndAMissingScene) {
    writeScene("Menu", R"({"objects": [{"name": "Title"}]})");
    // A switch asked for with loadScene is given a frame before its result is checked. The call
    // has no error argument, so a failure is read from sceneLoadError afterwards.
    eng.loadScene("Menu");
    eng.frame(1.0 / 60);
    EXPECT_NE(eng.findPath("/Title"), nullptr);
    eng.loadScene("Nowhere");
    eng.frame(1.0 / 60);
    EXPECT_THAT(eng.sceneLoadError(), HasSubstr("assets/scenes/Nowhere.json: scene \"Nowhere\" does not exist"));
    std::string error;
    // The name becomes part of a file path, so one that contains path steps is refused before it
    // can lead out of the scenes folder.
    EXPECT_FALSE(eng.loadSceneNow("../secrets", error));
    EXPECT_THAT(error, HasSubstr("not a plain name"));
}

TEST_F(SceneTest, TemplateCopiesKeepTheTemplateNameAndResolveRelativeRefsInsideTheCopy) {
    // The templates come after the objects that name them, so the order of the two keys must not
    // matter. Keypad gives no "name" and takes it from its key; Notice repeats its key, which is
    // allowed.
    load("Screens", R"({"objects": [
        {"name": "Canvas", "children": [{"name": "Header", "components": [{"type": "Text", "text": "Menu"}]}]},
        {"name": "Nav", "components": [{"type": "Widget", "screen": "Keypad"}]}],
      "templates": {"Keypad": {"children": [{"name": "Digits", "children": [{"name": "One"}]}],
                               "components": [{"type": "Widget", "target": "./Digits/One", "caption": "/Canvas/Header",
                                               "screen": "Notice"}]},
                    "Notice": {"name": "Notice", "components": [{"type": "Text", "text": "Wrong code"}]}}})");
    EXPECT_EQ(eng.findPath("/Keypad"), nullptr) << "templates are not part of the scene";
    const engine::TemplateRef t = at("/Nav").getComponent<Widget>()->screen;
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "Keypad");

    engine::GameObject* a = eng.instantiate(*t, &at("/Canvas"));
    // Made without a parent, so this copy becomes a root while the first one hangs below Canvas.
    // Relative references must work in both places.
    engine::GameObject* b = eng.instantiate(*t);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name(), "Keypad");
    EXPECT_EQ(b->name(), "Keypad");
    EXPECT_EQ(a->path(), "/Canvas/Keypad");
    auto* wa = a->getComponent<Widget>();
    auto* wb = b->getComponent<Widget>();
    EXPECT_EQ(wa->target.get(), a->findChild("Digits/One"));
    EXPECT_EQ(wb->target.get(), b->findChild("Digits/One"));
    // Absolute references point into the live scene.
    EXPECT_EQ(wa->caption.get(), at("/Canvas/Header").getComponent<engine::Text>());
    // A template field inside a template names another template of the file.
    ASSERT_TRUE(wa->screen);
    // The reference read from the copy is used directly to make the next copy, which shows that it
    // is ready for use and not just a stored name.
    engine::GameObject* notice = eng.instantiate(*wa->screen, a);
    EXPECT_EQ(notice->path(), "/Canvas/Keypad/Notice");
    EXPECT_EQ(notice->getComponent<engine::Text>()->text, "Wrong code");
    EXPECT_TRUE(a->activeInHierarchy());
    // No frame has run since the copy was made, so Awake must have happened within instantiate.
    EXPECT_TRUE(wa->awake());
}

// The absolute reference is valid when the file loads and stops being valid later, so it has to be
// looked up again for each copy. The failure arrives as an exception that still names file,
// template and field.
TEST_F(SceneTest, ACopyWhoseAbsoluteReferenceIsGoneFailsClearly) {
    load("Screens", R"({"objects": [{"name": "Canvas"}, {"name": "Nav", "components": [{"type": "Widget", "screen": "Popup"}]}],
      "templates": {"Popup": {"components": [{"type": "Widget", "target": "/Canvas"}]}}})");
    const engine::TemplateRef t = at("/Nav").getComponent<Widget>()->screen;
    eng.destroy(&at("/Canvas"));
    // The frame lets the destruction of Canvas take effect before the copy looks for it.
    eng.frame(1.0 / 60);
    try {
        eng.instantiate(*t);
        // FAIL records the failure and returns without throwing, so the handler below does not
        // swallow it.
        FAIL() << "copy should fail";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("assets/scenes/Screens.json: template Popup: /Popup: Widget.target: reference "
                                        "\"/Canvas\" does not resolve"));
    }
}

TEST_F(SceneTest, ValidationBuildsNothingLive) {
    // A refers forward to B, so the validation has to resolve references as a load does, and still
    // leave the engine untouched.
    writeScene("Check", R"({"objects": [{"name": "A", "components": [{"type": "Widget", "target": "/B"}]}, {"name": "B"}]})");
    std::string error;
    EXPECT_TRUE(engine::validateSceneFile(assets / "scenes" / "Check.json", error)) << error;
    EXPECT_TRUE(eng.roots().empty());
    EXPECT_TRUE(journal().empty()) << "no Awake for a validation";
    EXPECT_FALSE(engine::validateSceneText("{", "x.json", error));
    EXPECT_THAT(error, HasSubstr("x.json:1:2: malformed JSON"));
}

// The good object comes first in the file. An empty journal shows that its Widget was not woken
// before the error in the second object was found.
TEST_F(SceneTest, AFailedLoadLeavesNothingLive) {
    const std::string e = loadError("Broken", R"({"objects": [{"name": "Fine", "components": [{"type": "Widget"}]},
                                                              {"name": "Bad", "components": [{"type": "Nope"}]}]})");
    EXPECT_THAT(e, HasSubstr("Nope"));
    EXPECT_TRUE(eng.roots().empty());
    EXPECT_TRUE(journal().empty());
}

// In a component entry "type" names the class, so a field of that name can only be set inside
// "fields". Other fields may stay outside in the same entry, as `count` does.
TEST_F(SceneTest, AFieldNamedLikeTheClassKeyGoesInFields) {
    load("Lights", R"({"objects": [{"name": "Lamp", "components": [
        {"type": "Widget", "fields": {"type": 3}, "count": 2},
        {"type": "Light", "fields": {"type": "spot"}, "intensity": 2}]}]})");
    EXPECT_EQ(at("/Lamp").getComponent<Widget>()->type, 3);
    EXPECT_EQ(at("/Lamp").getComponent<Widget>()->count, 2);
}

} // namespace
} // namespace scenetest
