/*
 * Plays the scene from kTable along two branches that start together: one follows the thief and
 * leads on to the hand-off, the other switches the camera and sets the officer running. The
 * officer is started by one branch and stopped by the other, so their delays must be kept in step.
 */
#include "cutscenes/cut_scene6.h"

#include "cutscenes/sequencing.h"

namespace {

using namespace cutscene;

const Members<CutScene6> kMembers = {
    {"Thief", &CutScene6::Thief},
    {"policeman", &CutScene6::policeman},
    {"policemangun", &CutScene6::policemangun},
    {"camera1", &CutScene6::camera1},
    {"camera3", &CutScene6::camera3},
    {"buscamera", &CutScene6::buscamera},
    {"camera4", &CutScene6::camera4},
    {"policeman2", &CutScene6::policeman2},
    {"theif2", &CutScene6::theif2},
    {"bus", &CutScene6::bus},
    {"busDoor", &CutScene6::busDoor},
};

// The thief runs at 1.0 s and the officer at 4.0; they stop at 10.0 and 10.5. The bus moves at
// 11.5, its camera gives way at 17.5, the door opens at 18.5, the pair walk at 19.0 and the
// hand-off comes at 20.0. Moving cameraSwitches past 10.5 would set the officer running after his
// stop step.
const Table kTable = {
    {"Start", {next("skipButtonActive", kSkipButtonDelay), next("playersStartRunning", 1.0), next("cameraSwitches", 4.0)}},
    {"skipButtonActive", {show("skipButton")}},
    {"playersStartRunning",
     {play("Thief", "Running"), walk("Thief"), next("prisoneStopRunning", 9.0), next("playerStopWalking", 9.5)}},
    {"cameraSwitches", {black(), hide("camera1"), show("camera3"), run("policemanRunning")}},
    {"policemanRunning", {hide("policemangun"), play("policeman", "Running"), walk("policeman")}},
    {"prisoneStopRunning", {play("Thief", "Idle1")}},
    {"playerStopWalking", {play("policeman", "idleGun"), show("policemangun"), next("busMoving", 1.0)}},
    {"busMoving",
     {black(), hide("policeman"), hide("Thief"), show("policeman2"), show("theif2"), hide("camera3"), show("bus"),
      show("buscamera"), walk("bus"), next("busDoorOpen", 6.0)}},
    {"busDoorOpen", {hide("buscamera"), show("camera4"), next("DoorOpening", 1.0)}},
    {"DoorOpening", {play("busDoor", "DoorOpen"), next("PrisonerGoToBus", 0.5)}},
    {"PrisonerGoToBus",
     {play("policeman2", "Walking"), walk("policeman2"), play("theif2", "Walking"), walk("theif2"),
      next("GotoScene", 1.0)}},
    {"GotoScene", {play("policeman2", "idleGun"), play("theif2", "Idle1"), handBack()}},
};

} // namespace

CONVOY_REFLECT(CutScene6) { registerStory(r, kMembers, kTable); }

const cutscene::Table& CutScene6::table() const { return kTable; }

engine::GameObject* CutScene6::member(std::string_view field) const { return memberOf(kMembers, field); }
