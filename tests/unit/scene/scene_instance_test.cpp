// Instances: an object entry that copies a template of its file or a prefab
// of the assets folder, with its own name, transform, overrides and extra
// children; references inside each copy count from that copy.

#include <gmock/gmock.h>

#include "unit/scene/scene_fixture.h"

namespace scenetest {
namespace {

using ::testing::HasSubstr;

// The target is relative, so each copy of the rig must end up pointing at its own Gun. The text is
// spliced into larger JSON as the value of a template.
const char* const kRig = R"({"name": "Rig", "components": [{"type": "Widget", "count": 1, "target": "./Hips/Gun"}],
  "children": [{"name": "Hips", "children": [{"name": "Gun", "components": [{"type": "Widget", "label": "gun"}]}]}]})";

// Loads one scene that copies a template and a prefab several times, then checks that every change
// reached its own copy and left the others alone.
TEST_F(SceneTest, InstancesCopyTemplatesAndPrefabsWithTheirOwnOverrides) {
    // The car names "Rig", but the test writes no prefab of that name: it is found among the
    // templates of the scene that uses the car. The override path counts from the root of the
    // inner copy, Driver.
    writeAsset("prefabs/Car.json", R"({"name": "Car", "position": [0, 1, 0], "components": [{"type": "Widget", "speed": 3}],
      "children": [{"name": "Driver", "instance": "Rig", "overrides": {"Hips/Gun": {"active": false}}}]})");
    // Override keys are paths inside the copy, with "." for its root. Under a path stand object
    // settings such as "active" and "scale", or a component class with its fields.
    load("Town", std::string(R"({"templates": {"Rig": )") + kRig + R"(}, "objects": [
        {"instance": "Rig", "name": "Officer1", "position": [5, 0, 0], "components": [{"type": "Text", "text": "hi"}]},
        {"instance": "Rig", "name": "Officer2", "overrides": {".": {"Widget": {"count": 2}},
                                                             "Hips/Gun": {"Widget": {"label": "baton"}}},
         "children": [{"name": "Cap"}]},
        {"instance": "Car", "overrides": {"Driver/Hips": {"scale": [2, 2, 2]}}},
        {"name": "Street", "children": [{"instance": "Car", "name": "Parked", "active": false}]}
    ]})");
    // Officer1 keeps the template's count of 1 while Officer2 overrides it with 2, so shared
    // component data would show up here.
    auto* one = at("/Officer1").getComponent<Widget>();
    auto* two = at("/Officer2").getComponent<Widget>();
    EXPECT_EQ(at("/Officer1").transform().localPosition(), (engine::Vec3{5, 0, 0}));
    EXPECT_EQ(one->count, 1);
    ASSERT_NE(at("/Officer1").getComponent<engine::Text>(), nullptr); // added to the copy's root
    EXPECT_EQ(at("/Officer2").getComponent<engine::Text>(), nullptr);
    EXPECT_EQ(two->count, 2);
    // Relative references point into each copy, also below another tree.
    EXPECT_EQ(one->target.get(), &at("/Officer1/Hips/Gun"));
    EXPECT_EQ(two->target.get(), &at("/Officer2/Hips/Gun"));
    EXPECT_EQ(at("/Officer1/Hips/Gun").getComponent<Widget>()->label, "gun");
    EXPECT_EQ(at("/Officer2/Hips/Gun").getComponent<Widget>()->label, "baton");
    EXPECT_EQ(at("/Officer2").childCount(), 2u); // Hips, then the extra Cap
    // A prefab file, an instance inside it, and an override reaching into that inner instance.
    EXPECT_FLOAT_EQ(at("/Car").getComponent<Widget>()->speed, 3);
    // The entry gives no position, so the one from the prefab stays.
    EXPECT_EQ(at("/Car").transform().localPosition(), (engine::Vec3{0, 1, 0}));
    // Two layers of overrides meet in this copy: the prefab switches the Gun off, and the scene
    // scales Hips from outside. Neither may undo the other.
    EXPECT_FALSE(at("/Car/Driver/Hips/Gun").activeSelf());
    EXPECT_EQ(at("/Car/Driver/Hips").transform().localScale(), (engine::Vec3{2, 2, 2}));
    EXPECT_EQ(at("/Car/Driver").getComponent<Widget>()->target.get(), &at("/Car/Driver/Hips/Gun"));
    EXPECT_FALSE(at("/Street/Parked").activeSelf());
    // Parked is inactive and sits below Street, and still its references are resolved inside its
    // own tree.
    EXPECT_EQ(at("/Street/Parked/Driver").getComponent<Widget>()->target.get(), &at("/Street/Parked/Driver/Hips/Gun"));
}

