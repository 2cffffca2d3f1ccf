/*
 * Lets the player pick a level on a paged map and starts it if the matching truck is owned. Start
 * reads the truck locks into the Truck2 to Truck5 flags and clears the chosen level; a tenth of a
 * second later SetViewContents chooses one, hides what the level records rule out and brings the
 * panels in. From then on gm->selectedLevel is the state the methods share: level buttons move it,
 * the HUD texts show its requirements, and Play turns its id into a number for CheckVehicle.
 * Paging is separate and touches only the window start j and the button positions.
 */
#include "screens/map_view.h"

#include <charconv>
#include <optional>

#include "core/data_provider.h"
#include "core/game_manager.h"
#include "core/game_utils.h"
#include "core/prefs.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/tween/tween.h"
#include "screens/navigation_manager.h"
#include "screens/screen_support.h"
#include "screens/tween_actions.h"
#include "services/universal_analytics.h"

namespace {
constexpr double kContentsDelay = 0.1;
constexpr double kPagingPause = 0.15;
constexpr float kPageMoveSeconds = 0.1f;
constexpr float kMapPopSeconds = 0.1f;
constexpr float kHudPopSeconds = 0.15f;
constexpr float kTitleSeconds = 0.5f;
// The window starts at j = 0 to 11: with fifteen buttons counted from 0, j = 11 shows buttons 11
// to 14, the last four.
constexpr int kWindowLast = 11;   // the window shows buttons j..j+3 of fifteen
constexpr int kButtonsMoved = 5; // a page step moves the window and the button leaving it

// A level number as the records keep it ("1".."15").
std::optional<int> levelNumber(const std::string& id) {
    int n = 0;
    const char* end = id.data() + id.size();
    auto [p, ec] = std::from_chars(id.data(), end, n);
    // The number must fill the whole id: "12" gives 12, while "12a" and an empty id give nullopt.
    if (ec != std::errc() || p != end) return std::nullopt;
    return n;
}

tween::TweenParams popIn(float seconds) {
    tween::TweenParams p;
    p.duration = seconds;
    p.ease = tween::Ease::EaseInOutBounce;
    return p;
}

void console(const std::string& line) { engine::log().info(line); }

template <class T>
T* at(const std::vector<engine::Ref<T>>& list, int i) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
} // namespace

CONVOY_REFLECT(MapView) {
    r.field("currency", &MapView::currency)
        .field("title", &MapView::title)
        .field("titleEndPoint", &MapView::titleEndPoint)
        .field("videoCoinsRewardedMsg", &MapView::videoCoinsRewardedMsg)
        .field("videoNotAvailableMsg", &MapView::videoNotAvailableMsg)
        .field("upgrade", &MapView::upgrade)
        .field("handlingText", &MapView::handlingText)
        .field("gripText", &MapView::gripText)
        .field("suspensionText", &MapView::suspensionText)
        .field("map", &MapView::map)
        .field("hudInfo", &MapView::hudInfo)
        .field("levels", &MapView::levels)
        .field("mapButtons", &MapView::mapButtons)
        .field("positions", &MapView::positions)
        .field("leftButton", &MapView::leftButton)
        .field("rightButton", &MapView::rightButton)
        .state("j", &MapView::j)
        .state("selectedIndex", &MapView::selectedIndex)
        .computed("carsDataList",
                  [](const MapView& m) {
                      engine::Json out = engine::Json::array();
                      for (const auto& c : m.carsDataList) out.push_back(toJson(c));
                      return out;
                  })
        .state("Truck2", &MapView::Truck2)
        .state("Truck3", &MapView::Truck3)
        .state("Truck4", &MapView::Truck4)
        .state("Truck5", &MapView::Truck5)
        .method("OnLevelButtonClicked", &MapView::OnLevelButtonClicked)
        .method("OnPlayButtonClicked", &MapView::OnPlayButtonClicked)
        .method("OnBackButtonClicked", &MapView::OnBackButtonClicked)
        .method("OnAddCurrencyButtonClicked", &MapView::OnAddCurrencyButtonClicked)
        .method("onClickLeftButton", &MapView::onClickLeftButton)
        .method("onClickRightButton", &MapView::onClickRightButton)
        .method("SetViewContents", &MapView::SetViewContents)
        .method("buttonsEnabled", &MapView::buttonsEnabled)
        .method("HideNotifications", &MapView::HideNotifications);
}

