#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/math.h"
#include "platform/engine/texture.h"

namespace mesh {
struct MeshAsset;
class GltfFile;
} // namespace mesh

namespace engine {

struct AudioClip;

// A material: named float, colour and texture properties.
struct Material {
    std::string name;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;

    float getFloat(std::string_view key, float fallback = 0) const;
    void setFloat(const std::string& key, float v) { floats[key] = v; }
    Color getColor(std::string_view key, Color fallback = {}) const;
    void setColor(const std::string& key, Color c) { colors[key] = c; }
    std::shared_ptr<Texture> getTexture(std::string_view key) const;
    void setTexture(const std::string& key, std::shared_ptr<Texture> t) { textures[key] = std::move(t); }
};

// Resource names are plain names: not empty, no '/', '\\', "..", control
// characters, and no leading '.'. Anything else is refused (no paths).
bool isPlainResourceName(std::string_view name);

// A mesh name is "group/name" or "group/name:Node", each part a plain name.
// Splits it into the file's name ("group/name") and the node ("" for the
// whole file); false with `error` for anything else.
bool splitMeshName(std::string_view name, std::string& file, std::string& node, std::string& error);

// A texture from its procedural description (sides 1..1024, default 4x4):
//   {"width": 4, "height": 4, "color": [r, g, b, a]}                  one colour
//   {"width": 64, "height": 64, "checker": {"cell": 8, "colors": [c1, c2]}}
// Returns nullptr and fills `error` on a bad description.
std::shared_ptr<Texture> makeProceduralTexture(const std::string& name, const nlohmann::json& def, std::string& error);

// A material from its description; texture properties name textures:
//   {"floats": {"_Exposure": 1}, "colors": {"_Color": [1, 0, 0]}, "textures": {"_MainTex": "Road"}}
using TextureLookup = std::function<std::shared_ptr<Texture>(const std::string& name, std::string& error)>;
std::shared_ptr<Material> makeMaterial(const std::string& name, const nlohmann::json& def, const TextureLookup& textures,
                                       std::string& error);

// Resources by name from the assets folder, loaded once and shared.
//   text:      resources/<name>.txt, .xml or .json
//   material:  resources/materials/<name>.json
//   texture:   resources/textures/<name>.png (decoded by the installed image decoder) or .json (procedural)
//   sound:     resources/sounds/<name>.wav (read lazily, when first played or measured)
//   mesh:      resources/meshes/<group>/<name>.glb ("group/name", or "group/name:Node" for one node's subtree)
// The lookups return nullptr (nullopt) for a missing or bad resource: with
// `error` given it says why, without it a warning line goes to the log.
class Resources {
public:
    Resources() = default;
    explicit Resources(std::filesystem::path assetsRoot) : root_(std::move(assetsRoot)) {}

    const std::filesystem::path& root() const { return root_; }
    void setRoot(std::filesystem::path r) { root_ = std::move(r); }

    std::optional<std::string> text(const std::string& name);
    std::shared_ptr<Material> material(const std::string& name, std::string* error = nullptr);
    std::shared_ptr<Texture> texture(const std::string& name, std::string* error = nullptr);
    // A handle to the named clip; the file is opened only when needed, so a
    // missing file is not an error here (the clip's duration then reads 0).
    std::shared_ptr<AudioClip> audioClip(const std::string& name);
    // Loaded once per name and shared by every renderer; a file serves all
    // the names that pick nodes from it.
    std::shared_ptr<const mesh::MeshAsset> mesh(const std::string& name, std::string* error = nullptr);

    // Registers a resource made in code (tests, generated content, a scene
    // file's own resources block).
    void addText(const std::string& name, std::string text) { texts_[name] = std::move(text); }
    void addMaterial(std::shared_ptr<Material> m) { materials_[m->name] = std::move(m); }
    void addTexture(std::shared_ptr<Texture> t) { textures_[t->name] = std::move(t); }
    void addAudioClip(std::shared_ptr<AudioClip> c);
    void addMesh(std::shared_ptr<const mesh::MeshAsset> m);

    // The sky material of the scene on show (its "_Exposure" darkens night
    // and rain). It belongs to the scene: each scene switch puts it back to
    // the default sky (exposure 1), or to the scene file's own sky, in place,
    // so what one scene does to the sky never reaches the next.
    std::shared_ptr<Material> skybox();
    void setSkybox(std::shared_ptr<Material> m) { skybox_ = std::move(m); }
    // The sky becomes `sky`'s properties, or the default sky without one.
    void resetSkybox(const Material* sky = nullptr);

    using ImageDecoder = std::function<std::shared_ptr<Texture>(const std::string& bytes, std::string* error)>;
    void setImageDecoder(ImageDecoder d) { decoder_ = std::move(d); }

private:
    std::shared_ptr<Material> loadMaterial(const std::string& name, std::string& error);
    std::shared_ptr<Texture> loadTexture(const std::string& name, std::string& error);

    std::filesystem::path root_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, std::shared_ptr<Material>> materials_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, std::shared_ptr<AudioClip>> clips_;
    std::map<std::string, std::shared_ptr<const mesh::MeshAsset>, std::less<>> meshes_;
    // The files parsed last, so that the names picking nodes from one file parse it once.
    std::vector<std::pair<std::string, std::shared_ptr<const mesh::GltfFile>>> recentFiles_;
    std::shared_ptr<Material> skybox_;
    ImageDecoder decoder_;
};

} // namespace engine
