// The reflection table: fields and methods by their declared names.

#include <gmock/gmock.h>

#include "unit/engine/probe.h"

namespace enginetest {
namespace {

using engine::Json;
using ::testing::HasSubstr;

// Resolves "/A/B" paths in the running world, as scripts do.
struct WorldRefs : engine::RefResolver {
    explicit WorldRefs(engine::Engine& e) : eng(e) {}
    engine::GameObject* resolveObject(std::string_view path) const override { return eng.findPath(path); }
    engine::TemplateRef resolveTemplate(std::string_view) const override { return nullptr; }
    engine::Engine& eng;
};

// Resolves every path to null; enough for values that hold no reference, such as an int.
struct NoRefs : engine::RefResolver {
    engine::GameObject* resolveObject(std::string_view) const override { return nullptr; }
    engine::TemplateRef resolveTemplate(std::string_view) const override { return nullptr; }
};

class Reflection : public EngineFixture {
protected:
    // Partner carries a Probe and Plain does not, so "/Partner" is a valid value for the partner
    // field and "/Plain" is one that must be refused.
    void SetUp() override {
        probe = spawn("Subject");
        spawn("Partner");
        eng.createObject("Plain");
    }
    // ASSERT_NE leaves only this helper, not the test that called it. get() has no such check, so
    // its field name must exist.
    void set(const std::string& field, const Json& value) {
        const engine::FieldInfo* f = probe->classInfo().field(field);
        ASSERT_NE(f, nullptr) << field;
        f->set(*probe, value, refs);
    }
    Json get(const std::string& field) const { return probe->classInfo().field(field)->get(*probe); }

