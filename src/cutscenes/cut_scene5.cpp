/*
 * Plays one chain of timed steps from kTable, each scheduling its successor, while the skip button
 * appears on its own branch. Targets are named by string and found through kMembers.
 */
#include "cutscenes/cut_scene5.h"

#include "cutscenes/sequencing.h"

namespace {

using namespace cutscene;

const Members<CutScene5> kMembers = {
    {"policeman1", &CutScene5::policeman1},
    {"prisoner", &CutScene5::prisoner},
    {"camera1", &CutScene5::camera1},
    {"camera2", &CutScene5::camera2},
    {"camera3", &CutScene5::camera3},
    {"policeCar", &CutScene5::policeCar},
    {"stick", &CutScene5::stick},
};

// The car moves at 3.0 s, the officer appears at 14.0, walks at 16.0 and stops at 20.0, and the
// hand-off comes at 21.5. Both fades stand beside a next(), so their length does not add to these
// times.
const Table kTable = {
    {"Start", {next("skipButtonActive", kSkipButtonDelay), next("carMoving", 3.0)}},
    {"skipButtonActive", {show("skipButton")}},
    {"carMoving",
     {black(), hide("camera1"), show("camera2"), show("policeCar"), walk("policeCar"), next("screenActive", 11.0)}},
    {"screenActive", {black(), show("policeman1"), hide("camera2"), show("camera3"), next("policemanMovement", 2.0)}},
    {"policemanMovement", {play("policeman1", "Walking"), walk("policeman1"), next("policeManStop", 4.0)}},
    {"policeManStop",
     {hide("stick"), play("policeman1", "idleGun"), play("prisoner", "Bend"), next("goToGameplayScene", 1.5)}},
    {"goToGameplayScene", {handBack()}},
};

} // namespace

CONVOY_REFLECT(CutScene5) { registerStory(r, kMembers, kTable); }

const cutscene::Table& CutScene5::table() const { return kTable; }

engine::GameObject* CutScene5::member(std::string_view field) const { return memberOf(kMembers, field); }
