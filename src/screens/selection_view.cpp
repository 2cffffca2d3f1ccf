/*
 * Runs the vehicle selection screen: the player browses models on a stand, sees ratings and
 * prices, buys locked vehicles, picks a control mode and goes on to the level map. Start collects
 * the scene's objects and schedules SetViewContents; from then on browse and showOnStand keep
 * selectedIndex, the GameManager's selectedCar and the model on the stand in step. Unlocks and the
 * control choice are written to prefs. Update watches the reward flag and the back key, and
 * leaving the screen is a request to NavigationManager.
 */
#include "screens/selection_view.h"

#include <cstdio>
#include <string>

#include "core/control_choice.h"
#include "core/game_manager.h"
#include "core/game_utils.h"
#include "core/prefs.h"
#include "core/saved_keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/tween/tween.h"
#include "platform/vehicle/control_mode.h"
#include "screens/navigation_manager.h"
#include "screens/screen_support.h"
#include "screens/tween_actions.h"
#include "services/universal_analytics.h"

namespace {
constexpr double kContentsDelay = 0.1;
constexpr float kTitleSeconds = 0.5f;
// Upper bound on the models taken from the stand; with fewer children, Start takes those there
// are.
constexpr std::size_t kStandModels = 5;
// A model gets this local position back when it is put away, so it is at rest the next time it is
// shown.
const engine::Vec3 kStandRest{0, 0.6f, 0};

// "ControlSelection" codes of this flow.
constexpr int kSteeringCode = 0;
constexpr int kArrowCode = 1;
constexpr int kJoystickCode = 2;

// A rating as the bar shows it: fill x 100 with at most seven significant digits, then "%".
std::string percentText(float fill) {
    char buf[32];
    // The format drops trailing zeros: a fill of 0.5 reads "50%" and 0.625 reads "62.5%".
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(fill * 100.0f));
    return std::string(buf) + "%";
}

void showRating(const engine::Ref<engine::Image>& bar, const engine::Ref<engine::Text>& text, float power) {
    float fill = power;
    if (engine::Image* b = bar.get()) {
        b->setFillAmount(power);
        // The fill is read back from the bar so that the text agrees with what the bar holds.
        // Without a bar the text shows the power as given.
        fill = b->fillAmount();
    }
    screens::setText(text, percentText(fill));
}

// The mark is the choice's child named "Image"; a choice without such a child is left alone.
void setMark(const engine::Ref<engine::GameObject>& choice, bool on) {
    if (engine::GameObject* c = choice.get())
        if (engine::GameObject* mark = c->findChild("Image")) mark->setActive(on);
}
} // namespace

CONVOY_REFLECT(SelectionView) {
    r.field("title", &SelectionView::title)
        .field("inUseMark", &SelectionView::inUseMark)
        .field("titleEndPoint", &SelectionView::titleEndPoint)
        .field("currency", &SelectionView::currency)
        .field("lessCurrencyMsg", &SelectionView::lessCurrencyMsg)
        .field("vehicleUnlockedMsg", &SelectionView::vehicleUnlockedMsg)
        .field("videoCoinsRewardedMsg", &SelectionView::videoCoinsRewardedMsg)
        .field("videoNotAvailableMsg", &SelectionView::videoNotAvailableMsg)
        .field("lockSprite", &SelectionView::lockSprite)
        .field("buyButton", &SelectionView::buyButton)
        .field("priceText", &SelectionView::priceText)
        .field("goButton", &SelectionView::goButton)
        .field("handlingBar", &SelectionView::handlingBar)
        .field("gripBar", &SelectionView::gripBar)
        .field("suspensionBar", &SelectionView::suspensionBar)
        .field("handlingText", &SelectionView::handlingText)
        .field("gripText", &SelectionView::gripText)
        .field("suspensionText", &SelectionView::suspensionText)
        .field("ControlSelection", &SelectionView::ControlSelection)
        .field("Steering", &SelectionView::Steering)
        .field("Arrow", &SelectionView::Arrow)
        .field("Joystick", &SelectionView::Joystick)
        .state("cars", &SelectionView::cars)
        .state("selectedIndex", &SelectionView::selectedIndex)
        .state("UpgradeCount", &SelectionView::UpgradeCount)
        .state("LiveScene", &SelectionView::LiveScene)
        .state("SelectionViewCamera", &SelectionView::SelectionViewCamera)
        // The package-wide on-screen control mode, for scripts.
        .computed("controlMode",
                  [](const SelectionView& v) { return engine::Json(vehicle::controlModeName(vehicle::controlMode(v.engine()))); })
        .method("OnLeftArrowButtonClicked", &SelectionView::OnLeftArrowButtonClicked)
        .method("OnRightArrowButtonClicked", &SelectionView::OnRightArrowButtonClicked)
        .method("OnBuyButtonClicked", &SelectionView::OnBuyButtonClicked)
        .method("OnPlayButtonClicked", &SelectionView::OnPlayButtonClicked)
        .method("OnBackButtonClicked", &SelectionView::OnBackButtonClicked)
        .method("OnAddCurrencyButtonClicked", &SelectionView::OnAddCurrencyButtonClicked)
        .method("OnControlSelectionButtonClick", &SelectionView::OnControlSelectionButtonClick)
        .method("OnArrowSteerClick", &SelectionView::OnArrowSteerClick)
        .method("SetViewContents", &SelectionView::SetViewContents)
        .method("HideNotifications", &SelectionView::HideNotifications);
}