void MapView::Start() {
    UniversalAnalytics::LogScreenView(engine(), "Map View");
    GameManager* gm = game_state::require(engine(), "MapView");
    if (gm) gm->isVideoRewardEarned = false;
    // SetData only ever sets these flags to true, so they are reset before it runs.
    Truck2 = Truck3 = Truck4 = Truck5 = false;
    SetData();
    if (gm) {
        screens::setText(currency, std::to_string(gm->curreny));
        gm->selectedLevel = nullptr;
    }
    invoke("SetViewContents", kContentsDelay);
}

void MapView::Update() {
    GameManager* gm = screens::gameStateFor(engine(), "MapView", warned_);
    if (gm && gm->isVideoRewardEarned) {
        showNotice(videoCoinsRewardedMsg);
        screens::setText(currency, std::to_string(gm->curreny));
        gm->isVideoRewardEarned = false;
    }
    if (engine().input().backKeyDown()) OnBackButtonClicked();
}

// Which vehicles have been bought, from the saved locks (the first is always owned).
void MapView::SetData() {
    carsDataList = DataProvider::GetCarsDataList();
    for (std::size_t i = 1; i < carsDataList.size(); ++i) {
        // A truck with no saved key reads as 1, locked, so only a stored 0 counts as bought.
        const int locked = prefs::getInt(carsDataList[i].baseName + GameUtils::TAG_IS_LOCKED, 1);
        console("CheckStatus");
        if (locked == 0) {
            CheckTruckIsUnlocked(carsDataList[i].baseName);
            console("StatusLockedOrNot");
        }
    }
}

void MapView::CheckTruckIsUnlocked(const std::string& name) {
    if (name == "Truck2") Truck2 = true;
    else if (name == "Truck3") Truck3 = true;
    else if (name == "Truck4") Truck4 = true;
    else if (name == "Truck5") Truck5 = true;
}

// Walks forward until the next level is locked, so an open level behind a locked one is not
// reached: with indexes 0 to 2 open, 3 locked and 4 open the result is 2. Index 0 is not tested,
// and an empty list also gives 0, which is why SetViewContents checks for an empty list first.
int MapView::GetMaxLevelUnlockedIndex() const {
    GameManager* gm = GameManager::instance(engine());
    if (!gm) return 0;
    const auto& list = gm->levelsDataList;
    int i = 0;
    while (static_cast<std::size_t>(i) + 1 < list.size() && !list[static_cast<std::size_t>(i) + 1].isLocked) ++i;
    return i;
}

void MapView::SetViewContents() {
    GameManager* gm = game_state::require(engine(), "MapView");
    if (!gm || gm->levelsDataList.empty()) return;
    std::optional<int> chosen;
    if (gm->selectedLevel) chosen = levelNumber(gm->selectedLevel->id);
    if (chosen && *chosen >= 1 && static_cast<std::size_t>(*chosen) <= gm->levelsDataList.size()) {
        // Start cleared the choice, so this branch is for a level clicked before this delayed step
        // ran; OnLevelButtonClicked has handled its Glow already. Id "5" gives index 4.
        selectedIndex = *chosen - 1;
    } else {
        selectedIndex = GetMaxLevelUnlockedIndex();
        if (engine::GameObject* button = at(levels, selectedIndex))
            if (engine::GameObject* glow = button->findChild("Glow")) glow->setActive(true);
    }
    // A pointer into levelsDataList, not a copy, so the list's entries must stay where they are
    // while a level is chosen.
    gm->selectedLevel = &gm->levelsDataList[static_cast<std::size_t>(selectedIndex)];
    SetMapState();
    SetLevelHudInfo();

    if (engine::GameObject* m = map.get()) tween::scaleTo(*m, {1, 1, 1}, popIn(kMapPopSeconds));
    if (engine::GameObject* h = hudInfo.get()) tween::scaleTo(*h, {1, 1, 1}, popIn(kHudPopSeconds));
    if (engine::GameObject* t = title.get()) {
        const float y = titleEndPoint ? titleEndPoint->transform().position().y : t->transform().position().y;
        tween::moveTo(*t, t->transform().position().x, y, popIn(kTitleSeconds));
    }
}

