/*
 * At Start, empties the current engine's save store through prefs.
 */
#include "core/reset_pref_script.h"

#include "core/prefs.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(ResetPrefScript) {}

void ResetPrefScript::Start() { prefs::deleteAll(); }
