#pragma once

#include <string>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/engine/ref.h"

namespace vehicle {

// What a crash feels like: put on a vehicle with a Rigidbody, it turns each
// new contact with something solid into an impact, as strong as the speed
// the contact took out of the vehicle in that physics step. A hit harder
// than `minSpeed` throws sparks from where the vehicle met the other object,
// shakes the driving camera (FollowCamera::shake, scaled by the impact) and
// plays an impact sound (the heavy clip from half strength up, louder the
// harder the hit); each writes the log line "Impact: <speed> m/s against
// <path> (<light|heavy>): <clip> at <volume>, shake <metres> m, <n> sparks".
// Touches softer than that (a kerb, a gentle push) make no feedback.
class ImpactFeedback : public engine::Component {
    CONVOY_COMPONENT(ImpactFeedback)
public:
    // Configured fields.
    std::string lightClip = "impact_light";
    std::string heavyClip = "impact_heavy";
    float minSpeed = 2.0f;   // m/s lost in one step: softer touches are not impacts
    float fullSpeed = 14.0f; // m/s lost at which the feedback is at its strongest
    float maxShake = 0.5f;   // metres the camera shakes by at full strength
    int sparksAtFull = 24;   // sparks thrown at full strength (at least 4 per impact)

    // 0..1 for a loss of `speed` m/s in one step (0 below minSpeed).
    float strengthOf(float speed) const;

    int impacts() const { return impacts_; }
    float lastStrength() const { return lastStrength_; }
    const std::string& lastSound() const { return lastSound_; }
    int sparksFlying() const;

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(engine::GameObject& other) override;
    void Update() override;
    void OnDisable() override;

private:
    struct Spark {
        engine::Ref<engine::GameObject> object;
        engine::Vec3 velocity;
        float life = 0, age = 0, size = 0.1f;
    };
    engine::Vec3 contactPoint(engine::GameObject& other, const engine::Vec3& lost) const;
    void throwSparks(const engine::Vec3& at, const engine::Vec3& away, float strength);
    engine::AudioSource* soundSource();

    engine::Vec3 before_;      // the body's velocity before this step
    bool haveBefore_ = false;
    int impacts_ = 0;
    float lastStrength_ = 0;
    std::string lastSound_;
    engine::Ref<engine::GameObject> holder_; // the sparks' parent, at the scene's root
    engine::Ref<engine::AudioSource> source_;
    std::vector<Spark> sparks_;
    engine::Random random_{0x5ba4c5};
};

} // namespace vehicle
