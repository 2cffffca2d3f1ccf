/*
 * Swaps the menu screens one for another. A request names a scene, its template is looked up, the
 * screen shown is destroyed, and a fresh copy is built, recorded in the history and switched on.
 * Awake claims the single live instance and gives GameManager a callback for the level map; Start
 * then empties the history and shows the launch scene. Start and both replace methods go through
 * SetGameScene, so the rules for a swap are kept there.
 */
#include "screens/navigation_manager.h"

#include <stdexcept>

#include "core/game_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/render.h"
#include "platform/engine/single_live.h"
#include "platform/engine/ui.h"

namespace {
using Single = engine::SingleLive<NavigationManager, engine::FirstClaimWins>;

// templateFor returns a reference, so its no-match case needs an object that outlives the call.
const engine::TemplateRef kNoTemplate;

// The camera the screens' canvases render with: the one tagged
// "MainCamera", else the camera that draws the scene.
engine::Camera* mainCamera(engine::Engine& e) {
    // A tagged object without a Camera component falls through to the active camera.
    if (engine::GameObject* tagged = e.findWithTag("MainCamera"))
        if (auto* cam = tagged->getComponent<engine::Camera>()) return cam;
    return engine::Camera::active(e);
}
} // namespace

const char* gameSceneName(GameScene scene) {
    for (const auto& [value, name] : screens::kGameSceneNames)
        if (value == scene) return name;
    return "?";
}

CONVOY_REFLECT(NavigationManager) {
    r.state("navigationStack", &NavigationManager::navigationStack)
        .field("launchScene", &NavigationManager::launchScene)
        .field("GDPR", &NavigationManager::GDPR)
        .field("mainMenu", &NavigationManager::mainMenu)
        .field("selection", &NavigationManager::selection)
        .field("map", &NavigationManager::map)
        .field("loading", &NavigationManager::loading)
        .state("runningScene", &NavigationManager::runningScene)
        .method("ReplaceScene", &NavigationManager::replaceByNumber)
        .method("ReplaceSceneWithClear", &NavigationManager::replaceWithClearByNumber);
}

NavigationManager* NavigationManager::instance(engine::Engine& e) { return Single::instance(e); }

void NavigationManager::Awake() {
    engine().log().info("Awake Called");
    // An instance that loses the claim stops here and leaves the level-map request to the one that
    // holds it.
    if (!Single::claim(this)) return;
    // The run's game state asks for the level map when a copy of it goes away.
    engine::Engine& e = engine();
    // The callback captures the engine, not this component, and looks the navigation up at each
    // call, so it holds no pointer to a component that may be gone by then.
    GameManager::setLevelMapRequest(e, [&e] {
        if (NavigationManager* nav = NavigationManager::instance(e)) nav->ReplaceScene(GameScene::MAP);
        else e.log().warning("GameManager: no NavigationManager in any loaded scene; the level map is not shown");
    });
}

void NavigationManager::Start() {
    runningScene.reset();
    navigationStack.clear();
    SetGameScene(launchScene);
}

void NavigationManager::ReplaceScene(GameScene scene) { SetGameScene(scene); }

void NavigationManager::ReplaceSceneWithClear(GameScene scene) {
    navigationStack.clear();
    SetGameScene(scene);
}

const engine::TemplateRef& NavigationManager::templateFor(GameScene scene) const {
    switch (scene) {
    case GameScene::GDPR: return GDPR;
    case GameScene::MAINMENU: return mainMenu;
    case GameScene::SELECTION: return selection;
    case GameScene::MAP: return map;
    case GameScene::LOADING: return loading;
    }
    // Reached for a number that matches no case: replaceByNumber casts whatever int a binding
    // passes. The empty template then makes SetGameScene keep the screen that is up.
    return kNoTemplate;
}

void NavigationManager::SetGameScene(GameScene scene) {
    const engine::TemplateRef& screenTemplate = templateFor(scene);
    if (!screenTemplate) {
        // Nothing to show: keep the screen that is up rather than leave none.
        engine().log().warning("NavigationManager: no screen template for " + std::string(gameSceneName(scene)) +
                               " (" + std::to_string(static_cast<int>(scene)) + "); the screen stays");
        return;
    }
    // A screen destroyed with its scene reads as none here.
    if (engine::GameObject* shown = runningScene.get(); shown && !shown->destroyPending()) engine().destroy(shown);
    runningScene = engine::Ref<engine::GameObject>(GetGameSceneInstance(screenTemplate));
    navigationStack.push_back(scene);
    if (engine::GameObject* shown = runningScene.get()) shown->setActive(true);
}

engine::GameObject* NavigationManager::GetGameSceneInstance(const engine::TemplateRef& screenTemplate) {
    if (!screenTemplate) return nullptr;
    engine::Engine& e = engine();
    engine::GameObject* copy = nullptr;
    try {
        // An exception while building is logged and turned into null, so it does not reach whoever
        // asked for the screen.
        copy = e.instantiate(*screenTemplate);
    } catch (const std::exception& ex) {
        engine().log().error("NavigationManager: screen " + screenTemplate->name + " could not be built: " + ex.what());
        return nullptr;
    }
    if (!copy) return nullptr;
    copy->setName(screenTemplate->name);
    // The camera is looked up for each copy, so the canvas gets the one present when the screen is
    // built.
    if (auto* canvas = copy->getComponent<engine::Canvas>()) canvas->camera = engine::Ref<engine::Camera>(mainCamera(e));
    return copy;
}
