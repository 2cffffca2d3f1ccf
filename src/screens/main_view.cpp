/*
 * Plays the main menu's opening sequence and answers its buttons. Awake starts the Loading routine
 * and, alongside it, a delayed lookup of the backdrop objects; Loading then hands over to
 * EngineRunning, which drives the truck's sound and animation through the references that lookup
 * filled in. The lookup's 0.2 s must stay shorter than the 3 s of loading, or the engine sounds
 * find no source. Update polls the GameManager for an earned reward and opens the quit pop-up on
 * the back key once loading is complete.
 */
#include "screens/main_view.h"

#include <string>

#include "core/game_manager.h"
#include "core/settings.h"
#include "platform/engine/animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/tween/tween.h"
#include "screens/navigation_manager.h"
#include "screens/screen_support.h"
#include "screens/tween_actions.h"
#include "services/universal_analytics.h"

namespace {
constexpr double kLiveSceneDelay = 0.2;
constexpr double kLoadingSeconds = 3.0;
constexpr double kEngineStartSeconds = 1.0;
constexpr double kIdleSeconds = 1.0;
constexpr double kTruckShowSeconds = 3.0;
constexpr float kRevvedPitch = 1.25f;
constexpr float kQuitPopupSeconds = 0.25f;

// Null covers both an empty reference and a truck without an Animator, so callers need a single
// test.
engine::Animator* truckAnimator(const engine::Ref<engine::GameObject>& truck) {
    engine::GameObject* t = truck.get();
    return t ? t->getComponent<engine::Animator>() : nullptr;
}
} // namespace

// Routines, delayed calls and the tween's completion are all given by name, so the strings used in
// Awake, Update and Loading must match the names registered here.
CONVOY_REFLECT(MainView) {
    r.field("quitPopup", &MainView::quitPopup)
        .field("currency", &MainView::currency)
        .field("videoCoinsRewardedMsg", &MainView::videoCoinsRewardedMsg)
        .field("videoNotAvailableMsg", &MainView::videoNotAvailableMsg)
        .field("LoadingImage", &MainView::LoadingImage)
        .field("EngineStartSound", &MainView::EngineStartSound)
        .field("EngineRunningSound", &MainView::EngineRunningSound)
        .state("LiveScene", &MainView::LiveScene)
        .state("MainViewCamera", &MainView::MainViewCamera)
        .state("SelectionViewCamera", &MainView::SelectionViewCamera)
        .state("MainViewTruck", &MainView::MainViewTruck)
        .state("EngineSource", &MainView::EngineSource)
        .method("OnPlayButtonClicked", &MainView::OnPlayButtonClicked)
        .method("OnRateUsButtonClicked", &MainView::OnRateUsButtonClicked)
        .method("OnMoreFunButtonClicked", &MainView::OnMoreFunButtonClicked)
        .method("OnRewardButtonClicked", &MainView::OnRewardButtonClicked)
        .method("OnAddCurrencyButtonClicked", &MainView::OnAddCurrencyButtonClicked)
        .method("OnPrivacyPolicyButtonClicked", &MainView::OnPrivacyPolicyButtonClicked)
        .method("OnQuitNoButtonClicked", &MainView::OnQuitNoButtonClicked)
        .method("OnQuitYesButtonClicked", &MainView::OnQuitYesButtonClicked)
        .method("EnableLiveScene", &MainView::EnableLiveScene)
        .method("ShowMonetizationAd", &MainView::ShowMonetizationAd)
        .method("HideNotifications", &MainView::HideNotifications)
        .routine("Loading", &MainView::Loading)
        .routine("EngineRunning", &MainView::EngineRunning);
}

void MainView::Awake() {
    UniversalAnalytics::LogScreenView(engine(), "Main Menu");
    GameManager* gm = game_state::require(engine(), "MainView");
    // Shut before the routine starts, which opens it again after 3 s; until then Update ignores
    // the back key.
    if (gm) gm->isLoadingComplete = false;
    startRoutine("Loading");
    invoke("EnableLiveScene", kLiveSceneDelay);
    if (gm) {
        // Drops a reward flag left from another screen, so that the first Update does not announce
        // it here; the text below already shows the current amount.
        gm->isVideoRewardEarned = false;
        screens::setText(currency, std::to_string(gm->curreny));
    }
}

void MainView::Update() {
    GameManager* gm = screens::gameStateFor(engine(), "MainView", warned_);
    if (!gm) return;
    if (gm->isVideoRewardEarned) {
        showNotice(videoCoinsRewardedMsg);
        screens::setText(currency, std::to_string(gm->curreny));
        // Clearing the flag makes the notice appear once for each reward instead of on every
        // frame.
        gm->isVideoRewardEarned = false;
    }
    if (!engine().input().backKeyDown() || !gm->isLoadingComplete) return;
    engine::GameObject* popup = quitPopup.get();
    if (!popup) {
        OnQuitYesButtonClicked();
        return;
    }
    // The scale doubles as the open state: full size means open, and OnQuitNoButtonClicked sets it
    // back to zero.
    if (popup->transform().localScale() == engine::Vec3{1, 1, 1}) return; // already open
    tween::TweenParams p;
    p.duration = kQuitPopupSeconds;
    p.completionMethod = "ShowMonetizationAd";
    p.completionTarget = engine::Ref<engine::GameObject>(&gameObject());
    tween::scaleTo(*popup, {1, 1, 1}, p);
}

