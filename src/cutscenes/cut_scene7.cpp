/*
 * Plays one chain of timed steps from kTable, with the skip button on a side branch. Cars are
 * exchanged rather than altered: a step hides one object and shows another next to a black()
 * action. Every target is a string that member() looks up in kMembers.
 */
#include "cutscenes/cut_scene7.h"

#include "cutscenes/sequencing.h"

namespace {

using namespace cutscene;

const Members<CutScene7> kMembers = {
    {"enemyCar", &CutScene7::enemyCar},
    {"policeCar", &CutScene7::policeCar},
    {"accidentalEnemyCar", &CutScene7::accidentalEnemyCar},
    {"originalPoliceCar", &CutScene7::originalPoliceCar},
    {"Camera0", &CutScene7::Camera0},
    {"camera1", &CutScene7::camera1},
    {"camera2", &CutScene7::camera2},
    {"policeCamera", &CutScene7::policeCamera},
    {"camera4", &CutScene7::camera4},
    {"policeman1", &CutScene7::policeman1},
    {"policeman2", &CutScene7::policeman2},
    {"prisoner1", &CutScene7::prisoner1},
    {"prisoner2", &CutScene7::prisoner2},
};

// The chase starts at 0.5 s and the camera changes at 2.5. The enemy car is exchanged at 7.5,
// originalPoliceCar drives from 10.5 and is hidden at 18.5, the prisoners bend at 19.5 and the
// hand-off comes at 20.5. The chain runs on next() alone, so a step that loses its next() stops
// the story before the hand-off.
const Table kTable = {
    {"Start", {next("skipButtonActive", kSkipButtonDelay), next("carStartMovement", 0.5)}},
    {"skipButtonActive", {show("skipButton")}},
    {"carStartMovement", {walk("policeCar"), walk("enemyCar"), next("cameraChanges", 2.0)}},
    {"cameraChanges", {hide("Camera0"), show("camera1"), next("screenActive", 5.0)}},
    {"screenActive",
     {black(), show("accidentalEnemyCar"), hide("enemyCar"), show("prisoner1"), show("prisoner2"), hide("camera1"),
      show("camera2"), next("policeCarComing", 3.0)}},
    {"policeCarComing",
     {black(), hide("camera2"), show("policeCamera"), show("originalPoliceCar"), walk("originalPoliceCar"),
      next("policeCameraActive", 8.0)}},
    // policeCamera stays on; camera4 draws over it.
    {"policeCameraActive",
     {black(), show("policeman1"), show("policeman2"), hide("originalPoliceCar"), show("camera4"),
      next("prisonerBend", 1.0)}},
    {"prisonerBend", {play("prisoner1", "Bend"), play("prisoner2", "Bend"), next("GotoScene", 1.0)}},
    {"GotoScene", {handBack()}},
};

} // namespace

CONVOY_REFLECT(CutScene7) { registerStory(r, kMembers, kTable); }

const cutscene::Table& CutScene7::table() const { return kTable; }

engine::GameObject* CutScene7::member(std::string_view field) const { return memberOf(kMembers, field); }
