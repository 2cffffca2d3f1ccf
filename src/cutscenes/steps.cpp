/*
 * Carries out the small actions of the cut-scenes on an object that arrives with its field name.
 * An action first resolves the object, then the component if it needs one, and does nothing but
 * warn when either is absent. No failure is thrown or passed up except by showBlack, whose result
 * tells the caller whether a fade was started.
 */
#include "cutscenes/steps.h"

#include <string>

#include "cutscenes/sequencing.h"
#include "platform/engine/animation.h"
#include "platform/engine/engine.h"
#include "platform/paths/waypoint_follower.h"

namespace cutscene {

namespace {

// Builds a line such as "PoliceCar on <path>: policeman1 has no Animator", with "?" as the path
// when the script has no object.
void missing(const engine::Component& script, const char* field, const char* what) {
    const std::string where = script.hasObject() ? script.gameObject().path() : std::string("?");
    script.engine().log().warning(script.className() + " on " + where + ": " + field + " " + what +
                                  "; the step goes on without it");
}

engine::GameObject* object(const engine::Component& script, Cast who) {
    engine::GameObject* o = who.object;
    if (!o) missing(script, who.field, "is not set");
    return o;
}

// Gives one warning at most: object() has already reported an unset field, so the null return adds
// nothing, and `what` is used only when the object lacks the component.
template <class T>
T* part(const engine::Component& script, Cast who, const char* what) {
    engine::GameObject* o = object(script, who);
    if (!o) return nullptr;
    T* c = o->getComponent<T>();
    if (!c) missing(script, who.field, what);
    return c;
}

} // namespace

void activate(const engine::Component& script, Cast who) {
    if (engine::GameObject* o = object(script, who)) o->setActive(true);
}

void deactivate(const engine::Component& script, Cast who) {
    if (engine::GameObject* o = object(script, who)) o->setActive(false);
}

void playState(const engine::Component& script, Cast who, const char* state) {
    if (auto* a = part<engine::Animator>(script, who, "has no Animator")) a->play(state);
}

void enableAnimator(const engine::Component& script, Cast who) {
    if (auto* a = part<engine::Animator>(script, who, "has no Animator")) a->setEnabled(true);
}

void startPath(const engine::Component& script, Cast who) {
    if (auto* f = part<paths::WaypointFollower>(script, who, "has no WaypointFollower")) f->startMoving();
}

bool showBlack(engine::Component& script, const engine::Ref<engine::Image>& image, const char* field,
               engine::Routine fade) {
    engine::Image* img = image.get();
    // The caller has already built `fade`; without an image it is dropped and never started.
    if (!img) {
        missing(script, field, "is not set");
        return false;
    }
    showBlackScreen(script, img, std::move(fade));
    return true;
}

void skip(engine::Component& script) {
    // The hand-off comes first, while the script and its object still exist; nothing uses the
    // script after the destroy.
    handOff(script.engine());
    if (script.hasObject()) script.engine().destroy(&script.gameObject());
}

} // namespace cutscene
