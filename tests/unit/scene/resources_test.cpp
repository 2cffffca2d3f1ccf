// Materials and textures: from assets/resources (JSON and PNG through the
// installed decoder), from a scene file's own block, plain names only, and
// the resource fields that name them.

#include <gmock/gmock.h>

#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "unit/scene/scene_fixture.h"

namespace scenetest {
namespace {

using ::testing::HasSubstr;

// Exercises the lookup of materials and textures by plain name, from files under the assets folder
// and from a scene's own resources block. Tests write small asset files, ask the engine's
// resources for them and check the values, the sharing of loaded objects and the error text. Later
// tests load whole scenes, to see component fields resolve names and to see what survives a change
// of scene. Files have to be written before the lookup or load that needs them.
class ResourcesTest : public SceneTest {
protected:
    engine::Resources& res() { return eng.resources(); }
};

TEST_F(ResourcesTest, MaterialsLoadFromJsonWithTheirTextures) {
    // With cells of two pixels, the first row holds red in pixels 0 and 1 and blue in pixels 2 and
    // 3. The second colour gives an alpha, the first leaves it out.
    writeAsset("resources/textures/Stripes.json", R"({"width": 8, "height": 2, "checker": {"cell": 2, "colors": [[1, 0, 0], [0, 0, 1, 0.5]]}})");
    writeAsset("resources/materials/Road.json",
               R"({"floats": {"_Glossiness": 0.25}, "colors": {"_Color": "#336699"}, "textures": {"_MainTex": "Stripes"}})");
    std::string error;
    auto m = res().material("Road", &error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_FLOAT_EQ(m->getFloat("_Glossiness"), 0.25f);
    // Hex 99 is 153, and 153 / 255 is 0.6.
    EXPECT_NEAR(m->getColor("_Color").b, 0.6f, 1e-3);
    auto t = m->getTexture("_MainTex");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 8);
    EXPECT_EQ(t->height, 2);
    // Four bytes for each pixel, so 8 by 2 pixels take 128 bytes.
    ASSERT_EQ(t->rgba.size(), 8u * 2 * 4);
    // Cells of two pixels alternate: red, then half-transparent blue.
    EXPECT_EQ(t->rgba[0], 255);
    // Pixel 2 starts at byte 8, so its blue is byte 10 and its alpha byte 11. An alpha of 0.5 is
    // 127.5 of 255 and is stored rounded up as 128.
    EXPECT_EQ(t->rgba[2 * 4 + 2], 255);
    EXPECT_EQ(t->rgba[2 * 4 + 3], 128);
    // Loaded once and shared.
    EXPECT_EQ(res().material("Road"), m);
    // Comparing pointers shows that the texture loaded for the material is the same object a
    // direct lookup returns.
    EXPECT_EQ(res().texture("Stripes"), t);
}

TEST_F(ResourcesTest, PngTexturesGoThroughTheInstalledDecoder) {
    writeAsset("resources/textures/Logo.png", "PNGDATA");
    std::string error;
    // This failure must not be remembered, because the same name is asked for again once a decoder
    // is installed.
    EXPECT_EQ(res().texture("Logo", &error), nullptr);
    EXPECT_THAT(error, HasSubstr("no image decoder is installed"));
    std::string seen;
    // The decoder gets the raw file bytes, so any text can stand in for a PNG here. It captures a
    // local by reference and is replaced before the test ends.
    res().setImageDecoder([&](const std::string& bytes, std::string*) {
        seen = bytes;
        auto t = std::make_shared<engine::Texture>();
        t->width = t->height = 1;
        t->rgba = {1, 2, 3, 4};
        return t;
    });
    auto t = res().texture("Logo", &error);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(seen, "PNGDATA");
    // The decoder left the name unset; the lookup fills it in from the requested name.
    EXPECT_EQ(t->name, "Logo");
    // A new name is used because Logo is already loaded and would not need the decoder again.
    writeAsset("resources/textures/Broken.png", "x");
    res().setImageDecoder([](const std::string&, std::string* e) {
        *e = "not a PNG";
        return std::shared_ptr<engine::Texture>();
    });
    EXPECT_EQ(res().texture("Broken", &error), nullptr);
    // The decoder's own reason is kept and the path of the file is put in front of it.
    EXPECT_THAT(error, HasSubstr("resources/textures/Broken.png: not a PNG"));
}

TEST_F(ResourcesTest, BadOrMissingResourcesSayWhy) {
    writeAsset("resources/materials/Bad.json", R"({"floats": {"_X": "high"}})");
    // The material itself is well formed; it fails through the texture it refers to, and the
    // message names both.
    writeAsset("resources/materials/NoTex.json", R"({"textures": {"_MainTex": "Ghost"}})");
    writeAsset("resources/materials/Junk.json", "{oops");
    writeAsset("resources/textures/Both.json", R"({"color": [1, 1, 1], "checker": {}})");
    writeAsset("secret.json", "{}");
    // Each row asks for one resource and gives part of the reason expected. Names with a slash or
    // dots must be refused for their form, which is a different message from that of a missing
    // file.
    const struct {
        const char* kind;
        const char* name;
        const char* message;
    } cases[] = {
        {"material", "Bad", "material \"Bad\": floats._X: expected a number, found a string"},
        {"material", "NoTex", "material \"NoTex\": textures._MainTex: texture \"Ghost\" does not exist"},
        {"material", "Junk", "resources/materials/Junk.json: malformed JSON"},
        {"material", "Missing", "material \"Missing\" does not exist"},
        {"material", "../secret", "is not a plain name"},
        {"material", "a/b", "is not a plain name"},
        {"texture", "Both", "give exactly one of \"color\" and \"checker\""},
        {"texture", "..", "is not a plain name"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by one row cannot satisfy the next.
        std::string error;
        const bool found = std::string(c.kind) == "material" ? res().material(c.name, &error) != nullptr
                                                             : res().texture(c.name, &error) != nullptr;
        EXPECT_FALSE(found) << c.name;
        EXPECT_THAT(error, HasSubstr(c.message)) << c.name;
    }
    // Without an error slot the reason goes to the log.
    EXPECT_EQ(res().material("Missing"), nullptr);
    EXPECT_THAT(eng.log().lines().back().text, HasSubstr("material \"Missing\" does not exist"));
    // Plain text lookups refuse such a name too.
    EXPECT_FALSE(res().text("../secret"));
}

TEST_F(ResourcesTest, ASceneFilesOwnResourcesAreRegisteredAndNamedByFields) {
    writeAsset("resources/materials/Shared.json", R"({"colors": {"_Color": [0, 1, 0]}})");
    // Paint names Dots from the same block, and the objects name both, so the block has to be
    // registered before the component fields are read. Shared is not in the block and comes from
    // the assets folder.
    load("Yard", R"({"resources": {
        "textures": {"Dots": {"width": 2, "height": 2, "color": [0, 0, 1]}},
        "materials": {"Paint": {"colors": {"_Color": [1, 0, 0]}, "textures": {"_MainTex": "Dots"}}}},
      "objects": [
        {"name": "Crate", "components": [{"type": "MeshRenderer", "shape": "cylinder", "material": "Paint"}]},
        {"name": "Box", "components": [{"type": "MeshRenderer", "material": "Shared"}]},
        {"name": "Badge", "components": [{"type": "Image", "sprite": "Dots"}, {"type": "Widget", "icon": "Dots", "material": null}]}]})");
    auto* crate = at("/Crate").getComponent<engine::MeshRenderer>();
    ASSERT_NE(crate->material, nullptr);
    EXPECT_EQ(crate->shape, engine::MeshShape::Cylinder);
    // A lookup by name after loading returns the very object the field holds, not an equal copy.
    EXPECT_EQ(crate->material, res().material("Paint")) << "registered into the engine's resources";
    EXPECT_EQ(crate->material->getTexture("_MainTex"), res().texture("Dots"));
    EXPECT_EQ(at("/Box").getComponent<engine::MeshRenderer>()->material->getColor("_Color").g, 1);
    const engine::Sprite& s = at("/Badge").getComponent<engine::Image>()->sprite;
    ASSERT_NE(s.texture, nullptr);
    EXPECT_EQ(s.name, "Dots");
    // A sprite made from a bare texture name covers the full width of the texture, here 2 pixels.
    EXPECT_FLOAT_EQ(s.rect.width, 2);
    // Fields write resources back by name.
    auto* img = at("/Badge").getComponent<engine::Image>();
    EXPECT_EQ(img->classInfo().field("sprite")->get(*img), engine::Json("Dots"));
    EXPECT_EQ(crate->classInfo().field("material")->get(*crate), engine::Json("Paint"));
}

// Walks through four loads: one whose sky is changed by code, one without a sky block, and one
// with a sky block that is loaded twice.
TEST_F(ResourcesTest, EachSceneStartsFromItsOwnSkyWhileOtherMaterialsKeepTheirChanges) {
    writeAsset("resources/materials/Trees.json", R"({"colors": {"_Color": [0, 1, 0]}})");
    writeScene("Night", R"({"objects": [{"name": "Road"}]})");
    writeScene("Garage", R"({"objects": [{"name": "Lift"}]})");
    writeScene("Dusk", R"({"sky": {"floats": {"_Exposure": 0.3}, "colors": {"_Tint": [1, 0.5, 0]}},
                           "objects": [{"name": "Hill"}]})");
    std::string error;
    ASSERT_TRUE(eng.loadSceneNow("Night", error)) << error;
    // Kept across the change of scene so that the later comparison can tell a reset from a
    // replacement.
    const auto sky = res().skybox();
    sky->setFloat("_Exposure", 0.04f);
    sky->setColor("_Tint", {0, 0, 1, 1});
    res().material("Trees")->setColor("_Color", {1, 1, 1, 1}); // dressed for the next scene
    // Unlike loadSceneNow, this request is given a frame to take effect before the new scene is
    // checked.
    eng.loadScene("Garage");
    eng.frame(1.0 / 60);
    ASSERT_EQ(eng.sceneName(), "Garage");
    EXPECT_FLOAT_EQ(res().skybox()->getFloat("_Exposure"), 1.0f) << "the night's sky stayed behind";
    // The second argument is the fallback for a colour that is not set. Getting 9 back means the
    // tint is gone, not merely changed to another value.
    EXPECT_FLOAT_EQ(res().skybox()->getColor("_Tint", {9, 9, 9, 9}).r, 9) << "nothing of the old sky is left";
    EXPECT_EQ(res().skybox(), sky) << "the same material, reset in place";
    // The file gives red 0, so a red of 1 shows that the change made in code outlived the scene.
    EXPECT_FLOAT_EQ(res().material("Trees")->getColor("_Color").r, 1);
    ASSERT_TRUE(eng.loadSceneNow("Dusk", error)) << error;
    EXPECT_FLOAT_EQ(res().skybox()->getFloat("_Exposure"), 0.3f);
    EXPECT_FLOAT_EQ(res().skybox()->getColor("_Tint").g, 0.5f);
    // Spoils the value first; without this the reload below could pass by doing nothing.
    res().skybox()->setFloat("_Exposure", 0.9f);
    ASSERT_TRUE(eng.loadSceneNow("Dusk", error)) << error;
    EXPECT_FLOAT_EQ(res().skybox()->getFloat("_Exposure"), 0.3f) << "reloading starts from the file's sky again";
}

TEST_F(ResourcesTest, ValidationFindsResourcesInTheAssetsFolder) {
    writeAsset("resources/materials/Tar.json", R"({"colors": {"_Color": [0, 0, 0]}})");
    writeScene("Lot", R"({"objects": [{"name": "Floor", "components": [{"type": "MeshRenderer", "material": "Tar"}]}]})");
    std::string error;
    // Given a file path, the validator can find Tar in the resources beside the scenes folder.
    EXPECT_TRUE(engine::validateSceneFile(assets / "scenes" / "Lot.json", error)) << error;
    // The same reference given as bare text has no folder to search, so the name cannot be
    // resolved.
    EXPECT_FALSE(engine::validateSceneText(R"({"objects": [{"name": "F", "components": [{"type": "MeshRenderer", "material": "Tar"}]}]})",
                                           "Lot.json", error))
        << "without resources only the file's own block serves";
}

} // namespace
} // namespace scenetest
