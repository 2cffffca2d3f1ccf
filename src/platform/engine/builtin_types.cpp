/*
 * Hands the engine's stock component classes to the reflection template in one call, as a single
 * list of types.
 */
#include "platform/engine/builtin_types.h"

#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/reflection.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"

namespace engine {

void registerBuiltinTypes() {
    registerClasses<RectTransform, Canvas, Text, Image, Button, MeshRenderer, Camera, Light, Rainfall, AudioSource, Animator>();
}

} // namespace engine
