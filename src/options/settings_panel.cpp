/*
 * Runs the settings panel from two inputs that meet in the same click handlers: on-screen buttons
 * call them directly, and Update turns keys into row selection and button presses. Volumes and the
 * control mode are not cached here; a handler saves the new value through its own module, then
 * show() reads everything back and redraws. Opening takes hold of the back key, and closing,
 * resetting or disabling the component lets go of it. While the confirmation is up, Update passes
 * on just the back key and Enter.
 */
#include "options/settings_panel.h"

#include <algorithm>

#include "core/control_choice.h"
#include "core/saved_keys.h"
#include "options/sound_settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/store/pref_store.h"
#include "platform/vehicle/control_mode.h"
#include "services/sound_manager.h"

using engine::GameObject;

// Each string is independent of the C++ identifier beside it, so renaming a member leaves its
// reflected name as it was.
CONVOY_REFLECT(SettingsPanel) {
    r.field("panel", &SettingsPanel::panel)
        .field("confirmPanel", &SettingsPanel::confirmPanel)
        .field("musicText", &SettingsPanel::musicText)
        .field("soundText", &SettingsPanel::soundText)
        .field("controlText", &SettingsPanel::controlText)
        .field("musicBar", &SettingsPanel::musicBar)
        .field("soundBar", &SettingsPanel::soundBar)
        .field("rows", &SettingsPanel::rows)
        .field("hideWhileOpen", &SettingsPanel::hideWhileOpen)
        .field("sceneAfterReset", &SettingsPanel::sceneAfterReset)
        .state("isOpen", &SettingsPanel::isOpen)
        .state("confirming", &SettingsPanel::confirming)
        .state("selected", &SettingsPanel::selected)
        .method("onClickSettingsButton", &SettingsPanel::onClickSettingsButton)
        .method("onClickCloseSettings", &SettingsPanel::onClickCloseSettings)
        .method("onClickMusicLess", &SettingsPanel::onClickMusicLess)
        .method("onClickMusicMore", &SettingsPanel::onClickMusicMore)
        .method("onClickSoundLess", &SettingsPanel::onClickSoundLess)
        .method("onClickSoundMore", &SettingsPanel::onClickSoundMore)
        .method("onClickControlMode", &SettingsPanel::onClickControlMode)
        .method("onClickResetProgress", &SettingsPanel::onClickResetProgress)
        .method("onClickConfirmReset", &SettingsPanel::onClickConfirmReset)
        .method("onClickCancelReset", &SettingsPanel::onClickCancelReset)
        .method("selectNext", &SettingsPanel::selectNext)
        .method("selectPrevious", &SettingsPanel::selectPrevious)
        .method("decreaseSelected", &SettingsPanel::decreaseSelected)
        .method("increaseSelected", &SettingsPanel::increaseSelected)
        .method("pressSelected", &SettingsPanel::pressSelected);
}

namespace {

// An unset reference is skipped, so a scene may leave out any object that is switched through
// here.
void setActive(const engine::Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}

const char* controlName(vehicle::ControlMode m) {
    switch (m) {
    case vehicle::ControlMode::TouchButtons: return "Arrows";
    case vehicle::ControlMode::SteeringWheel: return "Wheel";
    case vehicle::ControlMode::Joystick: return "Joystick";
    }
    // Reached only by a value outside the three modes; the switch has no default, so compilers can
    // warn when a new mode lacks a case.
    return "?";
}

// Cycles arrows, wheel, joystick and back to arrows; an unknown value starts over at arrows.
vehicle::ControlMode nextMode(vehicle::ControlMode m) {
    switch (m) {
    case vehicle::ControlMode::TouchButtons: return vehicle::ControlMode::SteeringWheel;
    case vehicle::ControlMode::SteeringWheel: return vehicle::ControlMode::Joystick;
    case vehicle::ControlMode::Joystick: return vehicle::ControlMode::TouchButtons;
    }
    return vehicle::ControlMode::TouchButtons;
}

// What "Reset progress" keeps: the player's settings and answers, not what was earned.
constexpr const char* kKeptOnReset[] = {keys::kConsent,     keys::kControlSelection, keys::kJoystickChosen,
                                        keys::kGraphicsQuality, keys::kMusicVolume,  keys::kSoundVolume,
                                        keys::kRateCount,   keys::kRateStatus};

} // namespace

