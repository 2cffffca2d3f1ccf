/*
 * Runs the garage: the player browses trucks, buys locked ones with saved cash, picks one for the
 * mission and chooses the driving controls. Ownership, cash and the picked truck live in prefs;
 * lockStatus is a copy of the ownership keys, rebuilt by checkLockStatus, and selectedTruck is
 * merely the truck on show until SelectButtonClicked saves it. Start repairs the configured lists
 * before anything is drawn from them, and showSelectedTruck then redraws the truck, its bars and
 * the buy or play controls after each browsing step.
 */
#include "scene_menus/truck_selection.h"

#include <string>

#include "core/control_choice.h"
#include "core/prefs.h"
#include "core/saved_keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/tween/tween.h"
#include "platform/vehicle/control_mode.h"
#include "scene_menus/menu_common.h"
#include "screens/tween_actions.h"
#include "services/sound_manager.h"

CONVOY_REFLECT(truckSelection) {
    r.field("trucks", &truckSelection::trucks)
        .field("InUse", &truckSelection::InUse)
        .field("selectedTruck", &truckSelection::selectedTruck)
        .field("speed", &truckSelection::speed)
        .field("brake", &truckSelection::brake)
        .field("acceleration", &truckSelection::acceleration)
        .field("stability", &truckSelection::stability)
        .field("speedBar", &truckSelection::speedBar)
        .field("brakeBar", &truckSelection::brakeBar)
        .field("AccelerationBar", &truckSelection::AccelerationBar)
        .field("stabilityBar", &truckSelection::stabilityBar)
        .field("cost", &truckSelection::cost)
        .field("lockStatus", &truckSelection::lockStatus)
        .field("CashText", &truckSelection::CashText)
        .field("CostText", &truckSelection::CostText)
        .field("BuyDialogue", &truckSelection::BuyDialogue)
        .field("BuyButton", &truckSelection::BuyButton)
        .field("PlayButton", &truckSelection::PlayButton)
        .field("Loading", &truckSelection::Loading)
        .field("ControlSelection", &truckSelection::ControlSelection)
        .field("Steering", &truckSelection::Steering)
        .field("Arrow", &truckSelection::Arrow)
        // The package-wide on-screen control mode, for scripts.
        .computed("controlMode",
                  [](const truckSelection& t) { return engine::Json(vehicle::controlModeName(vehicle::controlMode(t.engine()))); })
        .method("LeftButtonClicked", &truckSelection::LeftButtonClicked)
        .method("RightButtonClicked", &truckSelection::RightButtonClicked)
        .method("BuyButtonClicked", &truckSelection::BuyButtonClicked)
        .method("SelectButtonClicked", &truckSelection::SelectButtonClicked)
        .method("BackButton", &truckSelection::BackButton)
        .method("WatchVideoClicked", &truckSelection::WatchVideoClicked)
        .method("onClickControlButton", &truckSelection::onClickControlButton)
        .method("onClickControlsButton", &truckSelection::onClickControlsButton)
        .method("GotoSelectionScene", &truckSelection::GotoSelectionScene);
}

namespace {

// Like the two helpers below, accepts an unset reference and does nothing, so the callers can
// update the whole panel without checking each part.
void setActive(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* p = o.get()) p->setActive(on);
}

void setFill(const engine::Ref<engine::Image>& bar, float value) {
    if (auto* b = bar.get()) b->setFillAmount(value);
}

void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (auto* p = t.get()) p->text = s;
}

} // namespace

// The order matters: checkConfiguration makes selectedTruck a valid index if there are trucks,
// checkLockStatus loads the ownership that showSelectedTruck draws from, and the saved controls
// are applied before markControlInForce reads the mode.
void truckSelection::Start() {
    engine().time().timeScale = 1;
    scene_menus::startAdRoutine(*this);
    setActive(Loading, false);
    checkConfiguration();
    checkLockStatus();
    showSelectedTruck(selectedTruck);
    UpdateCashBar();
    control_choice::applySavedAtStartUp(engine(), control_choice::Flow::SceneMenus);
    markControlInForce();
}

