#pragma once

// Shared set-up for physics and vehicle tests: an engine with a physics
// world, scene-building shorthands and a component that logs contacts.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"

namespace physicstest {

using engine::GameObject;
using engine::Vec3;

// Records every contact callback of its object, with the physics step it came in.
class ContactLog : public engine::Component {
    CONVOY_COMPONENT(ContactLog)
public:
    struct Event {
        char kind; // 'E'nter, 'S'tay, 'X' exit, 'C'ollision begin
        std::string other;
        std::uint64_t step;
    };
    std::vector<Event> events;
    // Runs after recording, inside the callback.
    std::function<void(char, GameObject&)> hook;

    int count(char kind, const std::string& other = {}) const {
        int n = 0;
        for (const auto& e : events)
            if (e.kind == kind && (other.empty() || e.other == other)) ++n;
        return n;
    }
    void OnTriggerEnter(GameObject& o) override { record('E', o); }
    void OnTriggerStay(GameObject& o) override { record('S', o); }
    void OnTriggerExit(GameObject& o) override { record('X', o); }
    void OnCollisionEnter(GameObject& o) override { record('C', o); }

private:
    void record(char kind, GameObject& o) {
        events.push_back({kind, o.name(), engine::time().fixedStepCount});
        if (hook) hook(kind, o);
    }
};

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() {
        physics::registerTypes();
        world = physics::install(eng);
    }

    GameObject* object(const std::string& name, const Vec3& pos, GameObject* parent = nullptr) {
        GameObject* o = eng.createObject(name, parent);
        o->transform().setPosition(pos);
        return o;
    }
    // A flat ground whose top face is at y = 0.
    GameObject* ground(const std::string& name = "Ground") {
        GameObject* g = object(name, {0, 0, 0});
        g->addComponent<physics::GroundCollider>();
        return g;
    }
    GameObject* box(const std::string& name, const Vec3& pos, const Vec3& size, float mass = 0,
                    bool trigger = false) {
        GameObject* o = object(name, pos);
        if (mass > 0) o->addComponent<physics::Rigidbody>()->mass = mass;
        auto* c = o->addComponent<physics::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        c->refresh();
        return o;
    }
    static ContactLog* logOn(GameObject* o) { return o->addComponent<ContactLog>(); }

    // Whole frames of one physics step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i) eng.frame(eng.time().fixedDeltaTime);
    }
    std::uint64_t stepCount() const { return eng.time().fixedStepCount; }

    engine::Engine eng;
    std::shared_ptr<physics::PhysicsWorld> world;
};

} // namespace physicstest
