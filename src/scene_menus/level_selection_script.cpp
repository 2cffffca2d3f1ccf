/*
 * Runs the level map: Awake turns the saved progress into open buttons and a preselected level,
 * clicks move the glow and rewrite the saved choice, and gameplayScene loads the mission after a
 * delay. "LevelPlayed" is only read here; the choice is kept in prefs as "LevelSelected", not in a
 * member. Paging is separate from choosing: j marks the window, and a page click tweens five
 * buttons one position along. Names passed to invoke also stand in the reflection table, so a
 * rename has to touch both.
 */
#include "scene_menus/level_selection_script.h"

#include <algorithm>
#include <string>

#include "core/control_choice.h"
#include "core/prefs.h"
#include "core/saved_keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "scene_menus/menu_common.h"
#include "screens/tween_actions.h"
#include "services/sound_manager.h"

CONVOY_REFLECT(levelSelectionScript) {
    r.field("mapButtons", &levelSelectionScript::mapButtons)
        .field("positions", &levelSelectionScript::positions)
        .field("leftButton", &levelSelectionScript::leftButton)
        .field("rightButton", &levelSelectionScript::rightButton)
        .field("Loading", &levelSelectionScript::Loading)
        .state("totalUnlockedLevel", &levelSelectionScript::totalUnlockedLevel)
        .state("j", &levelSelectionScript::j)
        // Whether each page control (left, right) can be pressed now, for scripts.
        .computed("pageControlsEnabled",
                  [](const levelSelectionScript& s) {
                      auto on = [](const engine::Ref<engine::Button>& b) { return b && b->enabled(); };
                      return engine::Json::array({on(s.leftButton), on(s.rightButton)});
                  })
        .method("OnClickLevelButton", &levelSelectionScript::OnClickLevelButton)
        .method("gameplayScene", &levelSelectionScript::gameplayScene)
        .method("playuttonlicked", &levelSelectionScript::playuttonlicked)
        .method("OnClickBackButton", &levelSelectionScript::OnClickBackButton)
        .method("onClickLeftButton", &levelSelectionScript::onClickLeftButton)
        .method("onClickRightButton", &levelSelectionScript::onClickRightButton)
        .method("buttonsEnabled", &levelSelectionScript::buttonsEnabled)
        .method("LoadingDisabled", &levelSelectionScript::LoadingDisabled);
}

// Gives null both for an index outside the list and for an unset reference, so callers need a
// single check.
engine::GameObject* levelSelectionScript::button(int index) const {
    return scene_menus::entry(mapButtons, index, engine::Ref<engine::GameObject>()).get();
}

void levelSelectionScript::setGlow(int index, bool on) {
    if (auto* b = button(index))
        if (auto* glow = b->findChild("Glow")) glow->setActive(on);
}

void levelSelectionScript::Awake() {
    engine().time().timeScale = 1;

    // "LevelPlayed" is one past the last button once the last mission has been
    // won: every button is then open and the last one is chosen. A value no
    // mission writes (a damaged store) is treated the same way, with a
    // warning. The saved value itself is left as it is.
    const int saved = prefs::getInt(keys::kLevelPlayed, 0);
    // With ten buttons last is 9: a saved 4 opens indexes 0 to 4, a saved 10 becomes 9 without a
    // warning, and 11 or -1 becomes 9 or 0 with one. The max keeps last at 0 for an empty list,
    // since std::clamp needs a low bound no greater than the high one.
    const int last = std::max(0, static_cast<int>(mapButtons.size()) - 1);
    totalUnlockedLevel = std::clamp(saved, 0, last);
    if (saved < 0 || saved > last + 1)
        engine().log().warning("levelSelectionScript: saved \"LevelPlayed\" " + std::to_string(saved) +
                               " is outside 0.." + std::to_string(last + 1) + "; level " +
                               std::to_string(totalUnlockedLevel + 1) + " is the highest open");

    // The bound is inclusive because totalUnlockedLevel is itself an open level, so index 0 opens
    // even with nothing saved. Buttons beyond it keep the state the scene gave them; nothing here
    // locks a button.
    for (int k = 0; k <= totalUnlockedLevel; ++k) {
        engine::GameObject* b = button(k);
        if (!b) continue;
        if (auto* lock = b->findChild("Lock")) lock->setActive(false);
        if (auto* bt = b->getComponent<engine::Button>()) bt->setEnabled(true);
    }
    setGlow(totalUnlockedLevel, true);
    // Entering the map replaces any earlier choice, so playing without picking a level takes the
    // highest open one.
    prefs::setInt(keys::kLevelSelected, totalUnlockedLevel);
}

