#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

// The level map of the scene "LevelSelection": ten level buttons that page
// sideways four at a time, unlocked up to the saved "LevelPlayed", a glow on
// the chosen level, and the mission scene "GamePlay" loaded with the choice
// in "LevelSelected".
class levelSelectionScript : public engine::Component {
    CONVOY_COMPONENT(levelSelectionScript)
public:
    // ---- configured ------------------------------------------------------
    // The level buttons, index 0 = first level; each has a Button and the
    // children "Lock" and "Glow". The scene ships them all locked.
    std::vector<engine::Ref<engine::GameObject>> mapButtons;
    // Paging end-points 0..5; at entry buttons 0..3 stand on 1..4.
    std::vector<engine::Ref<engine::RectTransform>> positions;
    engine::Ref<engine::Button> leftButton;
    engine::Ref<engine::Button> rightButton;
    engine::Ref<engine::GameObject> Loading;

    // ---- state -------------------------------------------------------------
    // Index of the highest unlocked level.
    int totalUnlockedLevel = 0;
    // Page window: the first of the four buttons in view, 0..kLastWindow.
    int j = 0;

    static constexpr int kLastWindow = 6;
    static constexpr int kMovesPerPage = 5;
    static constexpr float kPageMoveSeconds = 0.1f;
    static constexpr double kPageBlockSeconds = 0.15;
    static constexpr double kLoadingSeconds = 2.0;

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- controls ----------------------------------------------------------
    void OnClickLevelButton(int tag);
    void gameplayScene();
    void playuttonlicked();
    void OnClickBackButton();
    void onClickLeftButton();
    void onClickRightButton();

    // ---- delayed calls -------------------------------------------------------
    void buttonsEnabled();
    void LoadingDisabled();

    void glowInActive();

private:
    engine::GameObject* button(int index) const;
    void setGlow(int index, bool on);
    void blockPaging();
    void moveButton(int buttonIndex, int positionIndex);
};
