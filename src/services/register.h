#pragma once

namespace services {

// Registers the service components (advertising, ...) in the reflection
// table. Safe to call more than once.
void registerTypes();

} // namespace services
