#pragma once

// Tweens: timed changes of an object's position, scale, rotation or colour,
// with an easing curve, a loop mode, a start delay and a completion method
// called by name. They advance in game time, once per frame, in the engine's
// Tweens phase (after per-frame callbacks, delayed calls and routines).
//
// Rules every user can rely on:
// - A tween lives on its target object. It waits while the object is
//   inactive in the hierarchy, and ends silently (no completion call) once
//   the object is destroyed or destroy-pending.
// - Start values are read when the tween starts, i.e. after its start delay;
//   target values are the numbers given with the request.
// - A non-looping tween ends after delay + duration: it sets the exact target
//   value, then calls its completion method. Completion methods run after all
//   tweens of the frame have advanced, in the order the tweens were made.
//   Loop and pingPong tweens never complete; they run until stopped.
// - Starting a tween of one kind on an object replaces the running tween of
//   the same kind there (move, scale, rotate-to, rotate-by, shake, punch,
//   colour and alpha each count as a kind); the replaced one stops where it
//   is and never calls its completion method. Timed steps are the exception:
//   any number may run on one object, and each calls its method.
// - Tweens of different kinds run on one object at the same time.
// - A tween made during a frame's per-frame callbacks first advances in the
//   next frame, so it runs for exactly its duration of game time.
// - Bad numbers (negative or non-finite durations and delays) are logged and
//   taken as 0; a tween of duration 0 ends at its first step, looping or not.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/tween/ease.h"

namespace engine {
class Engine;
class GameObject;
} // namespace engine

namespace tween {

// The parameters of one request. Those not given keep these defaults.
struct TweenParams {
    float duration = 1.0f;  // seconds of game time for one run
    Ease ease = Ease::EaseOutExpo;
    LoopMode loop = LoopMode::None;
    float delay = 0.0f;     // seconds of game time before the tween starts
    // Method called (no argument) when a non-looping tween ends: the first
    // component of `completionTarget` whose class registers a method of that
    // name. Empty or blank: nothing. A name that no component has: nothing
    // (a warning is logged unless the name is blank).
    std::string completionMethod;
    // The object whose component gets the call; the tweened object if empty.
    engine::Ref<engine::GameObject> completionTarget;
};

// Identifies one tween; stays safe to use after the tween has ended.
struct TweenHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0; // 0: no tween
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;
};

enum class Kind : std::uint8_t { Move, Scale, RotateTo, RotateBy, Shake, Punch, Color, Alpha, Timer };
inline constexpr int kKindCount = static_cast<int>(Kind::Timer) + 1;

// Colour tweens reach the colour through these (an image, a text, a mesh
// renderer...). They are called only while the tweened object lives; the
// caller makes them safe for that long (capture a Ref, not a raw pointer,
// when the colour's owner may go first).
using ColorGetter = std::function<engine::Color()>;
using ColorSetter = std::function<void(const engine::Color&)>;

// The tweens of one engine.
class TweenEngine : public std::enable_shared_from_this<TweenEngine> {
public:
    explicit TweenEngine(engine::Engine& engine);
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    engine::Engine& engine() const { return *engine_; }

    // World x and y to reach; the object's world z is left as it is.
    TweenHandle moveTo(engine::GameObject& obj, float x, float y, const TweenParams& p = {});
    // Local scale to reach.
    TweenHandle scaleTo(engine::GameObject& obj, const engine::Vec3& scale, const TweenParams& p = {});
    // Local z angle (degrees) to reach, the short way round; x and y angles stay.
    TweenHandle rotateTo(engine::GameObject& obj, float zDegrees, const TweenParams& p = {});
    // Turns per run about each local Euler axis (1 = 360 degrees), from the start rotation.
    TweenHandle rotateBy(engine::GameObject& obj, const engine::Vec3& turns, const TweenParams& p = {});
    // Random local-position offsets up to `amount` per axis, shrinking to nothing
    // over the run; ends on the start position.
    TweenHandle shakePosition(engine::GameObject& obj, const engine::Vec3& amount, const TweenParams& p = {});
    // A kick of `amount` (local position) that swings back and settles on the start position.
    TweenHandle punchPosition(engine::GameObject& obj, const engine::Vec3& amount, const TweenParams& p = {});
    // Colour (all four channels) or alpha alone, through a getter and a setter.
    TweenHandle colorTo(engine::GameObject& obj, ColorGetter get, ColorSetter set, const engine::Color& target,
                        const TweenParams& p = {});
    TweenHandle alphaTo(engine::GameObject& obj, ColorGetter get, ColorSetter set, float alpha,
                        const TweenParams& p = {});
    // A timed step on `obj`: changes nothing, and after `seconds` of game time
    // calls `completionMethod` on `completionTarget` (on `obj` when empty).
    TweenHandle timer(engine::GameObject& obj, float seconds, std::string completionMethod,
                      engine::Ref<engine::GameObject> completionTarget = {});

    bool isRunning(TweenHandle h) const;
    // Stops where it is; no completion call. These also work from completion methods.
    void stop(TweenHandle h);
    void stopAll();
    // The tweens of `obj` and, with includeChildren, of every object below it.
    // Paused tweens keep their place (and their start delay) until resumed.
    void pause(engine::GameObject& obj, bool includeChildren = true);
    void resume(engine::GameObject& obj, bool includeChildren = true);
    void stop(engine::GameObject& obj, bool includeChildren = true);
    // Tweens (running, waiting or paused) on `obj` itself.
    std::size_t count(const engine::GameObject& obj) const;
    std::size_t count(const engine::GameObject& obj, Kind kind) const;
    std::size_t size() const { return tweens_.size() - dead_; }

