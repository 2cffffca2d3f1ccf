/*
 * Hands over straight from Start, with no step or delay between.
 */
#include "cutscenes/instant_hand_off.h"

#include "cutscenes/sequencing.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(InstantHandOff) {}

void InstantHandOff::Start() { cutscene::handOff(engine()); }
