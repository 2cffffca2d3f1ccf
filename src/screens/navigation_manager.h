#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object_template.h"
#include "platform/engine/ref.h"
#include "screens/game_scene.h"

// Shows the screens of the one-scene menu flow one at a time: each request
// destroys the screen shown and builds a fresh copy of the requested
// screen's template. One lives for the whole run (the first created).
class NavigationManager : public engine::Component {
    CONVOY_COMPONENT(NavigationManager)
public:
    // State: the screens shown since the first frame, oldest first (the
    // newest is the top of the history).
    std::vector<GameScene> navigationStack;
    // Configured
    GameScene launchScene = GameScene::GDPR;
    engine::TemplateRef GDPR;
    engine::TemplateRef mainMenu;
    engine::TemplateRef selection;
    engine::TemplateRef map;
    engine::TemplateRef loading;
    // State: the screen shown (reads none once its object is gone)
    engine::Ref<engine::GameObject> runningScene;

    // The current navigation; adopts the first NavigationManager among the
    // loaded objects when none is current. Null when no loaded scene holds one.
    static NavigationManager* instance(engine::Engine& engine);

    // Shows `scene` in place of the screen shown.
    void ReplaceScene(GameScene scene);
    // Empties the history, then shows `scene`.
    void ReplaceSceneWithClear(GameScene scene);

    // The steps of a request: replace the running screen, and copy a template.
    void SetGameScene(GameScene scene);
    engine::GameObject* GetGameSceneInstance(const engine::TemplateRef& screenTemplate);

    void Awake() override;
    void Start() override;

    // The requests by screen number, as bindings and scripts make them.
    void replaceByNumber(int scene) { ReplaceScene(static_cast<GameScene>(scene)); }
    void replaceWithClearByNumber(int scene) { ReplaceSceneWithClear(static_cast<GameScene>(scene)); }

private:
    const engine::TemplateRef& templateFor(GameScene scene) const;
};
