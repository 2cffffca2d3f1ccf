/*
 * Bridges the menus and the mission with two chained delays and a change of texture. Start fetches
 * the tree material and both foliage textures and schedules SetViewContents, whose timed step ends
 * in LoadStage. LoadStage reads the chosen level from the GameManager, puts the matching texture
 * on the shared material and loads the mission scene. A missing resource or level number costs
 * only the foliage change, since the scene load follows in every case.
 */
#include "screens/loading_view.h"

#include <charconv>
#include <string>

#include "core/game_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/resource_codecs.h"
#include "screens/tween_actions.h"
#include "services/universal_analytics.h"

namespace {
constexpr double kContentsDelay = 0.1;
constexpr double kAdDelay = 0.3;
constexpr float kStageDelay = 0.5f;

bool isSnowLevel(int level) { return level == 2 || level == 6 || level == 10 || level == 14; }

// Passes the pointer through unchanged and logs when it is null. why has to stay a reference,
// because the lookup that fills it is an argument of the same call, and a copy could be taken
// before that lookup ran.
template <class T>
std::shared_ptr<T> loaded(std::shared_ptr<T> found, const std::string& why) {
    if (!found) engine::log().warning("LoadingView: " + why + "; the trees keep the texture they have");
    return found;
}
} // namespace

CONVOY_REFLECT(LoadingView) {
    r.state("gamePlayTerrainTreeMat", &LoadingView::gamePlayTerrainTreeMat)
        .state("snowTex", &LoadingView::snowTex)
        .state("greenTex", &LoadingView::greenTex)
        .state("level", &LoadingView::level)
        .method("SetViewContents", &LoadingView::SetViewContents)
        .method("ShowMonetizationAd", &LoadingView::ShowMonetizationAd)
        .method("LoadStage", &LoadingView::LoadStage);
}

void LoadingView::Start() {
    UniversalAnalytics::LogScreenView(engine(), "Loading View");
    invoke("SetViewContents", kContentsDelay);
    invoke("ShowMonetizationAd", kAdDelay);
    engine::Resources& res = engine().resources();
    std::string why;
    gamePlayTerrainTreeMat = loaded(res.material(kTreeMaterial, &why), why);
    why.clear();
    greenTex = loaded(res.texture(kGreenTexture, &why), why);
    why.clear();
    snowTex = loaded(res.texture(kSnowTexture, &why), why);
}

void LoadingView::SetViewContents() { actions::TimedStep(gameObject(), kStageDelay, "LoadStage", gameObject()); }

void LoadingView::ShowMonetizationAd() {}

void LoadingView::LoadStage() {
    // From here on, the first copy of the game state that goes away brings the level map back.
    GameManager::setApplicationIsQuitting(engine(), false);

    GameManager* gm = game_state::require(engine(), "LoadingView");
    bool known = false;
    if (gm && gm->selectedLevel) {
        const std::string& id = gm->selectedLevel->id;
        int n = 0;
        auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
        // The number must fill the whole id: "7" gives 7, while "7b" stops early and an empty id
        // fails, and both leave level untouched.
        known = ec == std::errc() && end == id.data() + id.size();
        if (known) level = n;
    }
    if (!known) {
        // The level map always chooses a level first; without one the mission
        // still loads, with the trees as they are.
        engine().log().warning("LoadingView: no level with a number is chosen; the trees keep their texture");
    } else if (isSnowLevel(level)) {
        if (gamePlayTerrainTreeMat && snowTex) gamePlayTerrainTreeMat->setTexture("_MainTex", snowTex);
    } else {
        // Green is set outright because the material is shared and can still carry the snow
        // texture from an earlier level.
        if (gamePlayTerrainTreeMat && greenTex) gamePlayTerrainTreeMat->setTexture("_MainTex", greenTex);
        engine().log().info(std::to_string(level));
    }
    engine().loadScene(kMissionScene);
}
