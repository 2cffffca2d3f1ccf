/*
 * Checks how a Probe reads, compares, writes and calls things in a running engine on behalf of a
 * script. The fixture builds a small scene around a reflected component; the helpers make Targets,
 * which say where to look, and Expectations, which say what must hold there. A check that does not
 * hold comes back as an Outcome with `held` false and a `found` text, while a request that makes
 * no sense throws ScriptError. The tests keep these two results apart, and a last table tests the
 * JSON comparison by itself.
 */
#include "platform/runner/probe.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/ui.h"

namespace {

// Has a field of each kind the probe is tried on: whole number, float, list, string, object
// reference, component reference and list of references.
class Dashboard : public engine::Component {
    CONVOY_COMPONENT(Dashboard)
public:
    int laps = 0;
    float speed = 0;
    std::vector<float> splits;
    std::string title;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> label;
    std::vector<engine::Ref<engine::GameObject>> notices;

    // Adds instead of setting, so a test can tell a call that ran after a write from one that
    // replaced the value.
    void addLaps(int n) { laps += n; }
};

} // namespace

// The strings here are what a Target's `field` is matched against, for fields and methods alike.
// Renaming one breaks the targets and the messages expected below.
CONVOY_REFLECT(Dashboard) {
    r.field("laps", &Dashboard::laps)
        .field("speed", &Dashboard::speed)
        .field("splits", &Dashboard::splits)
        .field("title", &Dashboard::title)
        .field("panel", &Dashboard::panel)
        .field("label", &Dashboard::label)
        .field("notices", &Dashboard::notices)
        .method("addLaps", &Dashboard::addLaps);
}

namespace {

using runner::Check;
using runner::Expectation;
using runner::Json;
using runner::Probe;
using runner::Target;

// Also used to name a method for Probe::call, which takes the method's name from the same `field`
// member. `indices` picks an item of a list; left empty, it means the whole field.
Target field(std::string cls, std::string name, std::vector<std::size_t> indices = {}) {
    Target t;
    t.kind = Target::Kind::Field;
    t.className = std::move(cls);
    t.field = std::move(name);
    t.indices = std::move(indices);
    return t;
}

Target path(std::string p) {
    Target t;
    t.kind = Target::Kind::Path;
    t.path = std::move(p);
    return t;
}

// `text` matters to Check::Text and `value` to Check::Value; other checks leave them at their
// defaults, an empty string and JSON null.
Expectation expectOn(Check check, Target t, std::string text = {}, Json value = nullptr) {
    Expectation e;
    e.check = check;
    e.target = std::move(t);
    e.text = std::move(text);
    e.value = std::move(value);
    return e;
}

// /HUD (Dashboard) with /HUD/Panel, /HUD/Label (Text), /HUD/Notices/{A,B};
// a second Dashboard sits on an inactive object before it.
class ProbeTest : public ::testing::Test {
protected:
    // The spare is created first and given 99 laps, so a lookup that ignored the active flag would
    // find 99 where the tests expect the 0 of `board`.
    void SetUp() override {
        engine::registerClasses<Dashboard, engine::Text>();
        engine::GameObject* hidden = e.createObject("Spare");
        spare = hidden->addComponent<Dashboard>();
        spare->laps = 99;
        hidden->setActive(false);

        hud = e.createObject("HUD");
        board = hud->addComponent<Dashboard>();
        board->speed = 2.5f;
        board->splits = {1.25f, 2.5f};
        panel = e.createObject("Panel", hud);
        board->panel = panel;
        engine::GameObject* label = e.createObject("Label", hud);
        board->label = label->addComponent<engine::Text>();
        board->label->text = "Lap 1";
        engine::GameObject* notices = e.createObject("Notices", hud);
        board->notices = {e.createObject("A", notices), e.createObject("B", notices)};
    }

    runner::Outcome check(const Expectation& x) { return probe.check(x); }

