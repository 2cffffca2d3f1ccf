/*
 * Plays the scene from kTable, whose first step starts separate branches that never wait for each
 * other. Only the delays keep them in order, so changing one means checking the others. Action
 * targets are strings that member() resolves through kMembers.
 */
#include "cutscenes/cut_scene4.h"

#include "cutscenes/sequencing.h"

namespace {

using namespace cutscene;

const Members<CutScene4> kMembers = {
    {"policeman1", &CutScene4::policeman1},
    {"policeman2", &CutScene4::policeman2},
    {"prisoner", &CutScene4::prisoner},
    {"policeman1gun", &CutScene4::policeman1gun},
    {"policeman2gun", &CutScene4::policeman2gun},
    {"policeman3", &CutScene4::policeman3},
    {"policeman4", &CutScene4::policeman4},
    {"prisoner2", &CutScene4::prisoner2},
    {"camera1", &CutScene4::camera1},
    {"camera2", &CutScene4::camera2},
    {"camera3", &CutScene4::camera3},
    {"camera4", &CutScene4::camera4},
    {"policeCar", &CutScene4::policeCar},
};

// From the start, the run begins at 1.0 s, the prisoner stops at 10.0 and the officers at 11.0,
// screenActive runs at 12.0, the police car comes at 15.0 and the hand-off at 22.0. cameraChanges,
// at 2.5, must come before screenActive, which hides the camera2 it showed. black() names no step
// here, so next() carries the chain on.
const Table kTable = {
    // The camera branch and the characters' branch run side by side.
    {"Start", {next("skipButtonActive", kSkipButtonDelay), next("playersStartRunning", 1.0), next("cameraChanges", 2.5)}},
    {"skipButtonActive", {show("skipButton")}},
    {"playersStartRunning",
     {hide("policeman1gun"), hide("policeman2gun"), play("policeman1", "Running"), play("policeman2", "Running"),
      play("prisoner", "Running"), walk("policeman1"), walk("policeman2"), walk("prisoner"),
      next("prisoneStopRunning", 9.0), next("playerStopWalking", 10.0)}},
    {"cameraChanges", {hide("camera1"), show("camera2")}},
    {"prisoneStopRunning", {play("prisoner", "Idle1")}},
    {"playerStopWalking",
     {play("policeman1", "idleGun"), play("policeman2", "idleGun"), show("policeman1gun"), show("policeman2gun"),
      next("screenActive", 1.0)}},
    {"screenActive",
     {black(), hide("policeman1"), hide("policeman2"), hide("prisoner"), show("policeman3"), show("policeman4"),
      show("prisoner2"), play("prisoner2", "Bend"), hide("camera2"), show("camera3"), next("policeCarCome", 3.0)}},
    {"policeCarCome",
     {hide("camera3"), show("camera4"), show("policeCar"), walk("policeCar"), next("goToGameplayScene", 7.0)}},
    {"goToGameplayScene", {handBack()}},
};

} // namespace

// Registration gets the same two tables that the overrides below use, so a new field needs its
// entry in kMembers to be known to both.
CONVOY_REFLECT(CutScene4) { registerStory(r, kMembers, kTable); }

const cutscene::Table& CutScene4::table() const { return kTable; }

engine::GameObject* CutScene4::member(std::string_view field) const { return memberOf(kMembers, field); }
