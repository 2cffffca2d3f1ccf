/*
 * Passes a component's requests, such as delayed calls, routines and calls by name, on to the
 * engine that runs it, with the component itself as the target. The engine is looked up afresh for
 * each request, so the same component can be served by its object's engine while live and by the
 * current one otherwise.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

namespace engine {

Component::~Component() = default;

const std::string& Component::className() const { return classInfo().name; }

Transform& Component::transform() const { return object_->transform(); }

Engine* Component::findEngine() const {
    if (object_ && object_->engine_) return object_->engine_;
    return Engine::current();
}

// Needs an engine to exist; callers that cannot be sure of one use findEngine() and test for null.
Engine& Component::engine() const { return *findEngine(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy() && !destroyPending_;
}

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Outside a live, active and awake state only the flag changes, and no callback is due.
    if (!object_ || !object_->live_ || !object_->activeInHierarchy() || !awoken_ || destroyPending_) return;
    Engine& eng = engine();
    if (e) eng.onComponentActivated(*this);
    else if (enabledCalled_) eng.onComponentDeactivated(*this);
}

void Component::invoke(const std::string& method, double delay) {
    // A negative repeat marks a single call, since the delayed phase takes zero and above as
    // repeating.
    engine().scheduleInvoke(*this, method, delay, -1.0);
}
void Component::invokeRepeating(const std::string& method, double delay, double repeat) {
    // Raised to 0, a negative interval still repeats; left at -1 it would run once.
    engine().scheduleInvoke(*this, method, delay, repeat < 0 ? 0 : repeat);
}
void Component::cancelInvoke() { engine().cancelInvokes(*this, nullptr); }
void Component::cancelInvoke(const std::string& method) { engine().cancelInvokes(*this, &method); }
bool Component::isInvoking(const std::string& method) const { return engine().isInvoking(*this, method); }

RoutineHandle Component::startRoutine(const std::string& name) {
    const RoutineInfo* info = classInfo().routine(name);
    if (!info) {
        engine().log().error("Cannot start routine " + className() + "." + name + ": no such routine");
        return {};
    }
    return engine().startRoutine(*this, info->start(*this), name);
}
RoutineHandle Component::startRoutine(Routine routine, std::string name) {
    return engine().startRoutine(*this, std::move(routine), std::move(name));
}
void Component::stopRoutine(const std::string& name) { engine().stopRoutines(*this, &name); }
void Component::stopRoutine(RoutineHandle h) { engine().stopRoutine(h); }
void Component::stopAllRoutines() { engine().stopRoutines(*this, nullptr); }

bool Component::callMethod(std::string_view name) { return engine().callMethod(*this, name); }

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrowing recovers the exception's type. Nothing leaves this function, so an error ends
        // one routine and does not unwind into the frame loop.
        throw;
    } catch (const std::exception& e) {
        log().error(std::string("A routine stopped on an error: ") + e.what());
    } catch (...) {
        log().error("A routine stopped on an unknown error");
    }
}

} // namespace engine
