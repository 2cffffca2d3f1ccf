#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "cutscenes/steps.h"
#include "platform/engine/component.h"
#include "platform/engine/reflection.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

// A mission story told as a table. Each row belongs to a step, a method
// called by name: the row's action acts on one member of the cast (a field of
// the story component, set in the scene) and may schedule the next step
// after a number of seconds of game time. The step "Start" runs on the
// story's first frame; every other step name is registered as a method of
// the story's class, so scenes, scripts and delayed calls reach it by name.
// A member that is missing writes one warning and the step goes on.
namespace cutscene {

enum class Act {
    Show,    // activates `field`
    Hide,    // deactivates `field`
    Play,    // `field`'s Animator plays the state `arg`
    Animate, // enables `field`'s Animator (left disabled in the scene)
    Walk,    // starts `field` along its configured path
    Opaque,  // sets the black screen's alpha to 1 without showing it
    Black,   // shows the black screen and fades it out; when the fade ends (or
             // at once, without a black screen) step `arg`, if any, follows
             // after `seconds`
    Next,    // step `arg` follows after `seconds`
    Run,     // runs step `arg` now, inside this step
    HandOff, // hands the screen back to the mission controller
};

struct Row {
    const char* step;
    Act act;
    const char* field = nullptr;
    const char* arg = nullptr;
    double seconds = 0;
};

// Shorthands that read like the story: {"busMoving", show("bus")}.
struct Action {
    Act act;
    const char* field = nullptr;
    const char* arg = nullptr;
    double seconds = 0;
};
inline Action show(const char* field) { return {Act::Show, field}; }
inline Action hide(const char* field) { return {Act::Hide, field}; }
inline Action play(const char* field, const char* state) { return {Act::Play, field, state}; }
inline Action animate(const char* field) { return {Act::Animate, field}; }
inline Action walk(const char* field) { return {Act::Walk, field}; }
inline Action opaque() { return {Act::Opaque, "blackScreen"}; }
inline Action black(const char* then = nullptr, double seconds = 0) { return {Act::Black, "blackScreen", then, seconds}; }
inline Action next(const char* step, double seconds) { return {Act::Next, nullptr, step, seconds}; }
inline Action run(const char* step) { return {Act::Run, nullptr, step}; }
inline Action handBack() { return {Act::HandOff}; }

// A story's table, written step by step.
class Table {
public:
    Table(std::initializer_list<std::pair<const char*, std::initializer_list<Action>>> steps);
    const std::vector<Row>& rows() const { return rows_; }
    // Every step name but "Start", in the order of first appearance.
    std::vector<const char*> stepNames() const;

private:
    std::vector<Row> rows_;
};

// The cast of a story class: field names and the members that hold them.
template <class T>
using Members = std::vector<std::pair<const char*, engine::Ref<engine::GameObject> T::*>>;

class Story : public engine::Component {
    CONVOY_COMPONENT(Story)
public:
    engine::Ref<engine::Image> blackScreen;
    engine::Ref<engine::GameObject> skipButton;

    void Start() override { runStep("Start"); }
    // Runs every row of `step`, in table order.
    void runStep(std::string_view step);
    // The skip button: hands the screen back and ends the story.
    void OnClickSkipButton();

protected:
    virtual const Table& table() const = 0;
    // The cast member held by `field` (null when unset or not a field).
    virtual engine::GameObject* member(std::string_view field) const = 0;

    // Finds `field` among a class's members.
    template <class T>
    engine::GameObject* memberOf(const Members<T>& members, std::string_view field) const {
        for (const auto& [name, m] : members)
            if (field == name) return (static_cast<const T&>(*this).*m).get();
        return nullptr;
    }

private:
    Cast who(const char* field) const;
};

// Registers a story class: the shared fields and skip button, its cast as
// configured fields and every step of its table as a method.
template <class T>
void registerStory(engine::ClassBuilder<T>& r, const Members<T>& members, const Table& table) {
    r.template inherit<Story>();
    for (const auto& [name, member] : members) r.field(name, member);
    for (const char* step : table.stepNames())
        r.callable(step, [step](T& story) { story.runStep(step); });
}

} // namespace cutscene
