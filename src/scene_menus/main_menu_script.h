#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

// The title menu of the scene "MainMenu". On entry it asks for a top banner,
// slides the title and the three menu controls in one after another and
// schedules an interstitial; its controls lead to the truck selection scene,
// the publisher's page, this game's store page and the privacy policy. The
// back key quits.
class mainMenuScript : public engine::Component {
    CONVOY_COMPONENT(mainMenuScript)
public:
    // ---- configured ------------------------------------------------------
    engine::Ref<engine::GameObject> title;
    engine::Ref<engine::GameObject> moreButton;
    engine::Ref<engine::GameObject> rate;
    engine::Ref<engine::GameObject> playButton;
    // Where the four slide to (their world x and y).
    engine::Ref<engine::RectTransform> titleEndPoint;
    engine::Ref<engine::RectTransform> moreEndPoint;
    engine::Ref<engine::RectTransform> rateEndPoint;
    engine::Ref<engine::RectTransform> playEndPoint;
    engine::Ref<engine::GameObject> Loading;

    // Seconds of one entrance move, and the gap between two links of the chain.
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr double kNextLinkDelay = 0.5;
    // The loading overlay stays up this long before the truck selection opens.
    static constexpr double kLoadingSeconds = 2.0;

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- controls ----------------------------------------------------------
    void play();
    void Trucks();
    void moreApps();
    void RateUs();
    void OnClickPrivacy();

    // ---- the entrance chain and the delayed scene change -------------------
    void titleComesIn();
    void moreButtonComes();
    void rateusButtonComes();
    void playButtonComes();
    void goToNextScene();

private:
    void slide(const engine::Ref<engine::GameObject>& object, const engine::Ref<engine::RectTransform>& endPoint,
               const char* what);
};
