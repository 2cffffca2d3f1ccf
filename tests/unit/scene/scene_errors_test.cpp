// Every kind of bad scene content is refused at load with a message that
// names the file, the object path, the component and the field.

#include <gmock/gmock.h>

#include "unit/scene/scene_fixture.h"

namespace scenetest {
namespace {

using ::testing::HasSubstr;

struct BadScene {
    const char* what;
    const char* json;
    const char* message; // expected as a whole line of the error
};

// A scene with a canvas and a keypad under it; `component` goes on the keypad.
std::string keypadScene(const std::string& component, const std::string& extra = "") {
    // The two children named "Digit" share one path, which is what makes "/Canvas/Digit" ambiguous
    // in kAmbiguous. `component` is pasted in as raw JSON. `extra` lands inside the objects list,
    // right after the closing brace of Canvas, so a non-empty value has to begin with a comma and
    // hold further root objects.
    return R"({"objects": [{"name": "Canvas", "children": [{"name": "Keypad", "components": [)" + component +
           R"(]}, {"name": "Digit"}, {"name": "Digit"}]})" + extra + "]}";
}

// The fixture's temporary folder ends in "assets", so a substring match that starts there holds
// whatever directory the folder sits in.
const char* const kFile = "assets/scenes/GamePlay.json: ";

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadScene. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BadScene& c, std::ostream* os) { *os << c.what; }

// Each table row gets its own fixture object, hence a fresh engine and assets folder. That is what
// lets the test demand an empty list of roots.
class SceneErrors : public SceneTest, public ::testing::WithParamInterface<BadScene> {};

// Runs each row through two entry points, the load into the engine and the validation of the file,
// and expects the same message from both.
TEST_P(SceneErrors, NamesFileObjectComponentAndField) {
    const BadScene& c = GetParam();
    const std::string error = loadError("GamePlay", c.json);
    // loadError returns an empty string only for a scene that loaded, because it puts a
    // placeholder in place of an empty message. The assertion stops here, since the later checks
    // mean nothing for a scene that is live.
    ASSERT_NE(error, "") << c.what << ": loaded";
    EXPECT_THAT(error, HasSubstr(c.message)) << c.what;
    EXPECT_TRUE(eng.roots().empty()) << c.what << ": nothing goes live";
    // Validation without going live reports the same.
    std::string checked;
    // This reads the file that loadError wrote above, so it has to come after that call.
    EXPECT_FALSE(engine::validateSceneFile(assets / "scenes" / "GamePlay.json", checked));
    EXPECT_THAT(checked, HasSubstr(c.message)) << c.what;
}

// `passwords` is a vector of strings, so even one password has to be written as a list.
const std::string kWrongType = keypadScene(R"({"type": "Widget", "passwords": "1234"})");
const std::string kUnknownClass = keypadScene(R"({"type": "Keypadd"})");
const std::string kUnknownField = keypadScene(R"({"type": "Widget", "pasword": ["1"]})");
// `hits` is registered with state() and `twice` below with computed(). Both names are known to the
// class, so each gets a message of its own instead of "unknown field".
const std::string kStateField = keypadScene(R"({"type": "Widget", "hits": 3})");
const std::string kComputed = keypadScene(R"({"type": "Widget", "twice": 3})");
// Keypad has no children, so the walk fails at the last step of the path.
const std::string kUnresolved = keypadScene(R"({"type": "Widget", "target": "/Canvas/Keypad/Missing"})");
const std::string kAmbiguous = keypadScene(R"({"type": "Widget", "target": "/Canvas/Digit"})");
// The path forms that the scene tests load start with "/" or "."; a bare name has neither.
const std::string kNotAPath = keypadScene(R"({"type": "Widget", "target": "Canvas"})");
// The path itself resolves. The refusal comes from the field's type: `caption` is a reference to a
// Text, and Canvas carries no components.
const std::string kNoComponent = keypadScene(R"({"type": "Widget", "caption": "/Canvas"})");
const std::string kNoTemplate = keypadScene(R"({"type": "Widget", "screen": "Popup"})");
const std::string kNoMaterial = keypadScene(R"({"type": "Widget", "material": "Chrome"})");
const std::string kNoTexture = keypadScene(R"({"type": "Image", "sprite": "Missing"})");
const std::string kBadEnum = keypadScene(R"({"type": "Image", "fillMethod": "diagonal"})");
const std::string kEnabledType = keypadScene(R"({"type": "Widget", "enabled": "yes"})");
// This number is 2^64 - 1: it fits an unsigned 64-bit integer but no signed one, and a careless
// narrowing to int would turn it into -1. The message must show the number as written.
const std::string kHugeInt = keypadScene(R"({"type": "Widget", "count": 18446744073709551615})");
// One below the smallest 32-bit int, -2147483648, so this is the nearest value that must be
// refused on that side.
const std::string kLowInt = keypadScene(R"({"type": "Widget", "count": -2147483649})");
// An entry can set a field directly or inside "fields". Using both for `count` would leave two
// values, 1 and 2, with no rule to choose between them, so it is an error.
const std::string kTwice = keypadScene(R"({"type": "Widget", "count": 1, "fields": {"count": 2}})");

const BadScene kCases[] = {
    {"wrong type", kWrongType.c_str(),
     "assets/scenes/GamePlay.json: /Canvas/Keypad: Widget.passwords: expected a list, found a string"},
    {"unknown class", kUnknownClass.c_str(),
     "assets/scenes/GamePlay.json: /Canvas/Keypad: Keypadd: unknown component class"},
    {"unknown field", kUnknownField.c_str(), "assets/scenes/GamePlay.json: /Canvas/Keypad: Widget.pasword: unknown field"},
    {"state field", kStateField.c_str(),
     "assets/scenes/GamePlay.json: /Canvas/Keypad: Widget.hits: is a state field, kept by the code and not set in scene "
     "files"},
    {"computed value", kComputed.c_str(), "/Canvas/Keypad: Widget.twice: is a computed value"},
    {"unresolved reference", kUnresolved.c_str(),
     "assets/scenes/GamePlay.json: /Canvas/Keypad: Widget.target: reference \"/Canvas/Keypad/Missing\" does not resolve"},
    {"ambiguous reference", kAmbiguous.c_str(),
     "/Canvas/Keypad: Widget.target: reference \"/Canvas/Digit\" is ambiguous: /Canvas has 2 children named \"Digit\""},
    {"not a path", kNotAPath.c_str(), "/Canvas/Keypad: Widget.target: reference \"Canvas\" is not a path"},
    {"component missing on target", kNoComponent.c_str(),
     "/Canvas/Keypad: Widget.caption: object /Canvas has no Text component"},
    {"missing template", kNoTemplate.c_str(), "/Canvas/Keypad: Widget.screen: template \"Popup\" does not exist"},
    {"missing material", kNoMaterial.c_str(), "/Canvas/Keypad: Widget.material: material \"Chrome\" does not exist"},
    {"missing texture", kNoTexture.c_str(), "/Canvas/Keypad: Image.sprite: texture \"Missing\" does not exist"},
    {"unknown enum name", kBadEnum.c_str(),
     "/Canvas/Keypad: Image.fillMethod: unknown fill method \"diagonal\" (none, horizontal, vertical, radial360)"},
    {"enabled not a bool", kEnabledType.c_str(), "/Canvas/Keypad: Widget.enabled: expected a bool, found a string"},
    {"int past 2^64 - 1", kHugeInt.c_str(),
     "assets/scenes/GamePlay.json: /Canvas/Keypad: Widget.count: integer 18446744073709551615 is out of range "
     "(-2147483648 to 2147483647)"},
    {"int below the int range", kLowInt.c_str(),
     "assets/scenes/GamePlay.json: /Canvas/Keypad: Widget.count: integer -2147483649 is out of range"},
    {"field given twice", kTwice.c_str(), "/Canvas/Keypad: Widget.count: is given twice"},
    {"malformed JSON", "{\n  \"objects\": [\n    {\"name\": \"A\",, }\n  ]\n}",
     "assets/scenes/GamePlay.json:3:18: malformed JSON: syntax error"},
    {"truncated JSON", "{\"objects\": [", "assets/scenes/GamePlay.json:1:14: malformed JSON"},
    {"duplicate template", R"({"templates": {"Pop": {}, "Pop": {}}})",
     "assets/scenes/GamePlay.json: duplicate template name \"Pop\""},
    {"duplicate key", R"({"objects": [{"name": "A", "components": [{"type": "Widget", "count": 1, "count": 2}]}]})",
     "assets/scenes/GamePlay.json: objects[0].components[0]: duplicate key \"count\""},
    {"unknown object key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
     "assets/scenes/GamePlay.json: /A: unknown key \"positon\""},
    {"unknown top-level key", R"({"object": []})", "assets/scenes/GamePlay.json: unknown key \"object\""},
    {"missing name", R"({"objects": [{"name": "A", "children": [{"tag": "x"}]}]})",
     "assets/scenes/GamePlay.json: /A/[0]: an object needs a \"name\""},
    {"name with a slash", R"({"objects": [{"name": "A/B"}]})", "/[0]: name \"A/B\" contains '/'"},
    {"bad transform", R"({"objects": [{"name": "A", "position": [0, 1]}]})",
     "assets/scenes/GamePlay.json: /A: position: expected [x, y, z], found a list"},
    {"survive on a child", R"({"objects": [{"name": "A", "children": [{"name": "B", "surviveSceneLoads": true}]}]})",
     "/A/B: surviveSceneLoads: only a root object survives scene loads"},
    {"scene name mismatch", R"({"scene": "MainMenu", "objects": []})",
     "assets/scenes/GamePlay.json: scene: the file of scene \"MainMenu\" is named GamePlay.json"},
    {"error inside a template", R"({"templates": {"Keypad": {"children": [{"name": "Key", "components": [
        {"type": "Widget", "count": "one"}]}]}}})",
     "assets/scenes/GamePlay.json: template Keypad: /Keypad/Key: Widget.count: expected an integer, found a string"},
    {"template root renamed", R"({"templates": {"Keypad": {"name": "Pad"}}})",
     "template Keypad: /Keypad: a template's root is named after the template (\"Keypad\"), found \"Pad\""},
    {"template relative ref", R"({"templates": {"Keypad": {"components": [{"type": "Widget", "target": "./Nope"}]}}})",
     "template Keypad: /Keypad: Widget.target: reference \"./Nope\" does not resolve"},
    {"not an object", "[1, 2]", "assets/scenes/GamePlay.json: a scene file holds an object"},
    {"bad resource block", R"({"resources": {"textures": {"T": {"color": [1, 0, 0], "width": 0}}}})",
     "assets/scenes/GamePlay.json: resources.textures.T: texture \"T\": width must be 1..1024"},
    {"bad sky", R"({"sky": {"floats": {"_Exposure": "dark"}}})", "assets/scenes/GamePlay.json: sky: "},
    {"binding method missing", R"({"objects": [{"name": "B", "components": [
        {"type": "Button", "onClick": [{"target": "/B", "method": "Explode"}]}]}]})",
     "/B: Button.onClick: [0]: no component of /B has a method Explode"},
};

