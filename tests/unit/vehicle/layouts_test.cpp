// The vehicles of the generated mission scene stand on the wheels their car
// controllers simulate: the driving presets (tuning.cpp) and the scene
// generator's vehicle models are written apart, and this ties them. Each
// controller names a preset, and each of its visual wheels sits where that
// preset's wheel is at rest (x: half the track either side; y: the wheel
// radius above the ground; z: half the wheelbase either side of axleOffset).

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/vehicle/tuning.h"

namespace {

using nlohmann::json;

const json kNone = json::array();

const json& listOf(const json& node, const char* key) {
    const auto it = node.find(key);
    return it != node.end() ? *it : kNone;
}

const json* childNamed(const json& node, std::string_view name, const json& templates) {
    for (const json& c : listOf(node, "children"))
        if (c.value("name", std::string()) == name) return &c;
    // A copy of a template holds what the template holds.
    if (node.contains("instance") && templates.contains(node["instance"]))
        return childNamed(templates[node["instance"].get<std::string>()], name, templates);
    return nullptr;
}

// The entry at a scene path "/Root/Child/...", or null.
const json* byPath(const json& scene, const std::string& path, const json& templates) {
    const json* at = nullptr;
    std::size_t from = 1;
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, slash - from);
        if (!at) {
            for (const json& root : scene["objects"])
                if (root.value("name", std::string()) == name) at = &root;
        } else {
            at = childNamed(*at, name, templates);
        }
        if (!at) return nullptr;
        from = slash + 1;
    }
    return at;
}

TEST(VehicleLayouts, TheMissionsVehiclesStandOnTheirPresetsWheels) {
    std::ifstream in(std::string(CONVOY_TEST_ASSETS) + "/scenes/GamePlay.json");
    ASSERT_TRUE(in) << "the generated mission scene is missing";
    const json scene = json::parse(in);
    const json templates = scene.value("templates", json::object());

    std::set<int> presets;
    std::function<void(const json&)> visit = [&](const json& node) {
        for (const json& c : listOf(node, "components")) {
            if (c.value("type", std::string()) != "CarController") continue;
            const std::string preset = c.value("preset", std::string());
            SCOPED_TRACE(node.value("name", std::string()) + " (" + preset + ")");
            const int index = vehicle::presetIndex(preset);
            ASSERT_GE(index, 0) << "no such preset";
            presets.insert(index);
            const vehicle::VehicleTuning t = vehicle::presetFor(index);
            const char* fields[] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
            for (int w = 0; w < 4; ++w) {
                SCOPED_TRACE(fields[w]);
                ASSERT_TRUE(c.contains(fields[w])) << "the visual wheel is not set";
                const json* wheel = byPath(scene, c[fields[w]].get<std::string>(), templates);
                ASSERT_NE(wheel, nullptr) << c[fields[w]];
                const json pos = wheel->value("position", json::array({0, 0, 0}));
                EXPECT_NEAR(pos[0].get<float>(), (w % 2 == 0 ? -0.5f : 0.5f) * t.track, 1e-3f);
                EXPECT_NEAR(pos[1].get<float>(), t.wheelRadius, 1e-3f);
                EXPECT_NEAR(pos[2].get<float>(), t.axleOffset + (w < 2 ? 0.5f : -0.5f) * t.wheelbase, 1e-3f);
            }
        }
        for (const json& child : listOf(node, "children")) visit(child);
    };
    for (const json& root : scene["objects"]) visit(root);
    EXPECT_EQ(presets.size(), static_cast<std::size_t>(vehicle::presetCount())) << "every preset is driven in the mission";
}

} // namespace
