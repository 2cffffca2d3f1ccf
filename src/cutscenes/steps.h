#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// The small actions the story cut-scenes' steps are made of: show or hide a
// referenced object, switch its animation, enable its animator, start it on
// its path. An action whose object (or component) is missing writes one
// warning line naming the cut-scene and the field, and the step goes on with
// its other actions, so a half-built scene still reaches its hand-off.
namespace cutscene {

// A referenced object (null when the field is not set) together with the
// name of the field that holds it.
struct Cast {
    engine::GameObject* object;
    const char* field;
};

inline engine::GameObject* objectOf(const engine::Ref<engine::GameObject>& r) { return r.get(); }
inline engine::GameObject* objectOf(const engine::Ref<engine::Image>& r) {
    engine::Image* i = r.get();
    return i ? &i->gameObject() : nullptr;
}

// CUTSCENE_CAST(policeman1) -> the field's object and the field's name.
#define CUTSCENE_CAST(field) ::cutscene::Cast{::cutscene::objectOf(field), #field}

void activate(const engine::Component& script, Cast who);
void deactivate(const engine::Component& script, Cast who);
// Switches the object's Animator to `state`.
void playState(const engine::Component& script, Cast who, const char* state);
// Enables the object's Animator (left disabled in the scene).
void enableAnimator(const engine::Component& script, Cast who);
// Starts the object's WaypointFollower along its configured path.
void startPath(const engine::Component& script, Cast who);

// Shows the black screen (alpha 1, active, `fade` started on the script);
// warns and returns false when the image is not set.
bool showBlack(engine::Component& script, const engine::Ref<engine::Image>& image, const char* field,
               engine::Routine fade);
#define CUTSCENE_SHOW_BLACK(script, image) \
    ::cutscene::showBlack(script, image, #image, (script).FadeOutAction(image))

// The skip button's work: hands the screen to the mission controller, then
// destroys the script's own object, which drops every step still pending
// and every fade still running.
void skip(engine::Component& script);

} // namespace cutscene
