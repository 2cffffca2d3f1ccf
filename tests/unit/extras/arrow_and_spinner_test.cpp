/*
 * Runs the spinning decoration and the compass arrow in a small world and reads the resulting
 * directions from their transforms. Each test builds its objects first, parents included, and
 * hands the root to the harness, which then advances the frames. The spinner is checked for its
 * speed in game time and its axis; the arrow is checked for its aim as target and vehicle move.
 */
#include "gameplay/compass_arrow.h"
#include "gameplay/rotate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/render.h"
#include "unit/extras/extras_harness.h"

namespace {

float yawOf(const engine::Transform& t) { return t.eulerAngles().y; }

TEST(Spinner, TurnsFiveDegreesPerSecondOfGameTime) {
    struct Case {
        double timeScale;
        float degreesAfter18s;
    };
    // The run lasts 18 s of real time in both cases. At full speed that is 18 * 5 = 90 degrees; at
    // a fifth of it, 3.6 s of game time make 18.
    for (const Case& c : {Case{1.0, 90.0f}, Case{0.2, 18.0f}}) {
        extrastest::Harness h;
        auto obj = std::make_shared<engine::GameObject>("Decoration");
        obj->addComponent<rotate>();
        engine::GameObject& spinner = h.adopt(obj);
        h.eng().time().timeScale = c.timeScale;
        h.run(18);
        EXPECT_NEAR(yawOf(spinner.transform()), c.degreesAfter18s, 0.1f) << "time scale " << c.timeScale;
        EXPECT_NEAR(spinner.transform().eulerAngles().x, 0.0f, 1e-3f);
    }
}

TEST(Spinner, TurnsAboutTheWorldVerticalUnderATiltedParent) {
    extrastest::Harness h;
    auto parent = std::make_shared<engine::GameObject>("Sign");
    // The tilt tells the two possible axes apart. A quarter turn about the child's own leaning up
    // axis would bring its forward direction to a height of sin 30 = 0.5, while one about world up
    // leaves it at 0.
    parent->transform().setLocalEulerAngles({0, 0, 30}); // leaning sideways
    auto child = std::make_shared<engine::GameObject>("Badge");
    child->addComponent<rotate>();
    child->setParent(parent.get(), false);
    h.adopt(parent);
    const engine::Vec3 before = child->transform().forward();
    h.run(18);
    const engine::Vec3 after = child->transform().forward();
    // A turn about world up keeps the height of every direction.
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    // The compass heading of a direction is atan2(x, z). It starts at 0 here, so the difference of
    // 90 degrees does not wrap round.
    EXPECT_NEAR(std::atan2(after.x, after.z) - std::atan2(before.x, before.z), 90.0f * engine::kDeg2Rad, 2e-3f);
}

TEST(Compass, ArrowTakesItsColourAndLooksAtTheTargetFromWhereItIsInTheWorld) {
    extrastest::Harness h;
    auto vehicle = std::make_shared<engine::GameObject>("Bus");
    vehicle->transform().setLocalPosition({100, 0, 50});
    vehicle->transform().setLocalEulerAngles({0, 90, 0}); // heading east
    auto arrowObj = std::make_shared<engine::GameObject>("CompassArrow");
    arrowObj->transform().setLocalPosition({0, 4, 0});
    auto* renderer = arrowObj->addComponent<engine::MeshRenderer>();
    auto* arrow = arrowObj->addComponent<CompassArrow>();
    arrow->color = {0.1f, 0.9f, 0.2f, 1};
    // False keeps the local offset: (0, 4, 0) under the bus at (100, 0, 50) puts the arrow at
    // (100, 4, 50) in the world.
    arrowObj->setParent(vehicle.get(), false);
    h.adopt(vehicle);
    auto targetObj = std::make_shared<engine::GameObject>("ParkingBay");
    targetObj->transform().setLocalPosition({100, 4, 150}); // due north of the arrow
    engine::GameObject& target = h.adopt(targetObj);
    arrow->target = engine::Ref<engine::GameObject>(&target);

    h.frame();
    EXPECT_EQ(renderer->color, (engine::Color{0.1f, 0.9f, 0.2f, 1}));
    auto expectAim = [&](engine::Vec3 want) {
        const engine::Vec3 f = arrowObj->transform().forward();
        EXPECT_NEAR(f.x, want.x, 1e-4f);
        EXPECT_NEAR(f.y, want.y, 1e-4f);
        EXPECT_NEAR(f.z, want.z, 1e-4f);
        // The forward direction alone would not show an arrow that is rolled over on its back.
        EXPECT_GT(arrowObj->transform().up().y, 0.0f) << "world up stays up";
    };
    expectAim({0, 0, 1});

    // Seen from (100, 4, 50) this is the direction (-1, 0, 0). The bus is turned by 90 degrees, so
    // an aim computed in its local space would come out wrong.
    target.transform().setPosition({90, 4, 50}); // now due west, behind the bus's left side
    h.frame();
    expectAim({-1, 0, 0});

    // The arrow now stands at (90, 4, 40) with the target 10 units to the north, though the target
    // itself has not moved.
    vehicle->transform().setPosition({90, 0, 40}); // the bus drives; the arrow follows it
    h.frame();
    const engine::Vec3 toTarget = (target.transform().position() - arrowObj->transform().position()).normalized();
    expectAim(toTarget);
}

} // namespace