void SelectionView::Start() {
    UniversalAnalytics::LogScreenView(engine(), "Selection Menu");
    GameManager* gm = game_state::require(engine(), "SelectionView");
    // A flag left set before this screen opened would make the first Update show the coins notice.
    if (gm) gm->isVideoRewardEarned = false;
    // The vehicle in use: the one chosen when the player last went on from here.
    inUse_ = 0;
    // selectedCar points into carsDataList, so comparing addresses gives back its index. This must
    // run before SetViewContents, which points selectedCar at the first vehicle. With no match the
    // index stays 0.
    if (gm && gm->selectedCar)
        for (std::size_t i = 0; i < gm->carsDataList.size(); ++i)
            if (&gm->carsDataList[i] == gm->selectedCar) inUse_ = static_cast<int>(i);

    engine::Engine& e = engine();
    LiveScene = engine::Ref<engine::GameObject>(e.findWithTag("LiveScene"));
    if (engine::GameObject* live = LiveScene.get()) {
        SelectionViewCamera = engine::Ref<engine::GameObject>(live->findChild("SelectionViewCamera"));
        screens::setActive(SelectionViewCamera, true);
    } else {
        engine().log().warning("SelectionView: no object tagged \"LiveScene\"; no garage camera");
    }

    if (gm) screens::setText(currency, std::to_string(gm->curreny));
    markSavedControl();

    // The models are taken in child order and share their index with carsDataList, so cars[2] must
    // be the model of the third vehicle in the list.
    cars.clear();
    if (engine::GameObject* trucks = e.find("SelectionViewTrucks")) {
        for (std::size_t i = 0; i < kStandModels && i < trucks->childCount(); ++i)
            cars.emplace_back(trucks->child(i));
    } else {
        engine().log().warning("SelectionView: no active object \"SelectionViewTrucks\"; the stand stays empty");
    }

    // Each visit opens on the first vehicle, whichever one is in use; inUse_ keeps that one
    // separately for the mark.
    selectedIndex = 0;
    // The stand holds the shown vehicle alone: a model left standing by an
    // earlier visit (going on to the level map keeps it out) is put away.
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (i != static_cast<std::size_t>(selectedIndex)) hideFromStand(i);
    // The call is made by name, so renaming the method means changing this string and the
    // reflection entry too.
    invoke("SetViewContents", kContentsDelay);
}

void SelectionView::Update() {
    GameManager* gm = screens::gameStateFor(engine(), "SelectionView", warned_);
    // The flag is used up here: the notice and the new balance come once per reward, not on every
    // frame.
    if (gm && gm->isVideoRewardEarned) {
        showNotice(videoCoinsRewardedMsg);
        screens::setText(currency, std::to_string(gm->curreny));
        gm->isVideoRewardEarned = false;
    }
    if (engine().input().backKeyDown()) OnBackButtonClicked();
}

void SelectionView::markSavedControl() {
    // With nothing saved the code is 0, the same code OnArrowSteerClick stores for the steering
    // wheel.
    const auto mode = control_choice::modeFor(control_choice::Flow::OneScene, prefs::getInt(keys::kControlSelection, 0));
    if (!mode) return; // no choice marked; the mode stays as it is
    vehicle::setControlMode(engine(), *mode);
    setMark(Steering, *mode == vehicle::ControlMode::SteeringWheel);
    setMark(Arrow, *mode == vehicle::ControlMode::TouchButtons);
    setMark(Joystick, *mode == vehicle::ControlMode::Joystick);
}

void SelectionView::SetViewContents() {
    GameManager* gm = game_state::require(engine(), "SelectionView");
    if (!gm) return;
    // The vehicle list may be empty or shorter than the index, and the element is taken by address
    // just below.
    if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= gm->carsDataList.size()) return;
    // This points into the vector itself, so code that grows or rebuilds carsDataList has to set
    // selectedCar again.
    gm->selectedCar = &gm->carsDataList[static_cast<std::size_t>(selectedIndex)];
    showOnStand();
    engine::GameObject* t = title.get();
    if (!t) return;
    // The title moves in height alone and keeps its x. Without an end point the target is its
    // present height, so it stays where it is.
    const float y = titleEndPoint ? titleEndPoint->transform().position().y : t->transform().position().y;
    tween::TweenParams p;
    p.duration = kTitleSeconds;
    p.ease = tween::Ease::EaseInOutBounce;
    tween::moveTo(*t, t->transform().position().x, y, p);
}

