/*
 * Opening the screen schedules one delayed step, which replays a stored agreement if there is one
 * and then drops the panel to its resting height. The agree button and the stored agreement go
 * through the same handler, which saves the answer and asks the NavigationManager for the next
 * scene. The privacy link only opens a configured page and leaves the saved answer alone.
 */
#include "screens/gdpr_consent.h"

#include "core/game_manager.h"
#include "core/prefs.h"
#include "core/saved_keys.h"
#include "core/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/tween/tween.h"
#include "screens/navigation_manager.h"
#include "screens/screen_support.h"
#include "services/universal_analytics.h"

namespace {
constexpr double kContentsDelay = 0.1;
constexpr float kDropSeconds = 1.0f;
constexpr int kJoystickCode = 2; // "ControlSelection" of this flow: the joystick, the default
} // namespace

// Start passes "SetViewContents" to invoke as a string, so that name and the one registered here
// have to change together.
CONVOY_REFLECT(GDPRConsent) {
    r.field("publisher", &GDPRConsent::publisher)
        .field("nextScene", &GDPRConsent::nextScene)
        .field("popup", &GDPRConsent::popup)
        .field("popupEndPoint", &GDPRConsent::popupEndPoint)
        .method("OnIAgreeButtonClicked", &GDPRConsent::OnIAgreeButtonClicked)
        .method("OnPrivacyPolicyButtonClicked", &GDPRConsent::OnPrivacyPolicyButtonClicked)
        .method("SetViewContents", &GDPRConsent::SetViewContents);
}

void GDPRConsent::Start() {
    UniversalAnalytics::LogScreenView(engine(), "Main Menu");
    invoke("SetViewContents", kContentsDelay);
}

void GDPRConsent::SetViewContents() {
    // There is no return here: after the handler has asked for the next scene, the panel drop
    // below is still started.
    if (prefs::getInt(TAG_GRPD, 0) == 1) OnIAgreeButtonClicked();
    engine::GameObject* panel = popup.get();
    if (!panel) return;
    // The fallback is the panel's own height, so a missing end point makes the tween below end
    // where it began.
    float y = panel->transform().position().y;
    if (engine::GameObject* end = popupEndPoint.get()) y = end->transform().position().y;
    else engine().log().warning("GDPRConsent: no popupEndPoint; the panel stays where it is");
    tween::TweenParams p;
    p.duration = kDropSeconds;
    p.ease = tween::Ease::EaseInOutBounce;
    tween::moveTo(*panel, panel->transform().position().x, y, p);
}

void GDPRConsent::OnIAgreeButtonClicked() {
    game_state::logDebug(engine(), "IAgree Clicked");
    prefs::setInt(TAG_GRPD, 1);
    // The joystick is this flow's default: it never replaces a choice the
    // player has made (the automatic agreement runs on every start).
    if (!keys::isSaved(keys::kControlSelection)) prefs::setInt(keys::kControlSelection, kJoystickCode);
    prefs::save();
    if (NavigationManager* nav = NavigationManager::instance(engine())) nav->ReplaceScene(nextScene);
    else engine().log().warning("GDPRConsent: no NavigationManager in any loaded scene; the next screen is not shown");
}

void GDPRConsent::OnPrivacyPolicyButtonClicked() {
    game_state::logDebug(engine(), "PrivacyPolicy Clicked");
    if (publisher == Publisher::KESTRELPLAY) settings::openConfiguredPage(engine(), settings::kPrivacyPolicyUrl);
}
