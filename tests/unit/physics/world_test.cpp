// Bodies and colliders in the world: freezing, pushing, code moves, queries.

#include <gmock/gmock.h>

#include "unit/physics/physics_fixture.h"

namespace physicstest {
namespace {

// The engine, the world and the helpers ground, box, object and steps are inherited; one step is
// 0.02 s, as the velocity gained in a single step further down shows.
class Bodies : public PhysicsFixture {};

TEST_F(Bodies, AFrozenBodyStaysPutUnderGravityAndImpactAndThawsAtRest) {
    ground();
    GameObject* bus = box("Bus", {0, 5, 0}, {2, 1, 4}, 1000);
    auto* rb = bus->getComponent<physics::Rigidbody>();
    steps(20); // falling
    // After 20 steps, 0.4 s, free fall gives about -3.9 m/s and a drop of about 0.8 m, so the bus
    // is clearly moving and still well above the ground when it is frozen. That makes the later
    // check for zero velocity mean something.
    ASSERT_LT(rb->velocity().y, -2.0f);

    rb->setKinematic(true);
    const Vec3 frozenAt = bus->transform().position();
    const engine::Quat frozenRot = bus->transform().rotation();
    // Something heavy drops onto it and something pushes it sideways.
    GameObject* rock = box("Rock", frozenAt + Vec3{0, 3, 0}, {1, 1, 1}, 5000);
    // The ram's right face starts 1.5 m from the bus's left face, so at 20 m/s it hits within
    // about 4 steps. Its gravity is off so that it flies level and strikes the side instead of
    // dropping past.
    GameObject* ram = box("Ram", frozenAt + Vec3{-3, 0, 0}, {1, 1, 1}, 5000);
    ram->getComponent<physics::Rigidbody>()->setVelocity({20, 0, 0});
    ram->getComponent<physics::Rigidbody>()->useGravity = false;
    steps(100);
    EXPECT_EQ(bus->transform().position(), frozenAt);
    EXPECT_EQ(bus->transform().rotation(), frozenRot);
    EXPECT_EQ(rb->velocity(), Vec3{});
    // Both boxes are 1 m high, so the rock's centre rests half a metre plus half a metre above the
    // bus's centre.
    EXPECT_NEAR(rock->transform().position().y, frozenAt.y + 1.0f, 0.05f) << "the rock rests on the frozen bus";

    // The rock and the ram have to be gone before the thaw, or their contacts would disturb the
    // single step of free fall measured next.
    rock->setActive(false);
    ram->setActive(false);
    rb->setKinematic(false);
    EXPECT_EQ(rb->velocity(), Vec3{}) << "thawed at rest";
    steps(1);
    // One step of gravity from rest gives 9.81 * 0.02 = 0.196 m/s. Speed kept from before the
    // freeze would show up here as a much larger value.
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-3f) << "falls again from where it stood";
    EXPECT_NEAR(bus->transform().position().y, frozenAt.y, 0.01f);
}

TEST_F(Bodies, AKinematicBodyMovedByCodePushesDynamicOnes) {
    ground();
    GameObject* crate = box("Crate", {2, 0.5f, 0}, {1, 1, 1}, 20);
    // Its underside is at 0.6 - 0.5 = 0.1, so the plough clears the ground and meets the crate
    // alone.
    GameObject* plough = box("Plough", {0, 0.6f, 0}, {1, 1, 3}, 1);
    plough->getComponent<physics::Rigidbody>()->setKinematic(true);
    for (int i = 0; i < 60; ++i) {
        // Moving 0.05 m per step amounts to 2.5 m/s. The crate's near face is at 1.5, so the
        // plough, whose front is 0.5 ahead of its centre, reaches it at i = 20 and pushes from
        // there on.
        plough->transform().setPosition({0.05f * static_cast<float>(i), 0.6f, 0});
        steps(1);
    }
    // The plough's front face ends at 3.45; the crate is pushed ahead of it.
    EXPECT_GT(crate->transform().position().x, 3.4f);
    // Compared exactly: the world must not write a simulated pose back over the position the code
    // gave a kinematic body, however light it is next to the crate.
    EXPECT_EQ(plough->transform().position().x, 0.05f * 59);
}

TEST_F(Bodies, ADynamicBodyPutSomewhereByCodeGoesThere) {
    ground();
    GameObject* car = box("Car", {0, 0.5f, 0}, {1, 1, 2}, 800);
    steps(10);
    // The first steps let the car settle under simulation. If the world's own pose won over the
    // transform, the steps after this move would carry the car back to the origin.
    car->transform().setPosition({50, 0.5f, -20});
    car->transform().setEulerAngles({0, 90, 0});
    steps(10);
    EXPECT_NEAR(car->transform().position().x, 50, 0.01f);
    EXPECT_NEAR(car->transform().position().z, -20, 0.01f);
    EXPECT_NEAR(car->transform().eulerAngles().y, 90, 0.1f);
}

TEST_F(Bodies, StaticGeometryMovedByCodeTakesEffect) {
    ground();
    GameObject* gate = box("Gate", {0, 2, 0}, {4, 0.5f, 4});
    GameObject* ball = object("Ball", {0, 4, 0});
    ball->addComponent<physics::Rigidbody>()->mass = 1;
    ball->addComponent<physics::SphereCollider>();
    steps(100);
    // The gate's top is at 2 + 0.25 = 2.25 and the ball's default radius is 0.5, which puts its
    // centre at 2.75.
    EXPECT_NEAR(ball->transform().position().y, 2.75f, 0.02f) << "rests on the closed gate";
    gate->transform().setPosition({0, 20, 0}); // the gate swings open
    // After 2 s the ball may have come to rest and fallen asleep, and a sleeping body is not
    // simulated, so it would hang in the air where the gate was.
    ball->getComponent<physics::Rigidbody>()->wakeUp();
    steps(100);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f) << "falls to the ground";
}

