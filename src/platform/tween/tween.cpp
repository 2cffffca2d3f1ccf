/*
 * Changes position, scale, rotation and colour of game objects over time, and runs plain timers.
 * Requests pass through add(), which validates them, replaces a tween of the same object and kind,
 * and appends to one array reached through slot-and-generation handles. step() advances time,
 * captures start values once the delay is over, writes values, then compacts the array and calls
 * completion methods. Stopping only marks a tween dead, because caller code can run in the middle
 * of that loop. install() ties one TweenEngine to an engine; the free functions at the end look it
 * up.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

namespace tween {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

// Bits of Tween::flags, which can be combined. kDead is not cleared again; compact() removes the
// entry.
constexpr std::uint8_t kDead = 1;
constexpr std::uint8_t kPaused = 2;
constexpr std::uint8_t kStarted = 4;

// Time sums of many frame steps land a hair short of round numbers; a tween
// that is this close to its end has ended.
constexpr double kTimeEpsilon = 1e-6;

// The shift frees the low four bits for the kind, so kind values must stay below 16. The address
// serves as a number only and is not followed.
std::uint64_t kindKey(const GameObject* obj, Kind kind) {
    return (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(obj)) << 4) |
           static_cast<std::uint64_t>(kind);
}

// An empty string counts as blank too. The range from tab to carriage return covers the other
// ASCII white space.
bool blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// True for a reference that was never given, as opposed to one whose object is gone.
bool neverSet(const engine::Ref<GameObject>& r) {
    // An expired weak_ptr still belongs to its old control block, so it is not equivalent to an
    // empty one. Testing expired() could not tell the two apart.
    const std::weak_ptr<GameObject>& w = r.weak();
    const std::weak_ptr<GameObject> none;
    return !w.owner_before(none) && !none.owner_before(w);
}

bool isBelow(const GameObject* obj, const GameObject* ancestor) {
    // The walk starts at the parent, so an object is not below itself.
    for (const GameObject* p = obj ? obj->parent() : nullptr; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

// Maps an angle to -180 up to, but not including, 180: 270 becomes -90, and 180 becomes -180. fmod
// keeps the sign of its input, so negative remainders are lifted by a full turn.
float wrap180(float deg) {
    float r = std::fmod(deg + 180.0f, 360.0f);
    if (r < 0) r += 360.0f;
    return r - 180.0f;
}

// f is not clamped, which lets overshooting curves carry the value past its target.
float lerpf(float a, float b, float f) { return a + (b - a) * f; }

// The punch's swing: 0 at both ends, a first kick of about 1, then smaller
// swings back and forth.
float punchCurve(float t) {
    constexpr float kPeakToOne = 1.0f / 0.8415f;
    // Three half waves under a falling line: about 0.99 at t = 1/6, -0.59 at 1/2 and 0.2 at 5/6.
    // The factor scales the first peak to roughly 1.
    return std::sin(3.0f * engine::kPi * t) * (1.0f - t) * kPeakToOne;
}

} // namespace

// Rarely needed data, allocated only for tweens with a completion method or colour access. The
// weak target does not keep its object alive.
struct TweenEngine::Extra {
    std::string completionMethod;
    std::weak_ptr<GameObject> completionTarget;
    ColorGetter get;
    ColorSetter set;
};

// The engine's service: it keeps the tweens alive while the engine runs;
// when the engine releases its services (it is going away) the tweens
// detach from it.
struct TweenEngine::Hook {
    std::shared_ptr<TweenEngine> tweens;
    ~Hook() {
        // Others may still share the TweenEngine. With a null engine_, add() returns an empty
        // handle and step() does nothing.
        tweens->engine_ = nullptr;
        tweens->hookId_ = 0;
    }
};

TweenEngine::TweenEngine(engine::Engine& engine) : engine_(&engine) {}

TweenEngine::~TweenEngine() = default;

// ---- requests -------------------------------------------------------------------

TweenHandle TweenEngine::add(GameObject& obj, Kind kind, const TweenParams& p, const float* to,
                             std::unique_ptr<Extra> extra) {
    if (!engine_) return {};
    // Negative, infinite and NaN times become 0 with a warning, so later arithmetic works on
    // finite values.
    const auto seconds = [&](float v, const char* what) {
        if (std::isfinite(v) && v >= 0) return v;
        engine_->log().warning("Tween on " + obj.path() + ": " + what + " " + std::to_string(v) +
                               " is not a valid number of seconds; 0 is used");
        return 0.0f;
    };
    const float duration = seconds(p.duration, "duration");
    const float delay = seconds(p.delay, "start delay");
    LoopMode loop = p.loop;
    // step() divides by the duration and takes remainders with it for loops, so zero is turned
    // into a tween that ends on its first step.
    if (loop != LoopMode::None && duration <= 0) {
        engine_->log().warning("Tween on " + obj.path() + ": a looping tween needs a duration above 0; it ends at once");
        loop = LoopMode::None;
    }

    if (!blank(p.completionMethod)) {
        // Colour tweens arrive with an Extra already holding their accessors, which has to be
        // kept.
        if (!extra) extra = std::make_unique<Extra>();
        extra->completionMethod = p.completionMethod;
        // An omitted target means the tweened object itself. A target that was given but has since
        // been destroyed stays expired, and complete() then calls nothing.
        extra->completionTarget = neverSet(p.completionTarget) ? obj.weak_from_this() : p.completionTarget.weak();
    }

    const std::uint64_t key = kindKey(&obj, kind);
    // One tween per object and kind: a new move replaces the old one, without its completion,
    // while a scale keeps running beside it. The two colour kinds are also keyed by object, not by
    // accessor. Timers are exempt, so several can run at once.
    if (kind != Kind::Timer) {
        if (auto it = byKind_.find(key); it != byKind_.end()) kill(tweens_[handles_[it->second].index]);
    }

    std::uint32_t h;
    // A recycled slot had its generation raised in compact(), so handles to its former tween no
    // longer match.
    if (!freeHandles_.empty()) {
        h = freeHandles_.back();
        freeHandles_.pop_back();
    } else {
        h = static_cast<std::uint32_t>(handles_.size());
        handles_.push_back({});
    }

    Tween t;
    t.obj = &obj;
    t.life = obj.weak_from_this();
    // The delay is stored as negative elapsed time. With a delay of 0.5 and steps of 0.2 it goes
    // -0.5, -0.3, -0.1, 0.1, so the excess 0.1 already counts towards the run.
    t.elapsed = -static_cast<double>(delay);
    t.duration = duration;
    t.kind = kind;
    t.ease = p.ease;
    t.loop = loop;
    t.handle = h;
    // Lets the frame hook leave a new tween alone until the next frame.
    t.bornFrame = engine_->time().frameCount;
    if (to) std::copy(to, to + 4, t.to);
    t.extra = std::move(extra);
    // This may reallocate the array, which invalidates pointers and references to tweens held by
    // callers further up.
    tweens_.push_back(std::move(t));
    handles_[h].index = static_cast<std::uint32_t>(tweens_.size() - 1);
    if (kind != Kind::Timer) byKind_[key] = h;
    return {h, handles_[h].generation};
}

// Only x and y of the position are tweened; apply() leaves z as it finds it.
TweenHandle TweenEngine::moveTo(GameObject& obj, float x, float y, const TweenParams& p) {
    const float to[4] = {x, y, 0, 0};
    return add(obj, Kind::Move, p, to, nullptr);
}

TweenHandle TweenEngine::scaleTo(GameObject& obj, const Vec3& scale, const TweenParams& p) {
    const float to[4] = {scale.x, scale.y, scale.z, 0};
    return add(obj, Kind::Scale, p, to, nullptr);
}

TweenHandle TweenEngine::rotateTo(GameObject& obj, float zDegrees, const TweenParams& p) {
    // Only z has a target. The fourth element is filled by capture() with the signed angle to
    // travel.
    const float to[4] = {0, 0, zDegrees, 0};
    return add(obj, Kind::RotateTo, p, to, nullptr);
}

TweenHandle TweenEngine::rotateBy(GameObject& obj, const Vec3& turns, const TweenParams& p) {
    // Amounts are whole turns: 0.5 is 180 degrees and 2 is 720, with no wrapping to the short way.
    const float to[4] = {turns.x * 360.0f, turns.y * 360.0f, turns.z * 360.0f, 0};
    return add(obj, Kind::RotateBy, p, to, nullptr);
}

TweenHandle TweenEngine::shakePosition(GameObject& obj, const Vec3& amount, const TweenParams& p) {
    const float to[4] = {amount.x, amount.y, amount.z, 0};
    return add(obj, Kind::Shake, p, to, nullptr);
}

TweenHandle TweenEngine::punchPosition(GameObject& obj, const Vec3& amount, const TweenParams& p) {
    const float to[4] = {amount.x, amount.y, amount.z, 0};
    return add(obj, Kind::Punch, p, to, nullptr);
}

TweenHandle TweenEngine::colorTo(GameObject& obj, ColorGetter get, ColorSetter set, const Color& target,
                                 const TweenParams& p) {
    // Refused before add(), so a colour tween already running on the object is not replaced.
    if (!get || !set) {
        if (engine_) engine_->log().warning("Colour tween on " + obj.path() + " has no colour to change; ignored");
        return {};
    }
    auto extra = std::make_unique<Extra>();
    extra->get = std::move(get);
    extra->set = std::move(set);
    const float to[4] = {target.r, target.g, target.b, target.a};
    return add(obj, Kind::Color, p, to, std::move(extra));
}

TweenHandle TweenEngine::alphaTo(GameObject& obj, ColorGetter get, ColorSetter set, float alpha,
                                 const TweenParams& p) {
    if (!get || !set) {
        if (engine_) engine_->log().warning("Alpha tween on " + obj.path() + " has no colour to change; ignored");
        return {};
    }
    auto extra = std::make_unique<Extra>();
    extra->get = std::move(get);
    extra->set = std::move(set);
    // Only the alpha slot is used; red, green and blue are read anew at each step.
    const float to[4] = {0, 0, 0, alpha};
    return add(obj, Kind::Alpha, p, to, std::move(extra));
}

TweenHandle TweenEngine::timer(GameObject& obj, float seconds, std::string completionMethod,
                               engine::Ref<GameObject> completionTarget) {
    // With no target values and a kind that writes nothing, a timer is just a duration followed by
    // its completion.
    TweenParams p;
    p.duration = seconds;
    p.ease = Ease::Linear;
    p.completionMethod = std::move(completionMethod);
    p.completionTarget = std::move(completionTarget);
    return add(obj, Kind::Timer, p, nullptr, nullptr);
}

// ---- control --------------------------------------------------------------------

TweenEngine::Tween* TweenEngine::find(TweenHandle h) {
    // Rejects empty handles, unknown slots and outdated generations. The result can still be a
    // dead tween awaiting compact(), and it is valid only until the array changes.
    if (!h || h.slot >= handles_.size() || handles_[h.slot].generation != h.generation) return nullptr;
    return &tweens_[handles_[h.slot].index];
}

const TweenEngine::Tween* TweenEngine::find(TweenHandle h) const {
    return const_cast<TweenEngine*>(this)->find(h);
}

bool TweenEngine::isRunning(TweenHandle h) const {
    const Tween* t = find(h);
    // Paused tweens and those still in their delay count as running.
    return t && !(t->flags & kDead) && !t->life.expired();
}

void TweenEngine::stop(TweenHandle h) {
    if (Tween* t = find(h)) kill(*t);
}

void TweenEngine::stopAll() {
    // Values stay where they are and no completion is queued. Since kill() erases nothing from the
    // array, the loop stays intact.
    for (Tween& t : tweens_) kill(t);
}

template <class F> void TweenEngine::forSubtree(GameObject& obj, bool includeChildren, F&& f) {
    for (Tween& t : tweens_) {
        // The expiry test has to come before isBelow(), which follows the raw object pointer.
        if ((t.flags & kDead) || t.life.expired()) continue;
        if (t.obj == &obj || (includeChildren && isBelow(t.obj, &obj))) f(t);
    }
}

void TweenEngine::pause(GameObject& obj, bool includeChildren) {
    // Applies to tweens that exist now; later ones start unpaused. Time stands still for a paused
    // tween, its start delay included.
    forSubtree(obj, includeChildren, [](Tween& t) { t.flags |= kPaused; });
}

void TweenEngine::resume(GameObject& obj, bool includeChildren) {
    forSubtree(obj, includeChildren, [](Tween& t) { t.flags &= static_cast<std::uint8_t>(~kPaused); });
}

void TweenEngine::stop(GameObject& obj, bool includeChildren) {
    forSubtree(obj, includeChildren, [this](Tween& t) { kill(t); });
}

std::size_t TweenEngine::count(const GameObject& obj) const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) {
        // Entries marked dead or whose object is gone stay in the array until the next compaction,
        // so they are filtered out here.
        return t.obj == &obj && !(t.flags & kDead) && !t.life.expired();
    }));
}

std::size_t TweenEngine::count(const GameObject& obj, Kind kind) const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) {
        return t.obj == &obj && t.kind == kind && !(t.flags & kDead) && !t.life.expired();
    }));
}

void TweenEngine::kill(Tween& t) {
    // Makes repeated calls harmless and keeps dead_ equal to the number of marked entries.
    if (t.flags & kDead) return;
    t.flags |= kDead;
    ++dead_;
    if (t.kind != Kind::Timer) {
        auto it = byKind_.find(kindKey(t.obj, t.kind));
        // The handle comparison protects an entry that belongs to another tween under the same
        // key.
        if (it != byKind_.end() && it->second == t.handle) byKind_.erase(it);
    }
    // The colour access and completion stay until compact(): a colour setter
    // may be the caller.
}

// Closes the gaps while keeping the order: from dead, B, dead, D it leaves B at 0 and D at 1.
// Entries move, so it must not run while the loop in step() is still walking the array.
void TweenEngine::compact() {
    if (dead_ == 0) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < tweens_.size(); ++r) {
        Tween& t = tweens_[r];
        if (t.flags & kDead) {
            HandleSlot& slot = handles_[t.handle];
            // Raising the generation makes old handles to this slot stale. Zero is skipped when
            // the counter wraps.
            if (++slot.generation == 0) slot.generation = 1;
            freeHandles_.push_back(t.handle);
            continue;
        }
        if (w != r) tweens_[w] = std::move(t);
        // The handle table has to follow each survivor to its new index, or find() would return a
        // different tween.
        handles_[tweens_[w].handle].index = static_cast<std::uint32_t>(w);
        ++w;
    }
    tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(w), tweens_.end());
    dead_ = 0;
}

// ---- advancing ------------------------------------------------------------------

void TweenEngine::capture(std::size_t i) {
    // Runs once, at the first step after the delay, so a tween starts from the value the object
    // has then and not from the one at the request.
    Tween& t = tweens_[i];
    engine::Transform& tr = t.obj->transform();
    switch (t.kind) {
    case Kind::Move: {
        const Vec3 p = tr.position();
        t.from[0] = p.x;
        t.from[1] = p.y;
        break;
    }
    case Kind::Scale: {
        const Vec3& s = tr.localScale();
        t.from[0] = s.x, t.from[1] = s.y, t.from[2] = s.z;
        break;
    }
    case Kind::RotateTo: {
        const Vec3 e = tr.localEulerAngles();
        t.from[0] = e.x, t.from[1] = e.y, t.from[2] = e.z;
        // From 350 to 10 the plain difference is -340, which wraps to 20, so the object turns
        // forward through 360.
        t.to[3] = wrap180(t.to[2] - e.z); // the short way round
        break;
    }
    case Kind::RotateBy: {
        const Vec3 e = tr.localEulerAngles();
        t.from[0] = e.x, t.from[1] = e.y, t.from[2] = e.z;
        break;
    }
    case Kind::Shake:
    case Kind::Punch: {
        const Vec3& p = tr.localPosition();
        t.from[0] = p.x, t.from[1] = p.y, t.from[2] = p.z;
        break;
    }
    case Kind::Color:
    case Kind::Alpha: {
        // The getter is the caller's code: it may add tweens and so move the
        // array, hence the fresh look-up afterwards.
        const Color c = t.extra->get();
        Tween& again = tweens_[i];
        again.from[0] = c.r, again.from[1] = c.g, again.from[2] = c.b, again.from[3] = c.a;
        break;
    }
    case Kind::Timer: break;
    }
}

// Colour getters and setters are called last, with every value read
// beforehand (see capture()).
void TweenEngine::apply(std::size_t i, float f) {
    // Writes the value for the eased fraction f, which can leave 0..1 with overshooting curves.
    Tween& t = tweens_[i];
    engine::Transform& tr = t.obj->transform();
    switch (t.kind) {
    case Kind::Move: {
        // The position is read again so that a z changed by other code survives.
        Vec3 p = tr.position();
        p.x = lerpf(t.from[0], t.to[0], f);
        p.y = lerpf(t.from[1], t.to[1], f);
        tr.setPosition(p);
        break;
    }
    case Kind::Scale:
        tr.setLocalScale({lerpf(t.from[0], t.to[0], f), lerpf(t.from[1], t.to[1], f), lerpf(t.from[2], t.to[2], f)});
        break;
    case Kind::RotateTo: tr.setLocalEulerAngles({t.from[0], t.from[1], t.from[2] + t.to[3] * f}); break;
    case Kind::RotateBy:
        tr.setLocalEulerAngles({t.from[0] + t.to[0] * f, t.from[1] + t.to[1] * f, t.from[2] + t.to[2] * f});
        break;
    case Kind::Shake: {
        // The shake fades as f grows: an amount of 0.2 at f = 0.75 reaches at most 0.05 either
        // way.
        const float reach = 1.0f - f;
        engine::Random& rnd = engine_->random();
        // Offsets are added to the captured position, so they do not accumulate over the frames.
        Vec3 p{t.from[0], t.from[1], t.from[2]};
        // An axis with amount 0 draws no random number, so it does not advance the engine's random
        // sequence.
        if (t.to[0] != 0) p.x += rnd.range(-1.0f, 1.0f) * t.to[0] * reach;
        if (t.to[1] != 0) p.y += rnd.range(-1.0f, 1.0f) * t.to[1] * reach;
        if (t.to[2] != 0) p.z += rnd.range(-1.0f, 1.0f) * t.to[2] * reach;
        tr.setLocalPosition(p);
        break;
    }
    case Kind::Punch: {
        const float k = punchCurve(f);
        tr.setLocalPosition({t.from[0] + t.to[0] * k, t.from[1] + t.to[1] * k, t.from[2] + t.to[2] * k});
        break;
    }
    case Kind::Color: {
        const Color c{lerpf(t.from[0], t.to[0], f), lerpf(t.from[1], t.to[1], f), lerpf(t.from[2], t.to[2], f),
                      lerpf(t.from[3], t.to[3], f)};
        t.extra->set(c);
        break;
    }
    case Kind::Alpha: {
        // Computed before the getter runs, because that call may move the array and leave `t`
        // dangling.
        const float a = lerpf(t.from[3], t.to[3], f);
        Extra& x = *t.extra; // on the heap: stays put whatever the getter does
        // Reading the current colour keeps changes to red, green and blue made by other code.
        Color c = x.get();
        c.a = a;
        x.set(c);
        break;
    }
    case Kind::Timer: break;
    }
}

void TweenEngine::applyFinal(std::size_t i) {
    // Writes the end values directly, free of rounding from the interpolation.
    Tween& t = tweens_[i];
    engine::Transform& tr = t.obj->transform();
    switch (t.kind) {
    case Kind::Move: {
        Vec3 p = tr.position();
        p.x = t.to[0];
        p.y = t.to[1];
        tr.setPosition(p);
        break;
    }
    case Kind::Scale: tr.setLocalScale({t.to[0], t.to[1], t.to[2]}); break;
    // Uses the requested angle, so a turn from 350 to 10 ends at 10 and not at 370.
    case Kind::RotateTo: tr.setLocalEulerAngles({t.from[0], t.from[1], t.to[2]}); break;
    case Kind::Shake:
    // Both effects are temporary and leave the object at its captured position.
    case Kind::Punch: tr.setLocalPosition({t.from[0], t.from[1], t.from[2]}); break;
    case Kind::Color: t.extra->set(Color{t.to[0], t.to[1], t.to[2], t.to[3]}); break;
    case Kind::RotateBy:
    // These two need their start values or the current colour, so they reuse the normal path with
    // the full fraction.
    case Kind::Alpha: apply(i, 1.0f); break;
    case Kind::Timer: break;
    }
}

// Unlike the frame hook, a manual advance also moves tweens created in the current frame.
void TweenEngine::advance(double dt) { step(dt, false); }

void TweenEngine::step(double dt, bool skipNewThisFrame) {
    // Caller code run from here, such as a completion method, may call advance(); the nested call
    // then returns at once.
    if (!engine_ || stepping_) return;
    if (!(dt >= 0)) dt = 0; // also NaN
    stepping_ = true;
    const std::uint64_t frame = engine_->time().frameCount;

    // Index loop, and a fresh look-up after each colour getter or setter: the
    // caller's code may add tweens and so move the array.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        Tween* t = &tweens_[i];
        if (t->flags & kDead) continue;
        // Expiry is tested first, since the raw pointer may only be followed while the object
        // lives.
        if (t->life.expired() || t->obj->destroyPending()) {
            kill(*t); // the object is gone: silently, no completion
            continue;
        }
        // Skipped tweens gain no time, so an inactive object resumes where it stopped.
        if ((t->flags & kPaused) || (skipNewThisFrame && t->bornFrame == frame) || !t->obj->activeInHierarchy())
            continue;

        t->elapsed += dt;
        if (t->elapsed < 0) continue; // still in its start delay
        if (!(t->flags & kStarted)) {
            t->flags |= kStarted;
            capture(i);
            // capture() may have run a colour getter that reallocated the array.
            t = &tweens_[i];
        }

        const double d = t->duration;
        double phase;
        if (t->loop == LoopMode::None) {
            // With a duration of 0 this holds at once, so the division below is not reached.
            if (t->elapsed >= d - kTimeEpsilon) {
                if (t->extra && !t->extra->completionMethod.empty())
                    completions_.push_back({std::move(t->extra->completionMethod), t->extra->completionTarget});
                // The completion is queued and the tween marked dead before the last value is
                // written, because a colour setter may move the array and invalidate `t`. A tween
                // the setter starts for the same object and kind then does not find this finished
                // one.
                kill(*t);
                applyFinal(i);
                continue;
            }
            phase = t->elapsed / d;
        } else if (t->loop == LoopMode::Loop) {
            // The remainder is carried over: with a duration of 2, an elapsed 2.3 becomes 0.3 and
            // phase 0.15.
            if (t->elapsed >= d) t->elapsed = std::fmod(t->elapsed, d);
            phase = t->elapsed / d;
        } else {
            // A full cycle is twice the duration. With a duration of 2, an elapsed 3 lies on the
            // way back at phase 2 - 1.5 = 0.5.
            if (t->elapsed >= 2 * d) t->elapsed = std::fmod(t->elapsed, 2 * d);
            phase = t->elapsed < d ? t->elapsed / d : 2.0 - t->elapsed / d;
        }
        apply(i, evaluate(t->ease, static_cast<float>(phase)));
    }
    // Compacting before the completions means that the handles of finished tweens are already
    // stale when those methods run.
    compact();

    // Completion methods run last, when every tween of the frame has its value.
    std::vector<Completion> due;
    // Working on a local list leaves completions_ untouched by the iteration. stepping_ stays set
    // until the last method has returned.
    due.swap(completions_);
    for (const Completion& c : due) complete(c);
    due.clear();
    if (completions_.empty()) completions_.swap(due); // keep the capacity for the next frame
    stepping_ = false;
}

void TweenEngine::complete(const Completion& c) {
    // The lock keeps the target alive during the call. A target that has gone is passed over
    // without a warning.
    auto obj = c.target.lock();
    if (!obj || obj->destroyPending() || !engine_) return;
    for (const auto& comp : obj->components()) {
        if (comp->destroyPending()) continue;
        for (const engine::MethodInfo& m : comp->classInfo().methods) {
            // Only a method without arguments qualifies, and the first match in component order is
            // the only one called.
            if (m.name != c.method || m.arg != engine::ArgKind::None) continue;
            auto keep = comp; // the method may remove its own component
            m.call(*keep, engine::MethodArg::none());
            // Leaving at once matters because the method may have changed the component list being
            // iterated.
            return;
        }
    }
    engine_->log().warning("Tween completion: no component of " + obj->path() + " has a method " + c.method);
}

// ---- installation and shorthands ------------------------------------------------

std::shared_ptr<TweenEngine> install(engine::Engine& engine) {
    // Repeated calls return the same instance, so an engine gets a single frame hook for its
    // tweens.
    if (const auto* installed = engine.service<TweenEngine::Hook>()) return installed->tweens;
    auto tweens = std::make_shared<TweenEngine>(engine);
    auto hook = std::make_shared<TweenEngine::Hook>();
    hook->tweens = tweens;
    TweenEngine* raw = tweens.get();
    // The hook runs only while the engine (and so its services) lives.
    tweens->hookId_ = engine.addPhaseHook(engine::FramePhase::Tweens, [raw] {
        // Passing true makes tweens requested earlier in this frame wait for the next one.
        if (raw->engine_) raw->step(raw->engine_->time().deltaTime, true);
    }, "tweens");
    // From here the engine's service holds the tweens; releasing it runs ~Hook(), which detaches
    // them.
    engine.setService(std::move(hook));
    return tweens;
}

TweenEngine* of(const engine::Engine& engine) {
    const auto* installed = engine.service<TweenEngine::Hook>();
    // The pointer does not own anything, and is null when nothing was installed.
    return installed ? installed->tweens.get() : nullptr;
}

TweenEngine* current() {
    const engine::Engine* e = engine::Engine::current();
    return e ? of(*e) : nullptr;
}

namespace {
// The tweens of the object's engine (the current engine for an object not
// live yet), installed on first use.
TweenEngine* ensure(const GameObject& obj) {
    engine::Engine* e = obj.engine() ? obj.engine() : engine::Engine::current();
    if (!e) return nullptr;
    // Looks for an existing instance first, so only the first request on an engine installs one.
    if (TweenEngine* t = of(*e)) return t;
    return install(*e).get();
}
// Does not install, since pausing, stopping or counting has nothing to act on without a
// TweenEngine.
TweenEngine* existing(const GameObject& obj) {
    const engine::Engine* e = obj.engine() ? obj.engine() : engine::Engine::current();
    return e ? of(*e) : nullptr;
}
} // namespace

TweenHandle moveTo(GameObject& obj, float x, float y, const TweenParams& p) {
    TweenEngine* t = ensure(obj);
    // Without an engine to attach to, the request is dropped and an empty handle returned, as in
    // the other starters below.
    return t ? t->moveTo(obj, x, y, p) : TweenHandle{};
}
TweenHandle scaleTo(GameObject& obj, const Vec3& scale, const TweenParams& p) {
    TweenEngine* t = ensure(obj);
    return t ? t->scaleTo(obj, scale, p) : TweenHandle{};
}
TweenHandle rotateTo(GameObject& obj, float zDegrees, const TweenParams& p) {
    TweenEngine* t = ensure(obj);
    return t ? t->rotateTo(obj, zDegrees, p) : TweenHandle{};
}
TweenHandle rotateBy(GameObject& obj, const Vec3& turns, const TweenParams& p) {
    TweenEngine* t = ensure(obj);
    return t ? t->rotateBy(obj, turns, p) : TweenHandle{};
}
TweenHandle shakePosition(GameObject& obj, const Vec3& amount, const TweenParams& p) {
    TweenEngine* t = ensure(obj);
    return t ? t->shakePosition(obj, amount, p) : TweenHandle{};
}
TweenHandle punchPosition(GameObject& obj, const Vec3& amount, const TweenParams& p) {
    TweenEngine* t = ensure(obj);
    return t ? t->punchPosition(obj, amount, p) : TweenHandle{};
}
TweenHandle colorTo(GameObject& obj, ColorGetter get, ColorSetter set, const Color& target, const TweenParams& p) {
    TweenEngine* t = ensure(obj);
    return t ? t->colorTo(obj, std::move(get), std::move(set), target, p) : TweenHandle{};
}
TweenHandle alphaTo(GameObject& obj, ColorGetter get, ColorSetter set, float alpha, const TweenParams& p) {
    TweenEngine* t = ensure(obj);
    return t ? t->alphaTo(obj, std::move(get), std::move(set), alpha, p) : TweenHandle{};
}
TweenHandle timer(GameObject& obj, float seconds, std::string completionMethod,
                  engine::Ref<GameObject> completionTarget) {
    TweenEngine* t = ensure(obj);
    return t ? t->timer(obj, seconds, std::move(completionMethod), std::move(completionTarget)) : TweenHandle{};
}
bool isRunning(TweenHandle h) {
    // Handles are looked up in the current engine, so one issued by another engine's tweens must
    // not be passed here.
    TweenEngine* t = current();
    return t && t->isRunning(h);
}
void stop(TweenHandle h) {
    if (TweenEngine* t = current()) t->stop(h);
}
void stopAll() {
    if (TweenEngine* t = current()) t->stopAll();
}
void pause(GameObject& obj, bool includeChildren) {
    if (TweenEngine* t = existing(obj)) t->pause(obj, includeChildren);
}
void resume(GameObject& obj, bool includeChildren) {
    if (TweenEngine* t = existing(obj)) t->resume(obj, includeChildren);
}
void stop(GameObject& obj, bool includeChildren) {
    // Goes by the object's own engine where it has one, unlike the handle version, which uses the
    // current engine.
    if (TweenEngine* t = existing(obj)) t->stop(obj, includeChildren);
}
std::size_t count(const GameObject& obj) {
    TweenEngine* t = existing(obj);
    return t ? t->count(obj) : 0;
}

void registerTypes() {}

} // namespace tween
