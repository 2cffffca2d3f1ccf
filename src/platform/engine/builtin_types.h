#pragma once

namespace engine {

// Registers the engine's own component classes (interface, rendering,
// audio, animation) in the reflection table. Safe to call more than once.
void registerBuiltinTypes();

} // namespace engine
