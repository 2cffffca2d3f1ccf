/*
 * Gives ContactLog an empty reflection body, compiled once outside the shared header.
 */
#include "unit/physics/physics_fixture.h"

namespace physicstest {
CONVOY_REFLECT(ContactLog) {}
} // namespace physicstest
