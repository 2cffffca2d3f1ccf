/*
 * Tells this story as two tables: one ties field names to the component's references, the other
 * lists the actions of the steps. The shared story code runs a step by name, and the delayed rows
 * lead from one step to the next until the screen is handed back. An action finds its object by
 * the text of the field name, so the two tables must spell it alike.
 */
#include "cutscenes/cut_scene8.h"

#include "cutscenes/sequencing.h"

namespace {

using namespace cutscene;

const Members<CutScene8> kMembers = {
    {"policeCar", &CutScene8::policeCar},
    {"camera1", &CutScene8::camera1},
    {"camera2", &CutScene8::camera2},
    {"camera3", &CutScene8::camera3},
    {"fighter1", &CutScene8::fighter1},
    {"fighter2", &CutScene8::fighter2},
    {"fighter3", &CutScene8::fighter3},
    {"policeman1", &CutScene8::policeman1},
    {"policeman2", &CutScene8::policeman2},
};

// With these delays the steps begin at 0, 3, 9, 12 and 15 s, the last being the hand-off.
const Table kTable = {
    {"Start", {next("skipButtonActive", kSkipButtonDelay), next("policeCarComes", 3.0)}},
    {"skipButtonActive", {show("skipButton")}},
    {"policeCarComes",
     {black(), show("policeCar"), hide("camera1"), show("camera2"), walk("policeCar"), next("blackScreenActive", 6.0)}},
    {"blackScreenActive",
     {black(), hide("camera2"), show("camera1"), show("policeman1"), show("policeman2"), hide("fighter1"),
      show("fighter3"), play("fighter2", "Idle1"), play("fighter3", "Idle1"), next("camera3Active", 3.0)}},
    {"camera3Active",
     {black(), hide("camera1"), show("camera3"), play("fighter2", "Bend"), play("fighter3", "Bend"),
      next("goToGameplayScene", 3.0)}},
    {"goToGameplayScene", {handBack()}},
};

} // namespace

CONVOY_REFLECT(CutScene8) { registerStory(r, kMembers, kTable); }

const cutscene::Table& CutScene8::table() const { return kTable; }

engine::GameObject* CutScene8::member(std::string_view field) const { return memberOf(kMembers, field); }
