// MeshRenderer's "mesh" field in scene files: resolved when the scene loads,
// one asset per name shared by every renderer, and a missing or damaged mesh
// is a load error naming the file, the object and the field.

#include <gmock/gmock.h>

#include "platform/engine/render.h"
#include "platform/mesh/mesh_asset.h"
#include "unit/mesh/fixtures.h"
#include "unit/scene/scene_fixture.h"

namespace meshtest {
namespace {

using ::testing::HasSubstr;

// Puts two fixtures among the assets before each test, since gtest builds a new fixture object per
// test. broken.glb is the copy whose index 500 lies past its vertices, which the error cases rely
// on.
class MeshScene : public scenetest::SceneTest {
protected:
    MeshScene() {
        writeAsset("resources/meshes/test/car.glb", fixtureBytes("valid.glb"));
        writeAsset("resources/meshes/test/broken.glb", fixtureBytes("index_out_of_range.glb"));
    }
    // `mesh` is pasted in as raw JSON, so a string has to bring its own quotes. That is what lets
    // one case put the number 7 in the field.
    static std::string scene(const std::string& mesh) {
        return R"({"objects": [{"name": "Car", "components": [{"type": "MeshRenderer", "mesh": )" + mesh + R"(}]}]})";
    }
};

TEST_F(MeshScene, RenderersShareOneAssetPerNameAndPickNodes) {
    load("Garage", R"({"objects": [
        {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "test/car"}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "test/car"}]},
        {"name": "Wheel", "components": [{"type": "MeshRenderer", "mesh": "test/car:WheelFL"}]},
        {"name": "Box", "components": [{"type": "MeshRenderer", "shape": "cube"}]}]})");
    auto* a = at("A").getComponent<engine::MeshRenderer>();
    auto* b = at("B").getComponent<engine::MeshRenderer>();
    auto* w = at("Wheel").getComponent<engine::MeshRenderer>();
    // Asserted first because the comparison of `a` with `b` would also hold for two null pointers,
    // and later lines read through a->mesh.
    ASSERT_TRUE(a->mesh);
    EXPECT_EQ(a->mesh, b->mesh);
    // Compares pointers, not contents: asking the resources by name must return the very asset the
    // renderers hold.
    EXPECT_EQ(a->mesh, eng.resources().mesh("test/car"));
    ASSERT_TRUE(w->mesh);
    EXPECT_EQ(w->mesh->name, "test/car:WheelFL");
    // The whole car has two levels; the wheel has no coarse copy, so a single level shows that the
    // node was picked.
    EXPECT_EQ(w->mesh->levels.size(), 1u);
    // The images of one file are decoded once for every mesh taken from it.
    EXPECT_EQ(eng.resources().mesh("test/car:Body")->materials[0].baseColor.image, a->mesh->materials[0].baseColor.image);
    EXPECT_EQ(at("Box").getComponent<engine::MeshRenderer>()->mesh, nullptr);
}

TEST_F(MeshScene, AMeshThatDoesNotLoadIsASceneErrorNamingObjectFieldAndWhy) {
    struct Case {
        const char* mesh;
        const char* says;
    } cases[] = {
        {R"("test/missing")", "mesh \"test/missing\" does not exist (no resources/meshes/test/missing.glb)"},
        {R"("test/broken")", "resources/meshes/test/broken.glb: mesh \"Body\" primitive 0 has index 500"},
        {R"("test/car:Hubcap")", "resources/meshes/test/car.glb: has no node named \"Hubcap\""},
        {R"("car")", "is not \"group/name\""},
        {R"("../x/car")", "is not \"group/name\""},
        {R"(7)", "expected a mesh name"},
    };
    // Each message must carry the scene file, the object's path, the field and the reason, so a
    // case fails if one of the four is lost. c.mesh is printed to tell which case it was.
    for (const Case& c : cases) {
        const std::string error = loadError("Street", scene(c.mesh));
        EXPECT_THAT(error, HasSubstr("Street.json")) << c.mesh;
        EXPECT_THAT(error, HasSubstr("/Car")) << c.mesh;
        EXPECT_THAT(error, HasSubstr("MeshRenderer.mesh")) << c.mesh;
        EXPECT_THAT(error, HasSubstr(c.says)) << c.mesh;
    }
}

} // namespace
} // namespace meshtest
