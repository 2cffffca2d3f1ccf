#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

// The settings panel, opened from the title and from the pause panel: music
// and sound volumes in steps of a tenth, the driving controls (arrow buttons,
// steering wheel, joystick), the picture quality (a GraphicsToggle row), and
// "Reset progress" behind a confirmation. Every change applies at once and is
// saved. Touch presses its buttons; keys move through its rows (up and down),
// change the selected one (left and right: its "Less" and "More" buttons) and
// press it (Enter); the back key closes the confirmation, then the panel, and
// reaches nothing under it while the panel is open.
class SettingsPanel : public engine::Component {
    CONVOY_COMPONENT(SettingsPanel)
public:
    // ---- configured ----------------------------------------------------------
    engine::Ref<engine::GameObject> panel;        // shown by its active flag
    engine::Ref<engine::GameObject> confirmPanel; // the reset's confirmation, over the panel
    engine::Ref<engine::Text> musicText, soundText, controlText;
    engine::Ref<engine::Image> musicBar, soundBar; // filled by the volume
    // The rows keys move through, top to bottom. A row may carry a Button of
    // its own (pressed by Enter), children "Less" and "More" with Buttons
    // (left and right) and a child "Selected" shown while the row is chosen.
    std::vector<engine::Ref<engine::GameObject>> rows;
    // Hidden while the panel is open (the pause panel under it), shown again on close.
    std::vector<engine::Ref<engine::GameObject>> hideWhileOpen;
    std::string sceneAfterReset = "MainMenu"; // loaded once progress is reset

    // ---- state -------------------------------------------------------------
    bool isOpen = false;
    bool confirming = false;
    int selected = 0;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // ---- controls -------------------------------------------------------------
    void onClickSettingsButton();
    void onClickCloseSettings();
    void onClickMusicLess();
    void onClickMusicMore();
    void onClickSoundLess();
    void onClickSoundMore();
    void onClickControlMode(); // the next of the three modes
    void onClickResetProgress();
    void onClickConfirmReset();
    void onClickCancelReset();

    // ---- keys (also what the window's keys call) --------------------------------
    void selectNext();
    void selectPrevious();
    void decreaseSelected();
    void increaseSelected();
    void pressSelected();

private:
    void show();
    void markSelected();
    void pressChild(const char* name);

    bool keysUsed_ = false; // since opening: the chosen row is marked
};
