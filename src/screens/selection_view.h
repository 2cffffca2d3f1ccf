#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

// The garage of the one-scene menu flow: one vehicle at a time on the stand
// with its three ratings, browsing the five in a ring, buying the next one
// in line, choosing the on-screen driving control, and on to the level map.
class SelectionView : public engine::Component {
    CONVOY_COMPONENT(SelectionView)
public:
    // Configured
    engine::Ref<engine::GameObject> title; // may be empty
    engine::Ref<engine::GameObject> titleEndPoint;
    engine::Ref<engine::Text> currency;
    engine::Ref<engine::GameObject> lessCurrencyMsg;
    engine::Ref<engine::GameObject> vehicleUnlockedMsg;
    engine::Ref<engine::GameObject> videoCoinsRewardedMsg;
    engine::Ref<engine::GameObject> videoNotAvailableMsg;
    engine::Ref<engine::GameObject> lockSprite;
    engine::Ref<engine::GameObject> buyButton;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::GameObject> goButton;
    engine::Ref<engine::Image> handlingBar;
    engine::Ref<engine::Image> gripBar;
    engine::Ref<engine::Image> suspensionBar;
    engine::Ref<engine::Text> handlingText;
    engine::Ref<engine::Text> gripText;
    engine::Ref<engine::Text> suspensionText;
    engine::Ref<engine::GameObject> ControlSelection;
    engine::Ref<engine::GameObject> Steering;
    engine::Ref<engine::GameObject> Arrow;
    engine::Ref<engine::GameObject> Joystick;
    // Shown while the vehicle on the stand is the one in use (may be empty).
    engine::Ref<engine::GameObject> inUseMark;

    // State
    std::vector<engine::Ref<engine::GameObject>> cars; // the models on the stand, catalog order
    int selectedIndex = 0;
    int UpgradeCount = 0;
    engine::Ref<engine::GameObject> LiveScene;
    engine::Ref<engine::GameObject> SelectionViewCamera;

    void OnLeftArrowButtonClicked();
    void OnRightArrowButtonClicked();
    void OnBuyButtonClicked();
    void OnPlayButtonClicked();
    void OnBackButtonClicked();
    void OnAddCurrencyButtonClicked();
    void OnControlSelectionButtonClick();
    void OnArrowSteerClick(int i);

    void SetViewContents();
    void HideNotifications();

    void Start() override;
    void Update() override;

private:
    void markSavedControl();
    void showOnStand();
    void hideFromStand(std::size_t index);
    void browse(int step);
    void showNotice(const engine::Ref<engine::GameObject>& notice);
    bool warned_ = false;
    int inUse_ = 0; // the vehicle in use on entry: the game state's selection (the first when none)
};