void SettingsPanel::Start() {
    // The panel's active flag in the scene decides the starting state, so isOpen agrees with what
    // is on screen.
    isOpen = panel && panel->activeSelf();
    setActive(confirmPanel, false);
    show();
}

// A component disabled while its panel is open would otherwise go on holding the back key.
void SettingsPanel::OnDisable() { engine().input().releaseBack(this); }

void SettingsPanel::Update() {
    if (!isOpen) return;
    engine::Input& in = engine().input();
    // The confirmation lies over the panel, so back closes it first and a second press closes the
    // panel. Returning here keeps other keys of the same frame from acting on what was just
    // closed.
    if (in.backKeyDownFor(this)) {
        if (confirming) onClickCancelReset();
        else onClickCloseSettings();
        return;
    }
    // The rows are locked while the question is up: arrow keys do nothing and Enter means yes.
    if (confirming) {
        if (in.navKeyDown(engine::NavKey::Confirm)) onClickConfirmReset();
        return;
    }
    if (in.navKeyDown(engine::NavKey::Down)) selectNext();
    if (in.navKeyDown(engine::NavKey::Up)) selectPrevious();
    if (in.navKeyDown(engine::NavKey::Left)) decreaseSelected();
    if (in.navKeyDown(engine::NavKey::Right)) increaseSelected();
    if (in.navKeyDown(engine::NavKey::Confirm)) pressSelected();
}

void SettingsPanel::show() {
    engine::Engine& e = engine();
    const int music = options::musicSteps(e), sound = options::soundSteps(e);
    // Multiplies before dividing because this is integer arithmetic: with ten steps, 7 gives 700 /
    // 10 = 70%, whereas 7 / 10 first would give 0.
    auto percent = [](int steps) { return std::to_string(steps * 100 / keys::kVolumeSteps) + "%"; };
    if (auto* t = musicText.get()) t->text = "Music " + percent(music);
    if (auto* t = soundText.get()) t->text = "Sound " + percent(sound);
    // The cast makes this a fractional division: step 7 of 10 fills 0.7 of the bar.
    if (auto* b = musicBar.get()) b->setFillAmount(static_cast<float>(music) / keys::kVolumeSteps);
    if (auto* b = soundBar.get()) b->setFillAmount(static_cast<float>(sound) / keys::kVolumeSteps);
    if (auto* t = controlText.get()) t->text = std::string("Controls: ") + controlName(vehicle::controlMode(engine()));
    markSelected();
}

// Visits every row instead of just the old and new choice, so one call also clears all marks once
// isOpen is false. Rows without a "Selected" child are passed over.
void SettingsPanel::markSelected() {
    // A finger needs no mark: it shows once the keys move through the rows.
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (GameObject* row = rows[k].get())
            if (GameObject* mark = row->findChild("Selected"))
                mark->setActive(isOpen && keysUsed_ && static_cast<int>(k) == selected);
}

// ---- opening and closing --------------------------------------------------------------

void SettingsPanel::onClickSettingsButton() {
    // A second press while open must not move the selection back to the first row or drop a
    // pending confirmation.
    if (isOpen) return;
    sounds::click(engine());
    isOpen = true;
    confirming = false;
    selected = 0;
    keysUsed_ = false;
    for (auto& o : hideWhileOpen) setActive(o, false);
    setActive(panel, true);
    setActive(confirmPanel, false);
    engine().input().holdBack(this);
    show();
}

void SettingsPanel::onClickCloseSettings() {
    if (!isOpen) return;
    sounds::click(engine());
    isOpen = false;
    confirming = false;
    setActive(confirmPanel, false);
    setActive(panel, false);
    // Shows every listed object, whatever its state was before opening, so the list should hold
    // only objects that belong on screen once the panel closes.
    for (auto& o : hideWhileOpen) setActive(o, true);
    engine().input().releaseBack(this);
    // The volume setters store a value without flushing, so this one flush covers all steps
    // pressed during the visit.
    if (engine::PrefStore* store = engine().prefs()) store->flush();
    // Runs after isOpen is cleared, which switches every row's mark off.
    markSelected();
}

// ---- the rows -----------------------------------------------------------------------------

void SettingsPanel::onClickMusicLess() {
    sounds::click(engine());
    // Stepping past the end needs no check here: at 0 this asks for -1, which the setter clamps
    // back to 0.
    options::setMusicSteps(engine(), options::musicSteps(engine()) - 1);
    show();
}

void SettingsPanel::onClickMusicMore() {
    sounds::click(engine());
    options::setMusicSteps(engine(), options::musicSteps(engine()) + 1);
    show();
}