void SelectionView::showOnStand() {
    GameManager* gm = GameManager::instance(engine());
    if (!gm || !gm->selectedCar) return;
    const CarItem& car = *gm->selectedCar;
    // The list of vehicles can be longer than the list of models; a vehicle past the last model
    // still gets its ratings and price, with no model on the stand.
    if (static_cast<std::size_t>(selectedIndex) < cars.size())
        screens::setActive(cars[static_cast<std::size_t>(selectedIndex)], true);
    showRating(handlingBar, handlingText, car.handlingPower);
    showRating(suspensionBar, suspensionText, car.suspensionPower);
    showRating(gripBar, gripText, car.gripPower);
    // A locked vehicle never carries the mark here, even when its index equals inUse_, which falls
    // back to 0.
    screens::setActive(inUseMark, !car.isLocked && selectedIndex == inUse_);
    if (car.isLocked) {
        screens::setActive(lockSprite, true);
        screens::setActive(goButton, false);
        screens::setText(priceText, std::to_string(car.price));
        // A locked vehicle can be bought only once isUpgradeAble is set. OnBuyButtonClicked sets
        // it on the next vehicle in the list, so a purchase opens the way to the one after it.
        screens::setActive(buyButton, car.isUpgradeAble);
    } else {
        screens::setActive(lockSprite, false);
        screens::setActive(goButton, true);
        screens::setActive(buyButton, false);
    }
}

void SelectionView::hideFromStand(std::size_t index) {
    if (index >= cars.size()) return;
    if (engine::GameObject* model = cars[index].get()) {
        model->setActive(false);
        model->transform().setLocalPosition(kStandRest);
    }
}

void SelectionView::browse(int step) {
    game_state::logDebug(engine(), step < 0 ? "LeftArrow Clicked" : "RightArrow Clicked");
    GameManager* gm = game_state::require(engine(), "SelectionView");
    if (!gm || gm->carsDataList.empty()) return;
    // This has to come before the index changes, or the model being left would stay on the stand
    // beside the new one.
    hideFromStand(static_cast<std::size_t>(selectedIndex));
    const int count = static_cast<int>(gm->carsDataList.size());
    selectedIndex += step;
    // Browsing wraps at both ends. With five vehicles, a step right from 4 gives 5 and becomes 0,
    // and a step left from 0 gives -1 and becomes 4.
    if (selectedIndex >= count) selectedIndex = 0;
    else if (selectedIndex < 0) selectedIndex = count - 1;
    gm->selectedCar = &gm->carsDataList[static_cast<std::size_t>(selectedIndex)];
    showOnStand();
}

void SelectionView::OnLeftArrowButtonClicked() { browse(-1); }
void SelectionView::OnRightArrowButtonClicked() { browse(+1); }

void SelectionView::OnBuyButtonClicked() {
    game_state::logDebug(engine(), "Buy Clicked");
    GameManager* gm = game_state::require(engine(), "SelectionView");
    // A vehicle already unlocked is ignored, so a second click after a purchase does not charge
    // again.
    if (!gm || !gm->selectedCar || !gm->selectedCar->isLocked) return;
    CarItem& car = *gm->selectedCar;
    // A balance equal to the price is enough: 500 coins buy a vehicle that costs 500.
    if (gm->curreny < car.price) {
        // The notice is started only while hidden, so repeated clicks do not start it over.
        if (lessCurrencyMsg && actions::isHidden(*lessCurrencyMsg)) showNotice(lessCurrencyMsg);
        return;
    }
    // The lock is saved under the vehicle's base name plus a shared suffix, with 0 for unlocked.
    // Changing either part would separate existing saves from their vehicles.
    prefs::setInt(car.baseName + GameUtils::TAG_IS_LOCKED, 0);
    UpgradeCount = prefs::getInt(GameUtils::TAG_UPGRADE_COUNT, 0);
    prefs::setInt(GameUtils::TAG_UPGRADE_COUNT, engine::saturatingAdd(UpgradeCount, 1));
    prefs::save();
    prefs::progressMade();
    car.isLocked = false;
    car.isUpgradeAble = false;
    const auto next = static_cast<std::size_t>(selectedIndex) + 1;
    // The last vehicle has no successor, so the bound is checked before the next one is opened for
    // sale.
    if (next < gm->carsDataList.size()) gm->carsDataList[next].isUpgradeAble = true;
    gm->selectedCar = &gm->carsDataList[static_cast<std::size_t>(selectedIndex)];
    // The price goes in as a negative change: a vehicle at 300 passes -300.
    gm->UpdateCurrencyStatus(engine::saturatingSub(0, car.price));
    // These are the states showOnStand gives an unlocked vehicle. The in-use mark is left alone,
    // because buying does not choose the vehicle; going on to the map does.
    screens::setActive(lockSprite, false);
    screens::setActive(goButton, true);
    screens::setActive(buyButton, false);
    // The unlock notice stands for the payment: the reward-coins notice that
    // the currency change would bring is never shown after a purchase. When
    // the unlock notice is still up from a purchase just before, it stays as
    // it is and only the balance is refreshed.
    if (vehicleUnlockedMsg && actions::isHidden(*vehicleUnlockedMsg)) showNotice(vehicleUnlockedMsg);
    // The order matters: cleared before UpdateCurrencyStatus, the flag could be set again by it
    // and be seen by the next Update.
    gm->isVideoRewardEarned = false;
    screens::setText(currency, std::to_string(gm->curreny));
}

