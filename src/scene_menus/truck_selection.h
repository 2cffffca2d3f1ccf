#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

// The garage of the scene "TruckSelection": one truck on the stand at a time
// with four rating bars, browsing in a ring, buying locked trucks with the
// saved "Cash", the choice of on-screen driving controls, and the hand-over
// of the chosen truck to the mission through "SelectedTruck".
class truckSelection : public engine::Component {
    CONVOY_COMPONENT(truckSelection)
public:
    // ---- configured ------------------------------------------------------
    // The truck models; index i is truck number i + 1.
    std::vector<engine::Ref<engine::GameObject>> trucks;
    // The truck shown first on entry; afterwards the one shown.
    int selectedTruck = 0;
    // Ratings 0..1, one per truck.
    std::vector<float> speed;
    std::vector<float> brake;
    std::vector<float> acceleration;
    std::vector<float> stability;
    engine::Ref<engine::Image> speedBar;
    engine::Ref<engine::Image> brakeBar;
    engine::Ref<engine::Image> AccelerationBar;
    engine::Ref<engine::Image> stabilityBar;
    // Prices in "Cash", one per truck.
    std::vector<int> cost;
    // One per truck, true = locked; overwritten from the saved keys on entry
    // and after every purchase.
    std::vector<bool> lockStatus;
    engine::Ref<engine::Text> CashText;
    engine::Ref<engine::Text> CostText;
    engine::Ref<engine::GameObject> BuyDialogue;
    engine::Ref<engine::GameObject> BuyButton;
    engine::Ref<engine::GameObject> PlayButton;
    engine::Ref<engine::GameObject> Loading;
    // The control-selection panel, hidden at scale (0, 0, 0).
    engine::Ref<engine::GameObject> ControlSelection;
    // The two control choices; each has a child "Image", its selection mark.
    engine::Ref<engine::GameObject> Steering;
    engine::Ref<engine::GameObject> Arrow;
    // Shown while the shown truck is the one in use (the saved selection); may be empty.
    engine::Ref<engine::GameObject> InUse;

    static constexpr double kLoadingSeconds = 2.0;
    static constexpr float kPanelSeconds = 0.3f;

    void Start() override;
    void Update() override;

    // ---- controls ----------------------------------------------------------
    void LeftButtonClicked();
    void RightButtonClicked();
    void BuyButtonClicked();
    void SelectButtonClicked();
    void BackButton();
    void WatchVideoClicked();
    void onClickControlButton();
    void onClickControlsButton(int i);

    // Called 2 s after select.
    void GotoSelectionScene();

    // ---- steps -------------------------------------------------------------
    void checkLockStatus();
    void showSelectedTruck(int index);
    void showBuyDialogue();
    void hideBuyDialogue();
    void UpdateCashBar();
    void markControlInForce();

private:
    int truckCount() const { return static_cast<int>(trucks.size()); }
    bool locked(int index) const;
    void checkConfiguration();
    static void setMark(const engine::Ref<engine::GameObject>& choice, bool on);
};