void SettingsPanel::onClickSoundLess() {
    options::setSoundSteps(engine(), options::soundSteps(engine()) - 1);
    sounds::click(engine()); // heard at the new level
    show();
}

void SettingsPanel::onClickSoundMore() {
    options::setSoundSteps(engine(), options::soundSteps(engine()) + 1);
    sounds::click(engine());
    show();
}

void SettingsPanel::onClickControlMode() {
    sounds::click(engine());
    // The next mode is worked out from the mode now in force, not from the label, so a choice made
    // elsewhere is continued correctly.
    const vehicle::ControlMode m = nextMode(vehicle::controlMode(engine()));
    control_choice::choose(engine(), m);
    engine().log().info(std::string("Driving controls: ") + vehicle::controlModeName(m) + " (settings)");
    show();
}

void SettingsPanel::onClickResetProgress() {
    // The confirmation can only appear over an open panel.
    if (!isOpen) return;
    sounds::click(engine());
    confirming = true;
    setActive(confirmPanel, true);
}

void SettingsPanel::onClickCancelReset() {
    sounds::click(engine());
    confirming = false;
    setActive(confirmPanel, false);
}

void SettingsPanel::onClickConfirmReset() {
    // Progress is wiped only after the question was asked, even if this method is called by name
    // or from a stray button.
    if (!confirming) return;
    sounds::click(engine());
    engine::PrefStore* store = engine().prefs();
    if (store) {
        // The kept values must be copied out before deleteAll. Each is read and written as an int,
        // so a key added to kKeptOnReset must hold one. Absent keys are left absent: writing the
        // fallback 0 for a volume never saved would mute it, while an absent volume reads as full.
        std::vector<std::pair<const char*, int>> kept;
        for (const char* key : kKeptOnReset)
            if (store->hasKey(key)) kept.emplace_back(key, store->getInt(key, 0));
        store->deleteAll();
        for (const auto& [key, value] : kept) store->setInt(key, value);
        store->flush();
    }
    engine().log().info("Settings: progress reset (cash, vehicles, levels and records)");
    confirming = false;
    isOpen = false;
    engine().input().releaseBack(this);
    // The panel can be opened from the pause panel, so a slowed or stopped clock must not carry
    // over into the next scene.
    engine().time().timeScale = 1;
    engine().loadScene(sceneAfterReset);
}

// ---- keys --------------------------------------------------------------------------------

void SettingsPanel::selectNext() {
    if (rows.empty()) return;
    if (!keysUsed_) {
        keysUsed_ = true; // the first key shows the mark where it is
        markSelected();
        return;
    }
    // Wraps from the last row to the first: with 4 rows, (3 + 1) % 4 = 0.
    selected = (selected + 1) % static_cast<int>(rows.size());
    markSelected();
}

void SettingsPanel::selectPrevious() {
    if (rows.empty()) return;
    if (!keysUsed_) {
        keysUsed_ = true;
        markSelected();
        return;
    }
    // The row count is added first because % keeps a negative sign in C++: with 4 rows, going up
    // from 0 gives (0 + 4 - 1) % 4 = 3, not -1.
    selected = (selected + static_cast<int>(rows.size()) - 1) % static_cast<int>(rows.size());
    markSelected();
}

// Presses the button on the named child of the selected row, or on the row itself when name is
// null. A missing row, child or button makes the key do nothing, as does a button that cannot be
// pressed now.
void SettingsPanel::pressChild(const char* name) {
    // selected is a public field and rows may be empty, so the index is checked before use.
    if (selected < 0 || selected >= static_cast<int>(rows.size())) return;
    GameObject* row = rows[static_cast<std::size_t>(selected)].get();
    GameObject* target = !row ? nullptr : name ? row->findChild(name) : row;
    auto* b = target ? target->getComponent<engine::Button>() : nullptr;
    if (b && b->canBePressed()) b->press();
}

void SettingsPanel::decreaseSelected() { pressChild("Less"); }
void SettingsPanel::increaseSelected() { pressChild("More"); }

void SettingsPanel::pressSelected() {
    if (selected < 0 || selected >= static_cast<int>(rows.size())) return;
    GameObject* row = rows[static_cast<std::size_t>(selected)].get();
    // Enter on a row without its own button counts as "More", so on a volume row it raises the
    // volume.
    if (row && row->getComponent<engine::Button>()) pressChild(nullptr);
    else pressChild("More");
}