// Only hides objects and shows none, so it counts on a scene that opens with locks, stars and gold
// visible. Paths begin with the button's name, which therefore has to be unique among the level
// buttons.
void MapView::SetMapState() {
    GameManager* gm = GameManager::instance(engine());
    if (!gm) return;
    auto hide = [this](const std::string& path) {
        if (engine::GameObject* o = screens::findActiveByPath(engine(), path)) o->setActive(false);
    };
    for (std::size_t k = 0; k < gm->levelsDataList.size(); ++k) {
        engine::GameObject* button = at(levels, static_cast<int>(k));
        if (!button) continue;
        const LevelItem& level = gm->levelsDataList[k];
        const std::string& n = button->name();
        const int earned = level.earnedStars;
        // If the maximum were 3 and the level had 1 star, either loop would run for s = 3 and 2; a
        // locked level loses the whole star, an open one just the Gold inside it.
        if (level.isLocked) {
            // A locked level keeps its lock; its unearned star frames go.
            for (int s = GameUtils::MAX_STARS_TO_EARN; s > earned && s >= 1; --s) hide(n + "/Stars/Star" + std::to_string(s));
        } else {
            hide(n + "/Lock");
            if (earned == GameUtils::MAX_STARS_TO_EARN) continue;
            // Unearned stars show an empty frame, earned ones their gold.
            for (int s = GameUtils::MAX_STARS_TO_EARN; s > earned && s >= 1; --s)
                hide(n + "/Stars/Star" + std::to_string(s) + "/Gold");
        }
    }
}

void MapView::SetLevelHudInfo() {
    GameManager* gm = GameManager::instance(engine());
    if (!gm || !gm->selectedLevel) return;
    const LevelItem& level = *gm->selectedLevel;
    screens::setText(handlingText, std::to_string(level.handlingRequired) + "%");
    screens::setText(gripText, std::to_string(level.gripRequired) + "%");
    screens::setText(suspensionText, std::to_string(level.suspensionRequired) + "%");
}

// value is the level number, counted from 1. A locked or unknown level returns before
// gm->selectedLevel changes, so Play still starts the earlier choice.
void MapView::OnLevelButtonClicked(int value) {
    selectedIndex = value - 1;
    GameManager* gm = game_state::require(engine(), "MapView");
    if (!gm) return;
    if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= gm->levelsDataList.size()) {
        engine().log().warning("MapView: there is no level " + std::to_string(value));
        return;
    }
    LevelItem& level = gm->levelsDataList[static_cast<std::size_t>(selectedIndex)];
    gm->LogDebug("Level Clicked Index: " + level.baseName);
    if (level.isLocked) return;
    // The old Glow goes off before the new one is lit, because the search is by name alone and
    // could otherwise hit the new one.
    if (engine::GameObject* shown = engine().find("Glow")) shown->setActive(false);
    if (engine::GameObject* button = at(levels, selectedIndex))
        if (engine::GameObject* glow = button->findChild("Glow")) glow->setActive(true);
    gm->selectedLevel = &level;
    SetLevelHudInfo();
}

void MapView::OnPlayButtonClicked() {
    game_state::logDebug(engine(), "Play Clicked");
    GameManager* gm = game_state::require(engine(), "MapView");
    if (!gm) return;
    if (!gm->selectedLevel) {
        engine().log().warning("MapView: no level is chosen yet; nothing starts");
        return;
    }
    const std::optional<int> number = levelNumber(gm->selectedLevel->id);
    // An id that is no number becomes 0, which lies in no range of CheckVehicle, so nothing
    // starts.
    CheckVehicle(number.value_or(0));
}