TEST_F(Bodies, TheCentreOfMassOffsetShiftsWhereTheBodyBalances) {
    ground();
    // A plank resting on a thin ridge: balanced over its centre of mass.
    box("Ridge", {0, 0.25f, 0}, {0.1f, 0.5f, 2});
    GameObject* plank = box("Plank", {0, 0.6f, 0}, {4, 0.2f, 1}, 10);
    plank->getComponent<physics::Rigidbody>()->centerOfMassOffset = {1, 0, 0};
    steps(150);
    // The right end is heavy: it tips down to the right.
    const Vec3 right = plank->transform().transformPoint({2, 0, 0});
    EXPECT_LT(right.y, 0.3f);
}

TEST_F(Bodies, ShapesRestAtTheirSize) {
    struct Case {
        const char* name;
        // Called once the object has its Rigidbody; it adds the collider and sets its dimensions.
        std::function<void(GameObject*)> add;
        // Height of the centre at rest, which is half the vertical extent: the radius for the
        // sphere and the lying capsule, 1.6 / 2 for the cylinder, 3 / 2 for the unit box scaled by
        // 3.
        float restY;
    };
    const Case cases[] = {
        {"sphere", [](GameObject* o) { o->addComponent<physics::SphereCollider>()->radius = 0.7f; }, 0.7f},
        {"capsule lying along x",
         [](GameObject* o) {
             auto* c = o->addComponent<physics::CapsuleCollider>();
             c->radius = 0.3f;
             c->height = 2;
             c->direction = 0;
         },
         0.3f},
        {"cylinder standing",
         [](GameObject* o) {
             auto* c = o->addComponent<physics::CylinderCollider>();
             c->radius = 0.5f;
             c->height = 1.6f;
         },
         0.8f},
        {"scaled box",
         [](GameObject* o) {
             o->transform().setLocalScale({2, 3, 2});
             o->addComponent<physics::BoxCollider>();
         },
         1.5f},
    };
    ground();
    float x = 0;
    std::vector<GameObject*> objs;
    for (const Case& c : cases) {
        GameObject* o = object(c.name, {x, 3, 0});
        // A spacing of 5 m keeps the shapes from touching each other, so each one rests on the
        // ground alone.
        x += 5;
        o->addComponent<physics::Rigidbody>()->mass = 5;
        c.add(o);
        // The dimensions were set after addComponent, so the colliders are refreshed once their
        // fields hold the final values.
        for (auto* col : o->getComponentsInChildren<physics::Collider>()) col->refresh();
        objs.push_back(o);
    }
    steps(200);
    for (std::size_t i = 0; i < objs.size(); ++i)
        EXPECT_NEAR(objs[i]->transform().position().y, cases[i].restY, 0.03f) << cases[i].name;
}