    engine::Engine e;
    // Must stay below `e`: members are initialised in the order they are declared, and the probe
    // is built from the engine.
    Probe probe{e};
    engine::GameObject* hud = nullptr;
    engine::GameObject* panel = nullptr;
    Dashboard* board = nullptr;
    Dashboard* spare = nullptr;
};

TEST_F(ProbeTest, FieldsComeFromTheFirstActiveComponent) {
    EXPECT_TRUE(check(expectOn(Check::Value, field("Dashboard", "laps"), {}, 0)).held);
    // With the active one gone, the inactive one is still live.
    e.destroy(hud);
    // `hud`, `board` and `panel` belong to the destroyed tree, so nothing after this may use them.
    e.frame(0.01);
    EXPECT_TRUE(check(expectOn(Check::Value, field("Dashboard", "laps"), {}, 99)).held);
}

TEST_F(ProbeTest, ValuesCompareFloatsWithinATolerance) {
    // The value is off by 0.00005 and still matches; 2.6 below is off by 0.1 and does not.
    EXPECT_TRUE(check(expectOn(Check::Value, field("Dashboard", "speed"), {}, 2.50005)).held);
    EXPECT_TRUE(check(expectOn(Check::Value, field("Dashboard", "splits"), {}, Json::array({1.25, 2.5}))).held);
    EXPECT_TRUE(check(expectOn(Check::Value, field("Dashboard", "splits", {1}), {}, 2.5)).held);
    const auto off = check(expectOn(Check::Value, field("Dashboard", "speed"), {}, 2.6));
    EXPECT_FALSE(off.held);
    EXPECT_EQ(off.found, "2.5");
    // Index 2 is one past the two splits. On a list this is a check that fails and reports the
    // size, whereas an index on a plain number such as `laps` is a ScriptError.
    const auto past = check(expectOn(Check::Value, field("Dashboard", "splits", {2}), {}, 0));
    EXPECT_FALSE(past.held);
    EXPECT_EQ(past.found, "Dashboard.splits has 2 items");
}

TEST_F(ProbeTest, ReferenceFieldsStandForTheirObjects) {
    EXPECT_TRUE(check(expectOn(Check::Active, field("Dashboard", "panel"))).held);
    EXPECT_TRUE(check(expectOn(Check::Text, field("Dashboard", "label"), "Lap 1")).held);
    EXPECT_TRUE(check(expectOn(Check::Active, field("Dashboard", "notices", {1}))).held);

    // B's own flag stays on, so the message has to name the ancestor that is off. The panel
    // further down is switched off itself and gets the other wording.
    hud->findChild("Notices")->setActive(false);
    const auto off = check(expectOn(Check::Active, field("Dashboard", "notices", {1})));
    EXPECT_FALSE(off.held);
    EXPECT_EQ(off.found, "Dashboard.notices[1] (/HUD/Notices/B) is inactive (/HUD/Notices is switched off)");
    EXPECT_TRUE(check(expectOn(Check::Inactive, path("/HUD/Notices/B"))).held);
    panel->setActive(false);
    EXPECT_EQ(check(expectOn(Check::Active, field("Dashboard", "panel"))).found,
              "Dashboard.panel (/HUD/Panel) is inactive (its own active flag is off)");

    const auto wrongText = check(expectOn(Check::Text, field("Dashboard", "label"), "Lap 2"));
    EXPECT_EQ(wrongText.found, "Dashboard.label (/HUD/Label) has \"Lap 1\"");
    // A null reference makes the check fail with an explanation; it does not throw, since the
    // field itself exists.
    board->panel = nullptr;
    const auto none = check(expectOn(Check::Active, field("Dashboard", "panel")));
    EXPECT_FALSE(none.held);
    EXPECT_EQ(none.found, "Dashboard.panel is null (it points to no object)");
}

TEST_F(ProbeTest, ShownMeansAnyScaleButZero) {
    EXPECT_TRUE(check(expectOn(Check::Shown, path("/HUD/Panel"))).held);
    // One zero axis is not enough to count as hidden: (0, 1, 1) is still shown, and it takes (0,
    // 0, 0) to hide the panel.
    panel->transform().setLocalScale({0, 1, 1});
    EXPECT_TRUE(check(expectOn(Check::Shown, path("/HUD/Panel"))).held);
    panel->transform().setLocalScale({0, 0, 0});
    EXPECT_TRUE(check(expectOn(Check::Hidden, path("/HUD/Panel"))).held);
    const auto shown = check(expectOn(Check::Shown, path("/HUD/Panel")));
    EXPECT_FALSE(shown.held);
    EXPECT_EQ(shown.found, "the local scale of /HUD/Panel is (0.0, 0.0, 0.0)");
    // An object that does not exist does not pass as hidden, so a mistyped path cannot make this
    // check hold.
    EXPECT_FALSE(check(expectOn(Check::Hidden, path("/HUD/Nothing"))).held);
}

TEST_F(ProbeTest, SetAndCallGoThroughTheReflectionTable) {
    // Laps go from 0 to 3 by the write and to 8 by the call with 5. The spare's 99 must not
    // change, as writes and calls pick the active component just as checks do.
    probe.write(field("Dashboard", "laps"), 3);
    probe.write(field("Dashboard", "splits", {0}), 9.5);
    // A string written to a reference field is taken as a scene path and resolved to the object
    // there.
    probe.write(field("Dashboard", "panel"), "/HUD/Label");
    const Json five = 5;
    probe.call(field("Dashboard", "addLaps"), &five);
    EXPECT_EQ(board->laps, 8);
    EXPECT_EQ(board->splits, (std::vector<float>{9.5f, 2.5f}));
    EXPECT_EQ(board->panel.get()->name(), "Label");
    EXPECT_EQ(spare->laps, 99);
}

TEST_F(ProbeTest, MistakesOfTheScriptAreScriptErrors) {
    const Json text = "three";
    EXPECT_THROW(probe.write(field("Dashboard", "laps"), text), runner::ScriptError);
    try {
        // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so the range
        // has to be tested before the value is narrowed.
        probe.write(field("Dashboard", "speed"), 1e39);
        ADD_FAILURE() << "a float past its range was accepted";
    } catch (const runner::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot set Dashboard.speed (a float) to"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("out of the float range"), std::string::npos) << e.what();
    }
    EXPECT_THROW(probe.write(field("Dashboard", "panel"), "/Nowhere"), runner::ScriptError);
    EXPECT_THROW(probe.call(field("Dashboard", "addLaps"), nullptr), runner::ScriptError);
    EXPECT_THROW(probe.call(field("Dashboard", "fly"), nullptr), runner::ScriptError);
    EXPECT_THROW(check(expectOn(Check::Value, field("Nobody", "x"), {}, 1)), runner::ScriptError);
    EXPECT_THROW(check(expectOn(Check::Value, field("Dashboard", "lapz"), {}, 1)), runner::ScriptError);
    // `laps` is a number and stands for no object, so asking whether it is active is a mistake in
    // the script, not a failed check.
    EXPECT_THROW(check(expectOn(Check::Active, field("Dashboard", "laps"))), runner::ScriptError);
    EXPECT_THROW(check(expectOn(Check::Value, field("Dashboard", "laps", {0}), {}, 1)), runner::ScriptError);
}

TEST(SameValue, ComparesLikeAScriptReaderWould) {
    struct Case {
        const char* expected;
        const char* found;
        bool same;
    };
    // The tolerance reaches into lists and objects: 1.5 matches 1.50009, but 3 does not match
    // 3.001. Lengths, keys and types must agree, so true is not 1. The pair -1 and 4294967295
    // shares one 32-bit pattern and must still differ.
    const Case table[] = {
        {"3", "3", true},       {"3", "3.00001", true}, {"3", "3.001", false},    {"3", "4", false},
        {"true", "1", false},   {"\"a\"", "\"a\"", true}, {"[1,2]", "[1,2,3]", false}, {"[1.5]", "[1.50009]", true},
        {"{\"a\":1}", "{\"a\":1.00001}", true}, {"{\"a\":1}", "{\"b\":1}", false}, {"null", "null", true},
        {"-1", "4294967295", false},
    };
    for (const Case& c : table)
        EXPECT_EQ(runner::sameValue(Json::parse(c.expected), Json::parse(c.found)), c.same)
            << c.expected << " vs " << c.found;
}

} // namespace
