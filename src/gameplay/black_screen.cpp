/*
 * Fades an image out step by step in a routine, and restarts such a fade from full alpha on the
 * component that owns it.
 */
#include "gameplay/black_screen.h"

#include "platform/engine/object.h"

namespace black_screen {

engine::Routine fadeOut(engine::Ref<engine::Image> img, float step, double wait, std::function<void()> onEnd) {
    for (;;) {
        // Resolved anew after each wait, so an image destroyed meanwhile ends the fade without
        // onEnd.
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

void show(engine::Component& owner, engine::Image* img, engine::Routine fade) {
    if (!img) return;
    img->color.a = 1.0f;
    img->gameObject().setActive(true);
    owner.startRoutine(std::move(fade), "FadeOutAction");
}

} // namespace black_screen