TEST_F(Bodies, AHeightFieldGroundCarriesBodiesAtItsHeight) {
    GameObject* hill = object("Hill", {0, 0, 0});
    auto* g = hill->addComponent<physics::GroundCollider>();
    // 3 x 3 samples over 20 x 20 m, raised by 2 m along +x.
    g->columns = 3;
    // Nine heights in 3 columns make 3 equal rows, so the height depends on x alone: it is (x +
    // 10) / 10 for x from -10 to 10. At x = 5 that is 1.5 and at x = -5 it is 0.5, whatever z is.
    g->heights = {0, 1, 2, 0, 1, 2, 0, 1, 2};
    g->size = {20, 20};
    g->refresh();
    physics::RaycastHit hit;
    ASSERT_TRUE(world->raycast({5, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    EXPECT_EQ(hit.collider, g);
    ASSERT_TRUE(world->raycast({-5, 10, -3}, {0, -1, 0}, 20, &hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
}

TEST_F(Bodies, BadHeightFieldFallsBackToFlatGroundWithAWarning) {
    GameObject* o = object("Field", {0, 0, 0});
    auto* g = o->addComponent<physics::GroundCollider>();
    g->heights = {1, 2, 3};
    // Three heights cannot fill whole rows of two columns.
    g->columns = 2;
    g->refresh();
    physics::RaycastHit hit;
    ASSERT_TRUE(world->raycast({0, 5, 0}, {0, -1, 0}, 10, &hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    bool warned = false;
    // The warning is searched for by the object's path, since a level designer needs to know which
    // field is wrong.
    for (const auto& l : eng.log().lines())
        if (l.text.find("/Field") != std::string::npos && l.level == engine::LogLevel::Warning) warned = true;
    EXPECT_TRUE(warned);
}

class Queries : public PhysicsFixture {};

TEST_F(Queries, RaycastFindsTheClosestSolidColliderAndSkipsTriggersUnlessAsked) {
    ground();
    // The last argument makes the zone a trigger. Its top is at y = 2, so a ray from y = 10 meets
    // it after 8 m, before the ground at 10 m.
    GameObject* zone = box("Zone", {0, 1, 0}, {2, 2, 2}, 0, true);
    GameObject* truck = box("Truck", {0, 0.5f, 5}, {2, 1, 2}, 100);
    // The position is in world space although the cab has a parent: centre 1.5 plus half a unit
    // box gives the top at 2.0 found below.
    GameObject* cab = object("Cab", {0, 1.5f, 5}, truck);
    cab->addComponent<physics::BoxCollider>();

    physics::RaycastHit hit;
    ASSERT_TRUE(world->raycast({0, 10, 0}, {0, -1, 0}, 50, &hit));
    EXPECT_EQ(hit.object->name(), "Ground");
    EXPECT_NEAR(hit.distance, 10, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);

    physics::RaycastFilter withTriggers;
    withTriggers.hitTriggers = true;
    ASSERT_TRUE(world->raycast({0, 10, 0}, {0, -1, 0}, 50, &hit, withTriggers));
    EXPECT_EQ(hit.object, zone);
    EXPECT_NEAR(hit.distance, 8, 1e-3f);

    // A body's part reports its own collider and the body.
    ASSERT_TRUE(world->raycast({0, 10, 5}, {0, -1, 0}, 50, &hit));
    EXPECT_EQ(hit.object, cab);
    EXPECT_EQ(hit.collider, cab->getComponent<physics::BoxCollider>());
    EXPECT_EQ(hit.rigidbody, truck->getComponent<physics::Rigidbody>());
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);

    physics::RaycastFilter notTheTruck;
    // Ignoring an object covers its children as well. The ray would otherwise stop at the cab,
    // which is a child of the truck.
    notTheTruck.ignore = truck;
    ASSERT_TRUE(world->raycast({0, 10, 5}, {0, -1, 0}, 50, &hit, notTheTruck));
    EXPECT_EQ(hit.object->name(), "Ground");

    EXPECT_FALSE(world->raycast({0, 10, 0}, {0, 1, 0}, 50, &hit));
    EXPECT_FALSE(world->raycast({0, 10, 0}, {0, -1, 0}, 5, &hit)) << "beyond reach";
    EXPECT_FALSE(world->raycast({0, 10, 0}, {0, 0, 0}, 50, &hit)) << "no direction";
}

TEST(PhysicsInstall, ComponentsAlreadyEnabledJoinAndTheWorldCanGoFirst) {
    physics::registerTypes();
    engine::Engine eng;
    GameObject* g = eng.createObject("Ground");
    // These components are enabled while no world exists yet, which is why this test does without
    // the fixture.
    g->addComponent<physics::GroundCollider>();
    GameObject* crate = eng.createObject("Crate");
    crate->transform().setPosition({0, 3, 0});
    crate->addComponent<physics::Rigidbody>();
    crate->addComponent<physics::BoxCollider>();
    {
        auto w = physics::install(eng);
        EXPECT_EQ(physics::world(), w.get());
        EXPECT_EQ(eng.physics(), w.get());
        for (int i = 0; i < 150; ++i) eng.frame(0.02);
        EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
        // The ground and the crate each have a collider, but the ground has no Rigidbody and so
        // adds no body.
        EXPECT_EQ(w->stats().colliders, 2u);
        EXPECT_EQ(w->stats().bodies, 1u);
    }
    EXPECT_EQ(physics::world(), nullptr);
    EXPECT_EQ(eng.physics(), nullptr);
    // The component outlives the world, so it must have let go of its body when the world went, or
    // it would keep a dangling pointer.
    EXPECT_EQ(crate->getComponent<physics::Rigidbody>()->bulletBody(), nullptr);
    crate->setActive(false); // leaving a world that is gone is harmless
    eng.frame(0.02);
}

} // namespace
} // namespace physicstest