void SelectionView::OnAddCurrencyButtonClicked() {
    game_state::logDebug(engine(), "AddCurrency Clicked");
    // A reward video is never on offer in this flow; when one is, nothing happens here.
    if (GameManager* gm = game_state::require(engine(), "SelectionView"); gm && !gm->isRewardedVideoAvailable)
        showNotice(videoNotAvailableMsg);
}

// The control panel opens the same way as a notice but is not in the list HideNotifications
// closes; choosing a control closes it.
void SelectionView::OnControlSelectionButtonClick() { showNotice(ControlSelection); }

// Applies the chosen control at once, marks it alone and stores its code, which markSavedControl
// reads on the next visit. A code other than 0, 1 or 2 changes no setting, but the panel still
// closes.
void SelectionView::OnArrowSteerClick(int i) {
    switch (i) {
    case kSteeringCode:
        vehicle::setControlMode(engine(), vehicle::ControlMode::SteeringWheel);
        setMark(Steering, true);
        setMark(Arrow, false);
        setMark(Joystick, false);
        prefs::setInt(keys::kControlSelection, kSteeringCode);
        break;
    case kArrowCode:
        vehicle::setControlMode(engine(), vehicle::ControlMode::TouchButtons);
        setMark(Arrow, true);
        setMark(Steering, false);
        setMark(Joystick, false);
        prefs::setInt(keys::kControlSelection, kArrowCode);
        break;
    case kJoystickCode:
        vehicle::setControlMode(engine(), vehicle::ControlMode::Joystick);
        setMark(Joystick, true);
        setMark(Steering, false);
        setMark(Arrow, false);
        prefs::setInt(keys::kControlSelection, kJoystickCode);
        break;
    default: break;
    }
    if (engine::GameObject* panel = ControlSelection.get()) {
        panel->transform().setLocalScale({0, 0, 0});
        // A panel still growing is stopped where it is closed (its timed hide step runs on).
        tween::TweenParams p;
        p.duration = 0;
        tween::scaleTo(*panel, {0, 0, 0}, p);
    }
}

void SelectionView::OnPlayButtonClicked() {
    game_state::logDebug(engine(), "Play Clicked");
    // The vehicle on show becomes the one in use. GameManager's selectedCar already points at it
    // from browsing, and that pointer is how the next Start finds the index again.
    inUse_ = selectedIndex;
    screens::setActive(inUseMark, true);
    if (NavigationManager* nav = NavigationManager::instance(engine())) nav->ReplaceScene(GameScene::MAP);
    else engine().log().warning("SelectionView: no NavigationManager in any loaded scene; the level map is not shown");
}

void SelectionView::OnBackButtonClicked() {
    game_state::logDebug(engine(), "Back Clicked");
    // The models were found in the scene, not built with this screen, so they are put away here
    // before the main screen replaces it.
    for (std::size_t i = 0; i < cars.size(); ++i) hideFromStand(i);
    if (NavigationManager* nav = NavigationManager::instance(engine())) nav->ReplaceScene(GameScene::MAINMENU);
    else engine().log().warning("SelectionView: no NavigationManager in any loaded scene; the main screen is not shown");
}

void SelectionView::showNotice(const engine::Ref<engine::GameObject>& notice) {
    if (engine::GameObject* n = notice.get()) actions::ShowNotificationWithScaleAction(*n, gameObject());
}

void SelectionView::HideNotifications() {
    actions::HideNotifications({lessCurrencyMsg, vehicleUnlockedMsg, videoCoinsRewardedMsg, videoNotAvailableMsg});
}