// Scene content the garage cannot work without is reported once, and the
// garage carries on with what it has.
void truckSelection::checkConfiguration() {
    const std::size_t n = trucks.size();
    // Compares a list's length with the number of trucks and only warns. Short lists are left
    // short, and the reads that go through scene_menus::entry fall back to a default.
    auto check = [this, n](std::size_t size, const char* name) {
        if (size != n)
            engine().log().warning(std::string("truckSelection: ") + name + " has " + std::to_string(size) +
                                   " entries for " + std::to_string(n) + " trucks");
    };
    check(speed.size(), "speed");
    check(brake.size(), "brake");
    check(acceleration.size(), "acceleration");
    check(stability.size(), "stability");
    check(cost.size(), "cost");
    if (lockStatus.size() != n) {
        check(lockStatus.size(), "lockStatus");
        // Starts again with every truck locked; checkLockStatus then sets the real states from the
        // saved ownership.
        lockStatus.assign(n, true);
    }
    // With no trucks there is no valid index to fall back on, so selectedTruck stays as
    // configured.
    if (n == 0) return;
    if (selectedTruck < 0 || selectedTruck >= truckCount()) {
        engine().log().warning("truckSelection: selectedTruck " + std::to_string(selectedTruck) +
                               " is not a truck index; showing the first truck");
        selectedTruck = 0;
    }
}

void truckSelection::Update() {
    if (!engine().input().backKeyDown()) return;
    engine().log().info(scene_menus::kBackKeyLine);
    engine().loadScene("LevelSelection");
}

// ---- lock states, the shown truck, the purchase panel, the cash ----------------

bool truckSelection::locked(int index) const { return scene_menus::entry<bool>(lockStatus, index, true); }

void truckSelection::checkLockStatus() {
    // The first truck is granted on every call, which guarantees one usable truck on a fresh
    // store. Ownership keys count from 1 while list indexes count from 0, so index 0 goes with
    // truckOwned(1).
    prefs::setInt(keys::truckOwned(1), 1);
    lockStatus.resize(trucks.size(), true);
    // Only a saved value of exactly 1 means owned; an absent key reads as 0 and leaves the truck
    // locked. The configured lockStatus values are overwritten here.
    for (int i = 0; i < truckCount(); ++i)
        lockStatus[static_cast<std::size_t>(i)] = prefs::getInt(keys::truckOwned(i + 1), 0) != 1;
}

// Callers set selectedTruck before calling this, because showBuyDialogue takes the price from
// selectedTruck and not from index. A truck without an entry in a rating list gets an empty bar.
void truckSelection::showSelectedTruck(int index) {
    for (int i = 0; i < truckCount(); ++i) setActive(trucks[static_cast<std::size_t>(i)], i == index);
    if (locked(index)) showBuyDialogue();
    else hideBuyDialogue();
    setFill(speedBar, scene_menus::entry(speed, index, 0.0f));
    setFill(AccelerationBar, scene_menus::entry(acceleration, index, 0.0f));
    setFill(brakeBar, scene_menus::entry(brake, index, 0.0f));
    setFill(stabilityBar, scene_menus::entry(stability, index, 0.0f));
    // The truck the mission would take now: the saved selection, when it is owned.
    setActive(InUse, !locked(index) && index == prefs::getInt(keys::kSelectedTruck, 0));
}

// Exact counterpart of hideBuyDialogue: the buy parts and the play button are switched together,
// so a locked truck on show cannot be chosen with PlayButton. A truck without a cost entry is
// shown as "0$", but BuyButtonClicked refuses to sell it.
void truckSelection::showBuyDialogue() {
    setText(CostText, std::to_string(scene_menus::entry(cost, selectedTruck, 0)) + "$");
    setActive(BuyButton, true);
    setActive(BuyDialogue, true);
    setActive(PlayButton, false);
}

void truckSelection::hideBuyDialogue() {
    setActive(BuyButton, false);
    setActive(BuyDialogue, false);
    setActive(PlayButton, true);
}

void truckSelection::UpdateCashBar() { setText(CashText, std::to_string(prefs::getInt(keys::kCash, 0)) + "$"); }

// ---- browsing ------------------------------------------------------------------------

void truckSelection::LeftButtonClicked() {
    sounds::click(engine());
    if (trucks.empty()) return;
    // Wraps round: with four trucks, left from index 0 goes to 3, and right from 3 goes to 0.
    // Without the empty check above, the wrap would give -1 for an empty list.
    selectedTruck = selectedTruck - 1 < 0 ? truckCount() - 1 : selectedTruck - 1;
    showSelectedTruck(selectedTruck);
}

void truckSelection::RightButtonClicked() {
    sounds::click(engine());
    if (trucks.empty()) return;
    selectedTruck = selectedTruck + 1 >= truckCount() ? 0 : selectedTruck + 1;
    showSelectedTruck(selectedTruck);
}

