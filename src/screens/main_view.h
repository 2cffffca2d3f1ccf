#pragma once

#include <memory>

#include "platform/engine/audio.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// The main menu of the one-scene menu flow, in front of the live 3D
// backdrop: a loading image for 3 s, then the truck's engine start and idle
// and, on the first visit of a run, the truck's animation. The back key
// asks before quitting.
class MainView : public engine::Component {
    CONVOY_COMPONENT(MainView)
public:
    // Configured
    engine::Ref<engine::GameObject> quitPopup; // may be empty: the back key quits at once
    engine::Ref<engine::Text> currency;
    engine::Ref<engine::GameObject> videoCoinsRewardedMsg;
    engine::Ref<engine::GameObject> videoNotAvailableMsg;
    engine::Ref<engine::GameObject> LoadingImage;
    std::shared_ptr<engine::AudioClip> EngineStartSound;
    std::shared_ptr<engine::AudioClip> EngineRunningSound;

    // Found in the backdrop 0.2 s after the screen opens
    engine::Ref<engine::GameObject> LiveScene;
    engine::Ref<engine::GameObject> MainViewCamera;
    engine::Ref<engine::GameObject> SelectionViewCamera;
    engine::Ref<engine::GameObject> MainViewTruck;
    engine::Ref<engine::AudioSource> EngineSource;

    void OnPlayButtonClicked();
    void OnRateUsButtonClicked();
    void OnMoreFunButtonClicked();
    void OnRewardButtonClicked();
    void OnAddCurrencyButtonClicked();
    void OnPrivacyPolicyButtonClicked();
    void OnQuitNoButtonClicked();
    void OnQuitYesButtonClicked();

    void EnableLiveScene();
    engine::Routine Loading();
    engine::Routine EngineRunning();
    void ShowMonetizationAd();
    void HideNotifications();

    void Awake() override;
    void Update() override;

private:
    void showNotice(const engine::Ref<engine::GameObject>& notice);
    void offerRewardVideo();
    bool warned_ = false;
};