// Levels 1 to 3 need no purchase and each later group of three needs its own truck: level 8 asks
// for Truck3, level 13 for Truck5. The flags date from Start, so they show the purchases saved by
// then.
void MapView::CheckVehicle(int level) {
    NavigationManager* nav = NavigationManager::instance(engine());
    auto load = [nav] {
        if (nav) nav->ReplaceScene(GameScene::LOADING);
        else engine::log().warning("MapView: no NavigationManager in any loaded scene; the loading screen is not shown");
    };
    if (level >= 1 && level <= 3) {
        load();
        return;
    }
    bool bought = false;
    bool activate = false;
    if (level >= 4 && level <= 6) {
        bought = Truck2;
    } else if (level >= 7 && level <= 9) {
        bought = Truck3;
    } else if (level >= 10 && level <= 12) {
        bought = Truck4;
        activate = true;
    } else if (level >= 13 && level <= 15) {
        bought = Truck5;
        activate = true;
    } else {
        return;
    }
    if (bought) {
        load();
        console("Loading");
        return;
    }
    if (engine::GameObject* notice = upgrade.get()) {
        actions::ShowNotificationWithScale(*notice);
        // For levels 10 to 15 the notice is also switched on after the scale call; for 4 to 9 its
        // active state is left to that call.
        if (activate) notice->setActive(true);
    }
    console("Upgrade");
}

// The 0.15 s pause is longer than the 0.1 s move, so the buttons come back after the slide should
// have ended and a click does not start a new one halfway. At either end of the map the pause
// happens too, though nothing moves.
void MapView::disablePaging() {
    if (engine::Button* b = leftButton.get()) b->setEnabled(false);
    if (engine::Button* b = rightButton.get()) b->setEnabled(false);
    invoke("buttonsEnabled", kPagingPause);
}

void MapView::buttonsEnabled() {
    if (engine::Button* b = leftButton.get()) b->setEnabled(true);
    if (engine::Button* b = rightButton.get()) b->setEnabled(true);
}

// Sends five neighbouring buttons to five neighbouring positions, where positions 1 to 4 are the
// window and 0 and 5 lie just outside it. From j = 0 the left button sends buttons 0 to 4 to
// positions 0 to 4, so button 0 leaves; from j = 1 the right button sends the same five to
// positions 1 to 5, so button 4 leaves. A missing button or position is skipped.
void MapView::page(int firstButton, int firstEndPoint) {
    for (int m = 0; m < kButtonsMoved; ++m) {
        engine::GameObject* button = at(mapButtons, firstButton + m);
        engine::GameObject* end = at(positions, firstEndPoint + m);
        if (button && end) actions::MoveAction(*button, *end, kPageMoveSeconds, tween::Ease::Linear, tween::LoopMode::None);
    }
}

// Brings higher level numbers into view.
void MapView::onClickLeftButton() {
    disablePaging();
    if (j < 0 || j >= kWindowLast) return;
    page(j, 0);
    ++j;
}

void MapView::onClickRightButton() {
    disablePaging();
    if (j < 1 || j > kWindowLast) return;
    page(j - 1, 1);
    --j;
}

void MapView::OnAddCurrencyButtonClicked() {
    game_state::logDebug(engine(), "AddCurrency Clicked");
    // A reward video is never on offer in this flow; when one is, nothing happens here.
    if (GameManager* gm = game_state::require(engine(), "MapView"); gm && !gm->isRewardedVideoAvailable)
        showNotice(videoNotAvailableMsg);
}

void MapView::OnBackButtonClicked() {
    game_state::logDebug(engine(), "Back Clicked");
    if (NavigationManager* nav = NavigationManager::instance(engine())) nav->ReplaceScene(GameScene::SELECTION);
    else engine().log().warning("MapView: no NavigationManager in any loaded scene; the garage is not shown");
}

void MapView::showNotice(const engine::Ref<engine::GameObject>& notice) {
    if (engine::GameObject* n = notice.get()) actions::ShowNotificationWithScaleAction(*n, gameObject());
}

void MapView::HideNotifications() { actions::HideNotifications({videoCoinsRewardedMsg, videoNotAvailableMsg}); }