// ---- buying and choosing ---------------------------------------------------------------

void truckSelection::BuyButtonClicked() {
    sounds::click(engine());
    if (selectedTruck < 0 || selectedTruck >= truckCount()) return;
    // Tested apart from the truck index because cost may be shorter than trucks. Falling back to 0
    // here, as the price label does, would give the truck away.
    if (static_cast<std::size_t>(selectedTruck) >= cost.size()) {
        engine().log().warning("truckSelection: truck " + std::to_string(selectedTruck + 1) +
                               " has no price; it cannot be bought");
        return;
    }
    const int cash = prefs::getInt(keys::kCash, 0);
    const int price = cost[static_cast<std::size_t>(selectedTruck)];
    if (cash < price) return; // too little cash: nothing happens
    // Both values are written before progressMade and the refresh, since UpdateCashBar and
    // checkLockStatus read them back from prefs. With 500 cash and a price of 300, 200 remains; an
    // equal price is accepted and leaves 0. The purchase does not change the saved selection, so
    // the truck still has to be chosen with SelectButtonClicked.
    prefs::setInt(keys::truckOwned(selectedTruck + 1), 1);
    prefs::setInt(keys::kCash, engine::saturatingSub(cash, price));
    prefs::progressMade();
    UpdateCashBar();
    checkLockStatus();
    hideBuyDialogue();
}

void truckSelection::SelectButtonClicked() {
    sounds::click(engine());
    setActive(Loading, true);
    engine().log().info("truck selected is" + std::to_string(prefs::getInt(keys::kSelectedTruck, 0)));
    // Saved as an index from 0, the form showSelectedTruck compares with, unlike the ownership
    // keys that count from 1. It is written before the delayed scene change, so the choice is
    // already stored when the next scene loads.
    prefs::setInt(keys::kSelectedTruck, selectedTruck);
    setActive(InUse, true);
    invoke("GotoSelectionScene", kLoadingSeconds);
}

void truckSelection::GotoSelectionScene() { engine().loadScene("LevelSelection"); }

void truckSelection::BackButton() {
    sounds::click(engine());
    engine().loadScene("MainMenu");
}

// The garage offers no reward for watching a video.
void truckSelection::WatchVideoClicked() {}

// ---- driving controls ---------------------------------------------------------------------

void truckSelection::setMark(const engine::Ref<engine::GameObject>& choice, bool on) {
    // The mark is the child named "Image"; a choice that is unset or lacks that child is passed
    // over.
    if (auto* c = choice.get())
        if (auto* mark = c->findChild("Image")) mark->setActive(on);
}

// The panel shows the driving controls the mission will use: the arrow
// buttons or the steering wheel (with a mode this garage does not offer,
// neither).
void truckSelection::markControlInForce() {
    const vehicle::ControlMode mode = vehicle::controlMode(engine());
    setMark(Arrow, mode == vehicle::ControlMode::TouchButtons);
    setMark(Steering, mode == vehicle::ControlMode::SteeringWheel);
}

// Opens the panel by growing it to scale 1. Closed means scale 0, not inactive, so the panel
// object stays active throughout.
void truckSelection::onClickControlButton() {
    sounds::click(engine());
    if (auto* panel = ControlSelection.get())
        actions::ScaleAction(*panel, 1, kPanelSeconds, tween::Ease::Linear, tween::LoopMode::None);
}

void truckSelection::onClickControlsButton(int i) {
    sounds::click(engine());
    // 0 picks the arrow buttons and 1 the steering wheel; each branch changes the live mode, both
    // marks and the saved choice together so that they agree. Any other value changes none of
    // these and just closes the panel.
    if (i == 0) {
        vehicle::setControlMode(engine(), vehicle::ControlMode::TouchButtons);
        setMark(Arrow, true);
        setMark(Steering, false);
        prefs::setInt(keys::kControlSelection, 0);
    } else if (i == 1) {
        vehicle::setControlMode(engine(), vehicle::ControlMode::SteeringWheel);
        setMark(Steering, true);
        setMark(Arrow, false);
        prefs::setInt(keys::kControlSelection, 1);
    }
    if (auto* panel = ControlSelection.get()) {
        // A grow still running would undo the close.
        tween::stop(*panel, false);
        panel->transform().setLocalScale({0, 0, 0});
    }
}