void MainView::EnableLiveScene() {
    engine::GameObject* live = engine().findWithTag("LiveScene");
    LiveScene = engine::Ref<engine::GameObject>(live);
    if (!live) {
        engine().log().warning("MainView: no object tagged \"LiveScene\"; the backdrop stays as it is");
        return;
    }
    if (engine::GameObject* env = live->findChild("Environment")) env->setActive(true);
    // Just one of the two cameras is left active; OnPlayButtonClicked swaps the pair when the
    // player goes to the garage.
    MainViewCamera = engine::Ref<engine::GameObject>(live->findChild("MainViewCamera"));
    screens::setActive(MainViewCamera, true);
    SelectionViewCamera = engine::Ref<engine::GameObject>(live->findChild("SelectionViewCamera"));
    screens::setActive(SelectionViewCamera, false);
    MainViewTruck = engine::Ref<engine::GameObject>(live->findChild("MainViewTruck"));
    screens::setActive(MainViewTruck, true);
    engine::GameObject* truck = MainViewTruck.get();
    // Null when the truck or its AudioSource is missing; EngineRunning then goes through its waits
    // without sound.
    EngineSource = engine::Ref<engine::AudioSource>(truck ? truck->getComponent<engine::AudioSource>() : nullptr);
}

engine::Routine MainView::Loading() {
    screens::setActive(LoadingImage, true);
    co_await engine::waitSeconds(kLoadingSeconds);
    screens::setActive(LoadingImage, false);
    // The GameManager is fetched after the wait, not before it, because the object could have gone
    // during the 3 s.
    if (GameManager* gm = game_state::require(engine(), "MainView")) gm->isLoadingComplete = true;
    startRoutine("EngineRunning");
}

// Counted from the opening of the screen, the start sound comes at about 3 s, the idle loop at 4
// s, the truck's animation at 5 s and the higher pitch at 8 s. References are read again after
// each wait, so no raw pointer is carried across a pause in which its object could go.
engine::Routine MainView::EngineRunning() {
    if (engine::AudioSource* source = EngineSource.get()) {
        source->clip = EngineStartSound;
        source->play();
    }
    co_await engine::waitSeconds(kEngineStartSeconds);
    if (engine::AudioSource* source = EngineSource.get()) {
        source->clip = EngineRunningSound;
        source->loop = true; // before play, so that every audio backend loops it
        source->play();
    }
    co_await engine::waitSeconds(kIdleSeconds);
    GameManager* gm = game_state::require(engine(), "MainView");
    // isMainScene is kept in the GameManager, not in this screen: once it is set, the animation is
    // not switched on again, while the sounds and the pitch change run on each visit.
    if (gm && !gm->isMainScene) {
        if (engine::Animator* show = truckAnimator(MainViewTruck)) show->setEnabled(true);
        gm->isMainScene = true;
    }
    co_await engine::waitSeconds(kTruckShowSeconds);
    if (engine::AudioSource* source = EngineSource.get()) source->pitch = kRevvedPitch;
    if (engine::Animator* show = truckAnimator(MainViewTruck)) show->setEnabled(false);
}

void MainView::showNotice(const engine::Ref<engine::GameObject>& notice) {
    if (engine::GameObject* n = notice.get()) actions::ShowNotificationWithScaleAction(*n, gameObject());
}

void MainView::HideNotifications() { actions::HideNotifications({videoCoinsRewardedMsg, videoNotAvailableMsg}); }

void MainView::ShowMonetizationAd() {}

// A reward video is never on offer in this flow; when one is, the button does nothing here.
void MainView::offerRewardVideo() {
    if (GameManager* gm = game_state::require(engine(), "MainView"); gm && !gm->isRewardedVideoAvailable)
        showNotice(videoNotAvailableMsg);
}

void MainView::OnPlayButtonClicked() {
    game_state::logDebug(engine(), "Play Clicked");
    // The backdrop is switched to the garage view before the menu scene is replaced.
    screens::setActive(MainViewTruck, false);
    screens::setActive(MainViewCamera, false);
    screens::setActive(SelectionViewCamera, true);
    if (NavigationManager* nav = NavigationManager::instance(engine())) nav->ReplaceScene(GameScene::SELECTION);
    else engine().log().warning("MainView: no NavigationManager in any loaded scene; the garage is not shown");
}

void MainView::OnRateUsButtonClicked() { game_state::logDebug(engine(), "RateUs Clicked"); }

void MainView::OnMoreFunButtonClicked() {
    game_state::logDebug(engine(), "MoreFun Clicked");
    settings::openConfiguredPage(engine(), settings::kPublisherPageUrl);
}

void MainView::OnRewardButtonClicked() {
    game_state::logDebug(engine(), "Reward Clicked");
    offerRewardVideo();
}

void MainView::OnAddCurrencyButtonClicked() {
    game_state::logDebug(engine(), "AddCurrency Clicked");
    offerRewardVideo();
}

void MainView::OnPrivacyPolicyButtonClicked() {
    game_state::logDebug(engine(), "PrivacyPolicy Clicked");
    settings::openConfiguredPage(engine(), settings::kPrivacyPolicyUrl);
}

void MainView::OnQuitNoButtonClicked() {
    game_state::logDebug(engine(), "QuitNo Clicked");
    if (engine::GameObject* popup = quitPopup.get()) {
        tween::stop(*popup, false); // a pop-up still growing must not come back
        popup->transform().setLocalScale({0, 0, 0});
    }
}

void MainView::OnQuitYesButtonClicked() {
    game_state::logDebug(engine(), "QuitYes Clicked");
    engine().app().quit();
}