// GoogleTest accepts only letters, digits and underscores in a parameter name and needs the names
// to be unique, so two `what` texts must not differ in punctuation alone. "int past 2^64 - 1"
// becomes "int_past_2_64___1".
INSTANTIATE_TEST_SUITE_P(Table, SceneErrors, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.what;
    // The loop variable is a reference, so characters are replaced in place. The cast matters
    // because isalnum is undefined for a negative char.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Puts an unknown class before a component with two bad fields, so a loader that stopped at the
// first problem would miss the other two lines.
TEST_F(SceneTest, EveryProblemOfAFileIsReportedOnItsOwnLine) {
    const std::string error = loadError("GamePlay", R"({"objects": [
        {"name": "A", "components": [{"type": "Nope"}, {"type": "Widget", "count": "x", "label": 3}]}]})");
    // The newline in the expected text shows that the line ends there and the next problem starts
    // a new one.
    EXPECT_THAT(error, HasSubstr(std::string(kFile) + "/A: Nope: unknown component class\n"));
    EXPECT_THAT(error, HasSubstr(std::string(kFile) + "/A: Widget.count: expected an integer"));
    EXPECT_THAT(error, HasSubstr(std::string(kFile) + "/A: Widget.label: expected a string, found an integer"));
}

TEST_F(SceneTest, DeepNestingIsRefusedNotOverflowed) {
    // A parser that recurses per bracket without a limit would run out of stack on 100000 levels.
    // The text is also cut short, yet the message has to be about depth.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "[";
    std::string error;
    EXPECT_FALSE(engine::validateSceneText(deep, "deep.json", error));
    EXPECT_THAT(error, HasSubstr("nest deeper"));
    // The second half builds well-formed JSON whose objects are nested too deep. Each round opens
    // an object and its children list, and adds the matching "]}" to `close`; all closers are
    // alike, so their order does not matter.
    std::string objects = R"({"objects": [)";
    std::string close;
    for (int i = 0; i < 100; ++i) {
        objects += R"({"name": "n", "children": [)";
        close += "]}";
    }
    // The final "]}" closes the objects list and the file's outer object. The 100 levels are well
    // past the limit of 64 that the message names.
    EXPECT_FALSE(engine::validateSceneText(objects + close + "]}", "tall.json", error));
    EXPECT_THAT(error, HasSubstr("objects nest deeper than 64 levels"));
}

} // namespace
} // namespace scenetest
