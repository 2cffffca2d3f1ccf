/*
 * Adds a small turn, scaled by frame time, to the object's rotation on every update.
 */
#include "gameplay/rotate.h"

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(rotate) {}

void rotate::Update() {
    const float degrees = kDegreesPerSecond * static_cast<float>(engine().time().deltaTime);
    engine::Transform& t = transform();
    // The new turn multiplies from the left, which keeps the axis vertical even for a tilted
    // object.
    t.setRotation(engine::Quat::angleAxis(degrees, {0, 1, 0}) * t.rotation());
}
