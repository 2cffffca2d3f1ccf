#pragma once

namespace engine {
class Engine;
}

// The player's volumes: music, and the other sounds (effects and the
// vehicles' engines), each saved in steps of a tenth and applied to the
// engine's audio mix.
namespace options {

// The saved steps, 0..kVolumeSteps (absent: full; a damaged value is clamped).
int musicSteps(engine::Engine& e);
int soundSteps(engine::Engine& e);
void setMusicSteps(engine::Engine& e, int steps);
void setSoundSteps(engine::Engine& e, int steps);

// Keeps `e`'s audio mix at the saved volumes, checked every frame before the
// game's components run (a restored or reset store is heard at once).
void followSavedVolumes(engine::Engine& e);

} // namespace options