void levelSelectionScript::Start() {
    control_choice::applySavedAtStartUp(engine(), control_choice::Flow::SceneMenus);
    scene_menus::startAdRoutine(*this);
}

void levelSelectionScript::Update() {
    if (!engine().input().backKeyDown()) return;
    engine().log().info(scene_menus::kBackKeyLine);
    engine().loadScene("MainMenu");
}

// ---- choosing and playing --------------------------------------------------------

void levelSelectionScript::glowInActive() {
    for (int k = 0; k <= totalUnlockedLevel; ++k) setGlow(k, false);
}

void levelSelectionScript::OnClickLevelButton(int tag) {
    sounds::click(engine());
    // Checked before anything changes: an unknown tag leaves the glow and the saved choice as they
    // were.
    if (!button(tag)) {
        engine().log().warning("levelSelectionScript: there is no level button " + std::to_string(tag));
        return;
    }
    // Clearing comes first because it also covers the chosen button when that is open; the other
    // order would put the new glow out again.
    glowInActive();
    setGlow(tag, true);
    prefs::setInt(keys::kLevelSelected, tag);
}

void levelSelectionScript::gameplayScene() {
    sounds::click(engine());
    engine().log().info("which level is going to played" + std::to_string(prefs::getInt(keys::kLevelSelected, 0)));
    if (auto* loading = Loading.get()) loading->setActive(true);
    invoke("LoadingDisabled", kLoadingSeconds);
}

// Ends the wait begun in gameplayScene by loading the mission; the overlay itself is not switched
// off here.
void levelSelectionScript::LoadingDisabled() { engine().loadScene("GamePlay"); }

void levelSelectionScript::playuttonlicked() {
    sounds::click(engine());
    if (auto* loading = Loading.get()) loading->setActive(true);
}

void levelSelectionScript::OnClickBackButton() {
    sounds::click(engine());
    engine().loadScene("TruckSelection");
}

// ---- paging ------------------------------------------------------------------------

void levelSelectionScript::blockPaging() {
    // The block lasts 0.15 s and a page move 0.1 s, so the controls come back only after the
    // buttons have had time to arrive. It also runs for a click at either end of the range, where
    // nothing moves.
    if (auto* l = leftButton.get()) l->setEnabled(false);
    if (auto* r = rightButton.get()) r->setEnabled(false);
    invoke("buttonsEnabled", kPageBlockSeconds);
}

void levelSelectionScript::buttonsEnabled() {
    if (auto* l = leftButton.get()) l->setEnabled(true);
    if (auto* r = rightButton.get()) r->setEnabled(true);
}

void levelSelectionScript::moveButton(int buttonIndex, int positionIndex) {
    engine::GameObject* b = button(buttonIndex);
    engine::RectTransform* end =
        scene_menus::entry(positions, positionIndex, engine::Ref<engine::RectTransform>()).get();
    if (!b || !end) return;
    actions::MoveAction(*b, end->gameObject(), kPageMoveSeconds, tween::Ease::Linear, tween::LoopMode::None);
}

void levelSelectionScript::onClickLeftButton() {
    sounds::click(engine());
    blockPaging();
    // At j = 0, buttons 0 to 4 go to positions 0 to 4: button 0 leaves the visible places 1 to 4,
    // button 4 enters at 4, and j becomes 1. The last page step is at j = 5, moving buttons 5 to
    // 9.
    if (j < 0 || j >= kLastWindow) return;
    for (int m = 0; m < kMovesPerPage; ++m) moveButton(j + m, m);
    ++j;
}

void levelSelectionScript::onClickRightButton() {
    sounds::click(engine());
    blockPaging();
    // The reverse step starts at button j - 1, the one just out of view. At j = 1, buttons 0 to 4
    // go to positions 1 to 5, so button 0 returns and button 4 leaves. At j = 0 there is no
    // earlier button to bring back.
    if (j < 1 || j > kLastWindow) return;
    for (int m = 0; m < kMovesPerPage; ++m) moveButton(j - 1 + m, 1 + m);
    --j;
}
