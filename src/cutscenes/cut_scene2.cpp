/*
 * Plays the scene from a table of named steps, where a step acts on members and may schedule a
 * later step by name and delay. Steps and members are tied together by strings alone: kMembers
 * turns a field name into a field, and registerStory receives both tables. A renamed step or field
 * must therefore change in every string that names it.
 */
#include "cutscenes/cut_scene2.h"

#include "cutscenes/sequencing.h"

namespace {

using namespace cutscene;

const Members<CutScene2> kMembers = {
    {"policeman1", &CutScene2::policeman1},
    {"policeman2", &CutScene2::policeman2},
    {"prisoner", &CutScene2::prisoner},
    {"camera1", &CutScene2::camera1},
    {"camera2", &CutScene2::camera2},
    {"policeman1gun", &CutScene2::policeman1gun},
    {"policeman2gun", &CutScene2::policeman2gun},
    {"busDoor", &CutScene2::busDoor},
};

// Adding up the delays, the walk starts at 1.0 s and stops at 6.5, the door opens at 7.0 and
// screenActive runs at 8.5. From there the total also depends on the length of the fade.
const Table kTable = {
    {"Start", {opaque(), next("skipButtonActive", kSkipButtonDelay), next("playersStartWalking", 1.0)}},
    {"skipButtonActive", {show("skipButton")}},
    {"playersStartWalking",
     {hide("policeman1gun"), hide("policeman2gun"), play("policeman1", "Walking"), play("policeman2", "Walking"),
      play("prisoner", "Walking"), walk("policeman1"), walk("policeman2"), walk("prisoner"),
      next("playerStopWalking", 5.5)}},
    {"playerStopWalking",
     {play("policeman1", "idleGun"), play("prisoner", "Idle1"), play("policeman2", "idleGun"), show("policeman1gun"),
      show("policeman2gun"), next("busDoorOpen", 0.5)}},
    {"busDoorOpen", {play("busDoor", "DoorOpen"), next("screenActive", 1.5)}},
    // The end of the fade carries the story on.
    {"screenActive",
     {black("camera2AnimatorTrue", 0.5), hide("policeman1"), hide("policeman2"), hide("prisoner"), hide("camera1"),
      show("camera2")}},
    {"camera2AnimatorTrue", {animate("camera2"), next("startLevel2", 7.0)}},
    {"startLevel2", {handBack()}},
};

} // namespace

CONVOY_REFLECT(CutScene2) { registerStory(r, kMembers, kTable); }

const cutscene::Table& CutScene2::table() const { return kTable; }

engine::GameObject* CutScene2::member(std::string_view field) const { return memberOf(kMembers, field); }
