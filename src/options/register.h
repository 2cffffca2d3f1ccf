#pragma once

namespace options {

// Registers the settings panel in the reflection table. Safe to call more than once.
void registerTypes();

} // namespace options
