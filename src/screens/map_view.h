#pragma once

#include <string>
#include <vector>

#include "core/car_item.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

// The level map of the one-scene menu flow: fifteen level buttons on a map
// that pages sideways, with locks, earned stars and the chosen level's
// requirements; a level starts through the loading screen once the vehicle
// its group needs has been bought.
class MapView : public engine::Component {
    CONVOY_COMPONENT(MapView)
public:
    // Configured
    engine::Ref<engine::Text> currency;
    engine::Ref<engine::GameObject> title;
    engine::Ref<engine::GameObject> titleEndPoint;
    engine::Ref<engine::GameObject> videoCoinsRewardedMsg;
    engine::Ref<engine::GameObject> videoNotAvailableMsg;
    engine::Ref<engine::GameObject> upgrade; // "a better vehicle is needed"; dismissed by a control of its own
    engine::Ref<engine::Text> handlingText;   // may be empty
    engine::Ref<engine::Text> gripText;       // may be empty
    engine::Ref<engine::Text> suspensionText; // may be empty
    engine::Ref<engine::GameObject> map;
    engine::Ref<engine::GameObject> hudInfo;
    std::vector<engine::Ref<engine::GameObject>> levels;     // catalog order
    std::vector<engine::Ref<engine::GameObject>> mapButtons; // paging order
    std::vector<engine::Ref<engine::GameObject>> positions;  // paging end-points 0..5
    engine::Ref<engine::Button> leftButton;
    engine::Ref<engine::Button> rightButton;

    // State
    int j = 0; // first of the four level buttons in view, 0..11
    int selectedIndex = 0;
    std::vector<CarItem> carsDataList;
    bool Truck2 = false;
    bool Truck3 = false;
    bool Truck4 = false;
    bool Truck5 = false;

    void OnLevelButtonClicked(int value);
    void OnPlayButtonClicked();
    void OnBackButtonClicked();
    void OnAddCurrencyButtonClicked();
    void onClickLeftButton();
    void onClickRightButton();

    void SetViewContents();
    void buttonsEnabled();
    void HideNotifications();

    // The steps of opening and choosing, by their own names.
    void SetData();
    void CheckTruckIsUnlocked(const std::string& name);
    int GetMaxLevelUnlockedIndex() const;
    void SetMapState();
    void SetLevelHudInfo();
    void CheckVehicle(int level);

    void Start() override;
    void Update() override;

private:
    void showNotice(const engine::Ref<engine::GameObject>& notice);
    void disablePaging();
    void page(int firstButton, int firstEndPoint);
    bool warned_ = false;
};
