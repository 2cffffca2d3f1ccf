#include "cutscenes/sequencing.h"

#include "gameplay/play_ui.h"
#include "platform/engine/engine.h"

namespace cutscene {

engine::Routine fadeOut(engine::Ref<engine::Image> img, float step, double wait, std::function<void()> onEnd) {
    for (;;) {
        engine::Image* i = img.get();
        if (!i) co_return;
        if (i->color.a > 0) {
            i->color.a -= step;
            co_await engine::waitSeconds(wait);
            continue;
        }
        if (i->color.a < 0) {
            i->gameObject().setActive(false);
            if (onEnd) onEnd();
        }
        co_return;
    }
}

void showBlackScreen(engine::Component& owner, engine::Image* img, engine::Routine fade) {
    if (!img) return;
    img->color.a = 1.0f;
    img->gameObject().setActive(true);
    owner.startRoutine(std::move(fade), "FadeOutAction");
}

void handOff() {
    if (PlayUI* ui = PlayUI::instance()) ui->SceneStarted();
    else engine::log().warning("Cut-scene ended without a mission controller to hand over to");
}

} // namespace cutscene