    // Advances every tween by `dt` seconds and runs the completions. The
    // frame hook calls this with the frame's game time; call it directly only
    // when driving tweens without frames (benchmarks, tools).
    void advance(double dt);

private:
    friend std::shared_ptr<TweenEngine> install(engine::Engine&);
    friend TweenEngine* of(const engine::Engine&);

    struct Extra; // completion and colour access, only for tweens that need them
    struct Hook;  // held by the engine's frame hook
    struct Tween {
        engine::GameObject* obj = nullptr;
        std::weak_ptr<engine::GameObject> life;
        double elapsed = 0;           // since the request; negative while the delay runs
        float duration = 0;
        Kind kind = Kind::Timer;
        Ease ease = Ease::Linear;
        LoopMode loop = LoopMode::None;
        std::uint8_t flags = 0;
        std::uint32_t handle = 0;     // index into handles_
        std::uint64_t bornFrame = 0;
        float from[4] = {0, 0, 0, 0}; // start value, read when the tween starts
        float to[4] = {0, 0, 0, 0};   // target, or amount (turns, shake, punch)
        std::unique_ptr<Extra> extra;
    };
    struct HandleSlot {
        std::uint32_t generation = 1;
        std::uint32_t index = 0; // into tweens_
    };
    struct Completion {
        std::string method;
        std::weak_ptr<engine::GameObject> target;
    };

    TweenHandle add(engine::GameObject& obj, Kind kind, const TweenParams& p, const float* to,
                    std::unique_ptr<Extra> extra);
    void step(double dt, bool skipNewThisFrame);
    void capture(std::size_t i);
    void apply(std::size_t i, float f);
    void applyFinal(std::size_t i);
    void kill(Tween& t);
    void compact();
    void complete(const Completion& c);
    template <class F> void forSubtree(engine::GameObject& obj, bool includeChildren, F&& f);
    Tween* find(TweenHandle h);
    const Tween* find(TweenHandle h) const;

    engine::Engine* engine_;
    int hookId_ = 0;
    std::vector<Tween> tweens_;   // creation order
    std::vector<HandleSlot> handles_;
    std::vector<std::uint32_t> freeHandles_;
    std::size_t dead_ = 0;
    // (object, kind) -> handle slot of the running tween of that kind
    std::unordered_map<std::uint64_t, std::uint32_t> byKind_;
    std::vector<Completion> completions_; // reused every frame
    bool stepping_ = false;
};

// Installs the tweens of `engine` (once per engine; a second call returns the
// same one). They are a service of the engine, kept alive as long as it runs.
std::shared_ptr<TweenEngine> install(engine::Engine& engine);
// The tweens of `engine`, or null when none were installed.
TweenEngine* of(const engine::Engine& engine);
// For code with no object: the tweens of the current engine, or null.
TweenEngine* current();

// Shorthands. Those given an object use the tweens of the object's engine
// (the current engine's while the object is not live yet), installed on first
// use when missing; those given only a handle use the current engine's (the
// engine running the frame). With no engine at all they do nothing and
// return an empty handle.
TweenHandle moveTo(engine::GameObject& obj, float x, float y, const TweenParams& p = {});
TweenHandle scaleTo(engine::GameObject& obj, const engine::Vec3& scale, const TweenParams& p = {});
TweenHandle rotateTo(engine::GameObject& obj, float zDegrees, const TweenParams& p = {});
TweenHandle rotateBy(engine::GameObject& obj, const engine::Vec3& turns, const TweenParams& p = {});
TweenHandle shakePosition(engine::GameObject& obj, const engine::Vec3& amount, const TweenParams& p = {});
TweenHandle punchPosition(engine::GameObject& obj, const engine::Vec3& amount, const TweenParams& p = {});
TweenHandle colorTo(engine::GameObject& obj, ColorGetter get, ColorSetter set, const engine::Color& target,
                    const TweenParams& p = {});
TweenHandle alphaTo(engine::GameObject& obj, ColorGetter get, ColorSetter set, float alpha, const TweenParams& p = {});
TweenHandle timer(engine::GameObject& obj, float seconds, std::string completionMethod,
                  engine::Ref<engine::GameObject> completionTarget = {});
bool isRunning(TweenHandle h);
void stop(TweenHandle h);
void stopAll();
void pause(engine::GameObject& obj, bool includeChildren = true);
void resume(engine::GameObject& obj, bool includeChildren = true);
void stop(engine::GameObject& obj, bool includeChildren = true);
std::size_t count(const engine::GameObject& obj);

// Colour tweens on any component with `Color color() const` and
// `void setColor(const Color&)` (images, texts, mesh renderers). The tween
// lives on the component's object and leaves the colour alone once the
// component is gone.
template <class C>
TweenHandle colorTo(C& component, const engine::Color& target, const TweenParams& p = {}) {
    engine::Ref<C> ref(&component);
    return colorTo(
        component.gameObject(), [ref] { C* c = ref.get(); return c ? c->color() : engine::Color{}; },
        [ref](const engine::Color& v) { if (C* c = ref.get()) c->setColor(v); }, target, p);
}
template <class C>
TweenHandle alphaTo(C& component, float alpha, const TweenParams& p = {}) {
    engine::Ref<C> ref(&component);
    return alphaTo(
        component.gameObject(), [ref] { C* c = ref.get(); return c ? c->color() : engine::Color{}; },
        [ref](const engine::Color& v) { if (C* c = ref.get()) c->setColor(v); }, alpha, p);
}

// The tween module has no components; kept so every platform module registers alike.
void registerTypes();

} // namespace tween
