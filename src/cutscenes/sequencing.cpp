/*
 * Passes the fade and the black screen on to the black_screen helpers, and hands over through
 * PlayUI.
 */
#include "cutscenes/sequencing.h"

#include "gameplay/black_screen.h"
#include "gameplay/play_ui.h"
#include "platform/engine/engine.h"

namespace cutscene {

engine::Routine fadeOut(engine::Ref<engine::Image> img, float step, double wait, std::function<void()> onEnd) {
    return black_screen::fadeOut(std::move(img), step, wait, std::move(onEnd));
}

void showBlackScreen(engine::Component& owner, engine::Image* img, engine::Routine fade) {
    black_screen::show(owner, img, std::move(fade));
}

void handOff(engine::Engine& engine) {
    // Without a PlayUI this only warns and returns, so a caller such as skip still goes on to
    // destroy its object.
    if (PlayUI* ui = PlayUI::instance(engine)) ui->SceneStarted();
    else engine.log().warning("Cut-scene ended without a mission controller to hand over to");
}

} // namespace cutscene