    Probe* probe = nullptr;
    // Keeps a reference to eng, which is a member of the base class and therefore already built
    // here.
    WorldRefs refs{eng};
};

struct FieldCase {
    const char* field;
    Json value;
    Json expected; // what reading the field back gives
};

// All cases write to the same Probe, so order matters: target is set to "/Plain" first, and the
// null after it shows that a reference can be cleared. Expected differs from value where the field
// converts: "#FF0000" reads back as [1, 0, 0, 1], and a tint of three numbers gets alpha 1. The
// speed 2.5 is exact in a float, so it can be compared for equality.
TEST_F(Reflection, FieldsAreWrittenAndReadBackByTheirDeclaredNames) {
    const FieldCase cases[] = {
        {"count", 7, 7},
        {"count", 12.0, 12}, // a whole number written as a float
        {"count", 2147483647, 2147483647}, // the int limits themselves
        {"count", -2147483648LL, -2147483648LL},
        {"count", Json(2147483647ULL), 2147483647},
        {"count", -2147483648.0, -2147483648LL},
        {"speed", 2.5, 2.5},
        {"precise", 0.1, 0.1}, // doubles keep their precision
        {"flag", true, true},
        {"label", "convoy", "convoy"},
        {"offset", Json::array({1, -2, 3.5}), Json::array({1.0, -2.0, 3.5})},
        {"tint", "#FF0000", Json::array({1.0, 0.0, 0.0, 1.0})},
        {"tint", Json::array({0, 0.5, 1}), Json::array({0.0, 0.5, 1.0, 1.0})},
        {"steps", Json::array({4, 3, 2}), Json::array({4, 3, 2})},
        {"target", "/Plain", "/Plain"},
        {"target", nullptr, nullptr},
        {"partner", "/Partner", "/Partner"},
        {"hits", 3, 3}, // state fields are settable by scripts too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        set(c.field, c.value);
        EXPECT_EQ(get(c.field), c.expected);
    }
    // Reading partner gives back only the path, so the pointer is checked here: the path must have
    // led to the Probe on that object.
    EXPECT_EQ(probe->partner.get(), eng.find("Partner")->getComponent<Probe>());
}

// message is only a part of the error text that must appear.
struct BadCase {
    const char* field;
    Json value;
    const char* message;
};

// The integer cases sit just outside the int range as well as far beyond it: 2147483648 is one
// above the maximum and -2147483649 one below the minimum. The float limit is about 3.4e38, so
// -3.5e38 is refused although a double holds it, and offset applies the same limit to each of its
// components.
TEST_F(Reflection, WrongValuesAreRejectedWithAClearMessageAndLeaveTheFieldAlone) {
    const BadCase cases[] = {
        {"count", "3", "expected an integer, found a string"},
        {"count", 2.5, "expected an integer"},
        {"count", 3000000000LL, "out of range"},
        // Unsigned in JSON past 2^63: read through int64 it would be -1.
        {"count", Json(18446744073709551615ULL), "integer 18446744073709551615 is out of range"},
        {"count", Json(2147483648ULL), "out of range (-2147483648 to 2147483647)"},
        {"count", -2147483649LL, "out of range"},
        {"count", 1e20, "out of range"},
        {"count", -3e9, "out of range"},
        {"flag", 1, "expected a bool, found an integer"},
        {"label", 5, "expected a string"},
        {"speed", "fast", "expected a number"},
        {"speed", 1e39, "number 1e+39 is out of the float range"}, // would be infinity
        {"speed", -3.5e38, "out of the float range"},
        {"offset", Json::array({0, 1e39, 0}), "out of the float range"},
        {"precise", Json::array(), "expected a number"},
        {"offset", Json::array({1, 2}), "expected [x, y, z]"},
        {"offset", Json::array({1, "y", 3}), "expected numbers"},
        {"tint", "#GG0000", "bad colour"},
        {"tint", "red", "bad colour"},
        {"steps", Json::array({1, "x"}), "[1]"},
        {"steps", 4, "expected a list"},
        {"target", "/Nowhere", "does not resolve"},
        {"target", 3, "expected an object path"},
        {"partner", "/Plain", "has no Probe component"},
        {"updates", 1, "read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        // Read anew for each case, so the check below also catches a half-done write: steps given
        // [1, "x"] fails at index 1 and must not keep the 1.
        const Json before = get(c.field);
        const engine::FieldInfo* f = probe->classInfo().field(c.field);
        try {
            f->set(*probe, c.value, refs);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const engine::FieldError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        EXPECT_EQ(get(c.field), before);
    }
}

// Only entries declared with field() count as configured; state and computed ones do not. Looking
// up an unknown name gives null instead of throwing.
TEST_F(Reflection, ConfiguredAndStateFieldsAreToldApart) {
    const engine::ClassInfo& info = probe->classInfo();
    EXPECT_TRUE(info.field("count")->configured);
    EXPECT_FALSE(info.field("hits")->configured);
    EXPECT_FALSE(info.field("updates")->configured);
    EXPECT_EQ(info.field("nothing"), nullptr);
    EXPECT_EQ(info.field("steps")->typeName, "list");
}

struct CallCase {
    const char* method;
    Json arg;
    const char* journalEntry;
};

TEST_F(Reflection, MethodsAreCalledByNameWithTheirArgument) {
    const CallCase cases[] = {
        {"SetCount", 4, "Subject.SetCount(4)"},
        {"SetSpeed", 0.75, "Subject.SetSpeed"},
        {"SetLabel", "left", "Subject.SetLabel(left)"},
        {"Ping", nullptr, "Subject.Ping"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const engine::MethodInfo* m = probe->classInfo().method(c.method);
        ASSERT_NE(m, nullptr);
        // The method's declared kind steers the conversion, so 0.75 arrives as a float for
        // SetSpeed, and Ping, which takes nothing, accepts null.
        m->call(*probe, engine::MethodArg::fromJson(c.arg, m->arg));
        // Earlier entries may come from spawning the probes, so only the last one is compared.
        EXPECT_EQ(journal().back(), c.journalEntry);
    }
    // The SetSpeed entry carries no value, so the field itself must show that the argument
    // arrived.
    EXPECT_EQ(probe->count, 4);
    EXPECT_FLOAT_EQ(probe->speed, 0.75f);
    EXPECT_EQ(probe->label, "left");
}

// No conversion between kinds takes place: 1 does not become a string, nor true a number. A whole
// float is the exception, as 2.0 is accepted for an int, just like 12.0 for the count field.
TEST_F(Reflection, MethodArgumentOfTheWrongKindIsRejected) {
    EXPECT_THROW(engine::MethodArg::fromJson("four", engine::ArgKind::Int), engine::FieldError);
    EXPECT_THROW(engine::MethodArg::fromJson(1, engine::ArgKind::String), engine::FieldError);
    EXPECT_THROW(engine::MethodArg::fromJson(true, engine::ArgKind::Float), engine::FieldError);
    try {
        engine::MethodArg::fromJson(3, engine::ArgKind::None);
        ADD_FAILURE() << "accepted";
    } catch (const engine::FieldError& e) {
        EXPECT_THAT(e.what(), HasSubstr("takes no argument"));
    }
    EXPECT_EQ(engine::MethodArg::fromJson(2.0, engine::ArgKind::Int).i, 2);
}

// Ping raises hits by one, which proves that the call ran. A method that needs an argument and an
// unknown name both give false, not an exception.
TEST_F(Reflection, CallMethodByNameTakesOnlyMethodsWithoutArguments) {
    EXPECT_TRUE(probe->callMethod("Ping"));
    EXPECT_EQ(probe->hits, 1);
    EXPECT_FALSE(probe->callMethod("SetCount"));
    EXPECT_FALSE(probe->callMethod("Nope"));
}

// Uses no engine and no fixture. The registry is global, so these classes stay registered for
// tests that run later in the same process.
TEST(ClassRegistryTest, RegisteredClassesAreCreatedByNameAndSubclassesInheritTheTable) {
    engine::registerClasses<Probe, SubProbe, Keeper>();
    const engine::ClassInfo* sub = engine::ClassRegistry::global().find("SubProbe");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(engine::ClassRegistry::global().find("Lorry"), nullptr);

    auto made = sub->create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->className(), "SubProbe");
    // The relation goes one way: a SubProbe is an instance of Probe, but a plain Probe is not an
    // instance of SubProbe.
    EXPECT_TRUE(Probe::staticClassInfo().isInstance(*made));
    EXPECT_FALSE(sub->isInstance(Probe()));
    ASSERT_NE(sub->field("count"), nullptr);
    ASSERT_NE(sub->method("SetLabel"), nullptr);
    ASSERT_NE(sub->routine("Blink"), nullptr);

    // The entry was declared for Probe and is reached through the table of SubProbe, so this shows
    // that an inherited field writes to the right member of the derived object.
    sub->field("count")->set(*made, 9, NoRefs());
    EXPECT_EQ(static_cast<Probe&>(*made).count, 9);
}

} // namespace
} // namespace enginetest
