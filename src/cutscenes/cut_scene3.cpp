/*
 * Plays a single chain of timed steps from kTable, with the skip button on a side branch that
 * leads nowhere further. Actions name their targets by string, and member() finds those names in
 * kMembers.
 */
#include "cutscenes/cut_scene3.h"

#include "cutscenes/sequencing.h"

namespace {

using namespace cutscene;

const Members<CutScene3> kMembers = {
    {"enemyCar", &CutScene3::enemyCar},
    {"policeCar", &CutScene3::policeCar},
    {"Camera0", &CutScene3::Camera0},
    {"camera1", &CutScene3::camera1},
    {"camera2", &CutScene3::camera2},
    {"policeman1", &CutScene3::policeman1},
    {"policeman2", &CutScene3::policeman2},
    {"prisoner", &CutScene3::prisoner},
};

// The cars move at 0.5 s, the camera changes at 2.5 and screenActive runs at 9.5. That step has no
// next() of its own, so without the step named in black() the hand-off would never be reached.
const Table kTable = {
    {"Start", {next("skipButtonActive", kSkipButtonDelay), next("carStartMovement", 0.5)}},
    {"skipButtonActive", {show("skipButton")}},
    {"carStartMovement", {walk("policeCar"), walk("enemyCar"), next("cameraChanges", 2.0)}},
    {"cameraChanges", {hide("Camera0"), show("camera1"), next("screenActive", 7.0)}},
    // The end of the fade carries the story on.
    {"screenActive",
     {black("pointingGun", 1.0), show("policeman1"), show("policeman2"), show("prisoner"), play("prisoner", "Bend"),
      hide("camera1"), show("camera2")}},
    {"pointingGun", {handBack()}},
};

} // namespace

CONVOY_REFLECT(CutScene3) { registerStory(r, kMembers, kTable); }

const cutscene::Table& CutScene3::table() const { return kTable; }

engine::GameObject* CutScene3::member(std::string_view field) const { return memberOf(kMembers, field); }