// Guard is a template that consists only of an instance of Rig. Copies made from it at run time
// must carry Guard's name and the overridden count, 9 in place of 1.
TEST_F(SceneTest, TemplatesMayBeInstancesAndCopiesStayApart) {
    load("Shop", std::string(R"({"templates": {"Rig": )") + kRig +
                     R"(, "Guard": {"instance": "Rig", "overrides": {".": {"Widget": {"count": 9}}}}},
        "objects": [{"name": "Root", "components": [{"type": "Widget", "screen": "Guard"}]}]})");
    const engine::TemplateRef t = at("/Root").getComponent<Widget>()->screen;
    ASSERT_TRUE(t);
    // Both copies get the same parent and the same name, so the test tells them apart by pointer
    // and searches from each copy's root.
    engine::GameObject* a = eng.instantiate(*t, &at("/Root"));
    engine::GameObject* b = eng.instantiate(*t, &at("/Root"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Guard");
    EXPECT_EQ(a->getComponent<Widget>()->count, 9);
    EXPECT_EQ(a->getComponent<Widget>()->target.get(), a->findChild("Hips/Gun"));
    EXPECT_EQ(b->getComponent<Widget>()->target.get(), b->findChild("Hips/Gun"));
    // Without this check the two lines above would also pass if both copies shared one Gun.
    EXPECT_NE(a->findChild("Hips/Gun"), b->findChild("Hips/Gun"));
}

// `objects` is pasted in as the whole value of the scene's "objects" key, so it has to be a JSON
// list.
struct BadInstance {
    const char* what;
    const char* objects;
    const char* message;
};

// Mistakes in the instance entry itself are reported with "instance of Rig", as are override paths
// and classes that the copy lacks. A wrong field value is reported at the object and field where
// it lands, here /X and Widget.count.
const BadInstance kBad[] = {
    {"unknown prefab", R"([{"instance": "Nope", "name": "X"}])",
     "assets/scenes/Bad.json: /X: instance \"Nope\": names no template of this file and no prefab (prefabs/Nope.json)"},
    {"override path", R"([{"instance": "Rig", "name": "X", "overrides": {"Hips/Hat": {"active": false}}}])",
     "assets/scenes/Bad.json: /X: instance of Rig: overrides \"Hips/Hat\": override path: no child named \"Hat\""},
    {"override class", R"([{"instance": "Rig", "name": "X", "overrides": {"Hips": {"Text": {"text": "a"}}}}])",
     "assets/scenes/Bad.json: /X: instance of Rig: overrides \"Hips\": the object has no Text component"},
    {"field inside the copy", R"([{"instance": "Rig", "name": "X", "overrides": {".": {"Widget": {"count": "a"}}}}])",
     "assets/scenes/Bad.json: /X: Widget.count: expected an integer"},
    {"unknown key", R"([{"instance": "Rig", "name": "X", "colour": "red"}])",
     "assets/scenes/Bad.json: /X: instance of Rig: unknown key \"colour\" of an instance"},
    {"itself", R"([{"instance": "Loop", "name": "X"}])", "instance of Loop inside itself"},
};

// One fixture per row, so roots left by an earlier row cannot affect the check for an empty scene.
class InstanceErrors : public SceneTest, public ::testing::WithParamInterface<BadInstance> {};

TEST_P(InstanceErrors, AreNamedAndNothingGoesLive) {
    const BadInstance& c = GetParam();
    // Loop contains an instance of itself, so copying it without a check would go on without end.
    // It is defined in the file of every row, and the rows look for their message as a substring,
    // which leaves room for further lines in the error.
    const std::string error = loadError("Bad", std::string(R"({"templates": {"Rig": )") + kRig +
                                                   R"(, "Loop": {"name": "Loop", "children": [{"instance": "Loop"}]}},
                                                      "objects": )" + c.objects + "}");
    EXPECT_THAT(error, HasSubstr(c.message)) << c.what;
    EXPECT_TRUE(eng.roots().empty()) << c.what;
}

// Turns the row's text into a legal test name, for example "field inside the copy" into
// "field_inside_the_copy". The results must differ from row to row.
INSTANTIATE_TEST_SUITE_P(Table, InstanceErrors, ::testing::ValuesIn(kBad), [](const auto& info) {
    std::string n = info.param.what;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

} // namespace
} // namespace scenetest
