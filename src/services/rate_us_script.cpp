/*
 * Decides when the rating dialogue appears and stores the player's answer. Awake counts the visit
 * and may start a timed routine, while a per-engine event reaches the enabled copies through a
 * subscription held from OnEnable to OnDisable. Both paths end in showDialogue, which checks the
 * stored answer, so neither can bypass it.
 */
#include "services/rate_us_script.h"

#include "core/prefs.h"
#include "core/saved_keys.h"
#include "core/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(RateUsScript) {
    r.field("rateDialogue", &RateUsScript::rateDialogue)
        .field("isMainMenu", &RateUsScript::isMainMenu)
        .state("count", &RateUsScript::count)
        .method("showDialogue", &RateUsScript::showDialogue)
        .method("HideDialogue", &RateUsScript::HideDialogue)
        .method("RateNow", &RateUsScript::RateNow)
        .method("RateLater", &RateUsScript::RateLater)
        .method("RateNever", &RateUsScript::RateNever);
}

namespace {
struct RatePrompt {
    ads::Event<> show;
};
} // namespace

ads::Event<>& RateUsScript::ShowRateDailogue(engine::Engine& e) { return e.ensureService<RatePrompt>().show; }

void RateUsScript::Awake() {
    HideDialogue();
    if (!isMainMenu) return;
    count = engine::saturatingAdd(prefs::getInt(keys::kRateCount, 0), 1);
    // A stored count of 2 becomes 3 and 3 % 3 is 0, so this visit prompts; 4 and 5 do not.
    if (count % kVisitsPerPrompt == 0) startRoutine(showrateDialogue(kPromptDelaySeconds), "showrateDialogue");
    prefs::setInt(keys::kRateCount, count);
}

void RateUsScript::OnEnable() {
    // Dropping an earlier subscription first keeps one raise from calling the same script twice.
    unsubscribe();
    // The handler holds a Ref rather than a bare this, and does nothing once the Ref yields null.
    const engine::Ref<RateUsScript> self(this);
    subscription_ = ShowRateDailogue(engine()).add([self] {
        if (RateUsScript* s = self.get()) s->showDialogue();
    });
}

void RateUsScript::OnDisable() { unsubscribe(); }

void RateUsScript::OnDestroy() { unsubscribe(); }

void RateUsScript::unsubscribe() {
    if (subscription_ != 0) ShowRateDailogue(engine()).remove(subscription_);
    // Token 0 means not subscribed, so repeated calls, as from OnDisable and then OnDestroy,
    // remove nothing twice.
    subscription_ = 0;
}

engine::Routine RateUsScript::showrateDialogue(float delay) {
    co_await engine::waitSeconds(delay);
    showDialogue();
}

void RateUsScript::showDialogue() {
    // Checked here rather than before the wait, so an answer given during the delay still counts.
    if (prefs::getInt(keys::kRateStatus, 0) != 0) return;
    if (engine::GameObject* dialogue = rateDialogue.get()) dialogue->setActive(true);
    else engine().log().warning("RateUsScript " + gameObject().path() + ": rateDialogue is not set; nothing to show");
}

void RateUsScript::HideDialogue() {
    if (engine::GameObject* dialogue = rateDialogue.get()) dialogue->setActive(false);
}

void RateUsScript::RateNow() {
    prefs::setInt(keys::kRateStatus, 1);
    prefs::save();
    const std::string page = settings::get(engine(), settings::kStorePageUrl);
    if (page.empty())
        engine().log().warning("RateUsScript: no store page is configured under \"" +
                               std::string(settings::kStorePageUrl) + "\"; nothing opened");
    else
        engine().app().openUrl(page); // refuses anything but a plain http(s) address, with a warning
    HideDialogue();
}

void RateUsScript::RateLater() { HideDialogue(); }

void RateUsScript::RateNever() {
    // Same value as RateNow stores: either answer ends the prompts.
    prefs::setInt(keys::kRateStatus, 1);
    prefs::save();
    HideDialogue();
}
