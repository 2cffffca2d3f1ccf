#pragma once

// A throw-away assets folder, an engine with the scene loader installed, and
// Widget: a component with a field of every kind scene files set.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/builtin_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/resource_codecs.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui.h"

namespace scenetest {

// Lifecycle callbacks as "<object>.<callback>".
std::vector<std::string>& journal();

class Widget : public engine::Component {
    CONVOY_COMPONENT(Widget)
public:
    int count = 0;
    float speed = 1;
    std::string label;
    std::vector<std::string> passwords;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Text> caption;
    engine::Ref<Widget> peer;
    engine::TemplateRef screen;
    std::shared_ptr<engine::Material> material;
    engine::Sprite icon;
    int type = 0; // named like the component entry's class key
    int hits = 0; // state

    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void HitWith(int n) { calls.push_back("HitWith(" + std::to_string(n) + ")"); }
    void Say(const std::string& s) { calls.push_back("Say(" + s + ")"); }
    void Scale(float f) { calls.push_back("Scale(" + std::to_string(f) + ")"); }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
};

class SceneTest : public ::testing::Test {
protected:
    SceneTest();
    ~SceneTest() override;

    // Writes assets/scenes/<name>.json (or any path under the assets folder).
    void writeScene(const std::string& name, const std::string& json);
    void writeAsset(const std::string& relative, const std::string& bytes);
    // Loads assets/scenes/<name>.json into the engine; fails the test on an error.
    void load(const std::string& name, const std::string& json);
    // The error of loading `json` as scene `name` (empty when it loaded).
    std::string loadError(const std::string& name, const std::string& json);
    engine::GameObject& at(const std::string& path);

    std::filesystem::path assets;
    engine::Engine eng;
};

} // namespace scenetest
