/*
 * Runs the timed bar as a chain that renews itself: Start checks the set-up and arms the first
 * step, the tween timer calls UpdateBar by name a second later, and UpdateBar moves the fill and
 * arms the next step. StartProgressTimerAction decides whether the chain goes on, so returning
 * from it without a timer ends the chain. The fill is stored in the image alone; the tint, the end
 * test and the stars read it back from there.
 */
#include "gameplay/progress_manager.h"

#include <cmath>
#include <string>

#include "core/game_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/tween/tween.h"

CONVOY_REFLECT(ProgressManager) {
    r.field("type", &ProgressManager::type)
        .field("timeSeconds", &ProgressManager::timeSeconds)
        .field("warnLimit", &ProgressManager::warnLimit)
        .field("dangerLimit", &ProgressManager::dangerLimit)
        .field("safeColor", &ProgressManager::safeColor)
        .field("warnColor", &ProgressManager::warnColor)
        .field("dangerColor", &ProgressManager::dangerColor)
        .field("onProgressEnded", &ProgressManager::onProgressEnded)
        .computed("progressBar",
                  [](const ProgressManager& p) {
                      engine::Image* image = p.bar();
                      return image ? engine::Json(image->gameObject().path()) : engine::Json(nullptr);
                  })
        .computed("fillAmount",
                  [](const ProgressManager& p) {
                      engine::Image* image = p.bar();
                      return image ? engine::Json(image->fillAmount()) : engine::Json(nullptr);
                  })
        .computed("stars", [](const ProgressManager& p) { return engine::Json(p.GetStarsStatusByProgress()); })
        .method("UpdateBar", &ProgressManager::UpdateBar);
}

namespace {

constexpr float kStepSeconds = 1.0f;

// No game state (the mission scene holds none) reads as "running".
bool gameEnded(engine::Engine& e) {
    const GameManager* gm = GameManager::instance(e);
    return gm && gm->isGameEnded;
}

bool gamePaused(engine::Engine& e) {
    const GameManager* gm = GameManager::instance(e);
    return gm && gm->isGamePaused;
}

} // namespace

void ProgressManager::Start() {
    engine::Image* image = getComponent<engine::Image>();
    if (!image) {
        engine().log().warning("ProgressManager " + gameObject().path() + ": no Image on this object; the bar stays idle");
        return;
    }
    // Set before timeSeconds is checked, so a bar left idle by a bad time still reports its fill
    // and stars.
    progressBar = engine::Ref<engine::Image>(image);
    image->color = safeColor;
    // NaN would pass the `<= 0` test alone, and an infinite time would give steps of 0 that never
    // reach an end.
    if (!std::isfinite(timeSeconds) || timeSeconds <= 0) {
        engine().log().warning("ProgressManager " + gameObject().path() + ": timeSeconds must be above 0, found " +
                               std::to_string(timeSeconds) + "; the bar stays idle");
        return;
    }
    StartProgressTimerAction();
}

void ProgressManager::StartProgressTimerAction() {
    engine::Image* image = progressBar.get();
    if (!image || gameEnded(engine())) return;
    const float fill = image->fillAmount();
    if (type == ProgressType::FILLOUT && fill == 0.0f) return;
    if (type == ProgressType::FILLIN && fill == 1.0f) return;
    // Both limits compare strictly, and danger overrides warn. With timeSeconds 4 and the default
    // limits a full draining bar goes 0.75, 0.5, 0.25, 0: it turns warnColor at 0.25 and never
    // dangerColor.
    if (fill < warnLimit) image->color = warnColor;
    if (fill < dangerLimit) image->color = dangerColor;
    tween::timer(gameObject(), kStepSeconds, "UpdateBar");
}

void ProgressManager::UpdateBar() {
    engine::Image* image = progressBar.get();
    if (!image) return;
    // A pause skips the step but not the re-arming below, so the chain survives it and moves on at
    // the first step after the pause.
    if (!gamePaused(engine())) {
        const float step = 1.0f / timeSeconds;
        image->setFillAmount(image->fillAmount() + (type == ProgressType::FILLIN ? step : -step));
    }
    // Only a draining bar ends at 0; a filling bar paused at 0 keeps waiting.
    if (type == ProgressType::FILLOUT && image->fillAmount() == 0.0f) {
        progressEnded();
        return;
    }
    StartProgressTimerAction();
}

// With the default limits a fill of 0.5 gives 3 stars, 0.25 gives 2 and 0.2 gives 1. Without an
// image the fill counts as full.
int ProgressManager::GetStarsStatusByProgress() const {
    const engine::Image* image = progressBar.get();
    if (!image) image = getComponent<engine::Image>(); // asked before the first frame
    const float fill = image ? image->fillAmount() : 1.0f;
    int stars = 3;
    if (fill < warnLimit) stars = 2;
    if (fill < dangerLimit) stars = 1;
    return stars;
}

void ProgressManager::progressEnded() {
    const auto handlers = onProgressEnded; // a handler may destroy this bar
    for (const auto& b : handlers) {
        auto target = b.component.weak().lock();
        if (!target || target->destroyPending()) {
            engine().log().warning("ProgressManager: the target of " + b.method + " is gone");
            continue;
        }
        // The argument kind is compared too, so an overloaded name finds the overload that fits
        // the binding. The first match is called; without one the binding is passed over silently.
        for (const auto& m : target->classInfo().methods)
            if (m.name == b.method && m.arg == b.arg.kind) {
                m.call(*target, b.arg);
                break;
            }
    }
}
