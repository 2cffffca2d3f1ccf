/*
 * Runs the title menu: Start applies the saved controls, asks for the banner, starts the ad wait
 * and then sets off an entrance chain in which each link slides one object and, except for the
 * last, schedules the next by name. The controls either open a configured page through settings or
 * lead to the truck selection, play after a delay and Trucks at once.
 */
#include "scene_menus/main_menu_script.h"

#include "core/control_choice.h"
#include "core/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "scene_menus/menu_common.h"
#include "screens/tween_actions.h"
#include "services/sound_manager.h"

CONVOY_REFLECT(mainMenuScript) {
    r.field("title", &mainMenuScript::title)
        .field("moreButton", &mainMenuScript::moreButton)
        .field("rate", &mainMenuScript::rate)
        .field("playButton", &mainMenuScript::playButton)
        .field("titleEndPoint", &mainMenuScript::titleEndPoint)
        .field("moreEndPoint", &mainMenuScript::moreEndPoint)
        .field("rateEndPoint", &mainMenuScript::rateEndPoint)
        .field("playEndPoint", &mainMenuScript::playEndPoint)
        .field("Loading", &mainMenuScript::Loading)
        .method("play", &mainMenuScript::play)
        .method("Trucks", &mainMenuScript::Trucks)
        .method("moreApps", &mainMenuScript::moreApps)
        .method("RateUs", &mainMenuScript::RateUs)
        .method("OnClickPrivacy", &mainMenuScript::OnClickPrivacy)
        .method("titleComesIn", &mainMenuScript::titleComesIn)
        .method("moreButtonComes", &mainMenuScript::moreButtonComes)
        .method("rateusButtonComes", &mainMenuScript::rateusButtonComes)
        .method("playButtonComes", &mainMenuScript::playButtonComes)
        .method("goToNextScene", &mainMenuScript::goToNextScene);
}

namespace {
// Shared by goToNextScene and Trucks, so both ways out of the menu reach the same scene.
constexpr const char* kNextScene = "TruckSelection";
}

void mainMenuScript::Awake() {
    // The ad routine waits in game time, so a time scale left at 0 would hold it back for good.
    engine().time().timeScale = 1;
    if (auto* loading = Loading.get()) loading->setActive(false);
}

void mainMenuScript::Start() {
    control_choice::applySavedAtStartUp(engine(), control_choice::Flow::SceneMenus);
    scene_menus::requestTopBanner(engine());
    // With the default delay of 3 s the request comes after the entrance, whose last slide starts
    // at 1.5 s and ends at 2 s.
    scene_menus::startAdRoutine(*this);
    titleComesIn();
}

void mainMenuScript::Update() {
    if (!engine().input().backKeyDown()) return;
    engine().log().info(scene_menus::kBackKeyLine);
    engine().app().quit();
}

// ---- entrance chain ------------------------------------------------------------

void mainMenuScript::slide(const engine::Ref<engine::GameObject>& object,
                           const engine::Ref<engine::RectTransform>& endPoint, const char* what) {
    engine::GameObject* o = object.get();
    engine::RectTransform* end = endPoint.get();
    // Only this move is dropped. The caller schedules the next link itself, so one missing object
    // does not stop the controls that follow it.
    if (!o || !end) {
        engine().log().warning(std::string("mainMenuScript: ") + what + " or its end-point is not set; it stays put");
        return;
    }
    actions::MoveAction(*o, end->gameObject(), kSlideSeconds, tween::Ease::EaseInBounce, tween::LoopMode::None);
}

void mainMenuScript::titleComesIn() {
    slide(title, titleEndPoint, "title");
    // The delay equals the slide time, both 0.5 s, so each control sets off as the one before it
    // lands: at 0, 0.5, 1 and 1.5 s.
    invoke("moreButtonComes", kNextLinkDelay);
}

void mainMenuScript::moreButtonComes() {
    slide(moreButton, moreEndPoint, "moreButton");
    invoke("rateusButtonComes", kNextLinkDelay);
}

void mainMenuScript::rateusButtonComes() {
    slide(rate, rateEndPoint, "rate");
    invoke("playButtonComes", kNextLinkDelay);
}

void mainMenuScript::playButtonComes() { slide(playButton, playEndPoint, "playButton"); }

// ---- controls --------------------------------------------------------------------

void mainMenuScript::play() {
    sounds::click(engine());
    if (auto* loading = Loading.get()) loading->setActive(true);
    // The load is left to goToNextScene so that the overlay is on screen for kLoadingSeconds
    // first.
    invoke("goToNextScene", kLoadingSeconds);
}

void mainMenuScript::goToNextScene() { engine().loadScene(kNextScene); }

// Reaches the same scene as play, but with no click sound and no wait after the overlay is
// switched on.
void mainMenuScript::Trucks() {
    if (auto* loading = Loading.get()) loading->setActive(true);
    engine().loadScene(kNextScene);
}

void mainMenuScript::moreApps() {
    sounds::click(engine());
    settings::openConfiguredPage(engine(), settings::kPublisherPageUrl);
}

void mainMenuScript::RateUs() {
    sounds::click(engine());
    settings::openConfiguredPage(engine(), settings::kStorePageUrl);
}

void mainMenuScript::OnClickPrivacy() { settings::openConfiguredPage(engine(), settings::kPrivacyPolicyUrl); }
