#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/resources.h"
#include "platform/engine/texture.h"

// The last screen of the one-scene menu flow: about 0.6 s after it opens it
// dresses the mission's terrain trees for the chosen level (snow or green
// foliage, through their shared material) and loads the mission scene.
class LoadingView : public engine::Component {
    CONVOY_COMPONENT(LoadingView)
public:
    static constexpr const char* kTreeMaterial = "gamePlayTerrainTreeMat";
    static constexpr const char* kSnowTexture = "snowTex";
    static constexpr const char* kGreenTexture = "greenTex";
    static constexpr const char* kMissionScene = "GamePlay";

    // Loaded by name on the first frame; empty when a resource is missing.
    std::shared_ptr<engine::Material> gamePlayTerrainTreeMat;
    std::shared_ptr<engine::Texture> snowTex;
    std::shared_ptr<engine::Texture> greenTex;
    // The chosen level's number, taken when the mission is loaded.
    std::int32_t level = 0;

    void SetViewContents();
    void ShowMonetizationAd();
    void LoadStage();

    void Start() override;
};
