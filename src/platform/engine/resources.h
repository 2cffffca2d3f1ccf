#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/texture.h"

namespace engine {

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

// Resources by name from the assets folder, loaded once and shared.
//   text:      resources/<name>.txt, .xml or .json
//   material:  resources/materials/<name>.json
//   texture:   resources/textures/<name>.png (decoded by the installed image decoder) or .json (procedural)
class Resources {
public:
    Resources() = default;
    explicit Resources(std::filesystem::path assetsRoot) : root_(std::move(assetsRoot)) {}

    const std::filesystem::path& root() const { return root_; }
    void setRoot(std::filesystem::path r) { root_ = std::move(r); }

    std::optional<std::string> text(const std::string& name);
    std::shared_ptr<Material> material(const std::string& name);
    std::shared_ptr<Texture> texture(const std::string& name);

    // Registers a resource made in code (tests, generated content).
    void addText(const std::string& name, std::string text) { texts_[name] = std::move(text); }
    void addMaterial(std::shared_ptr<Material> m) { materials_[m->name] = std::move(m); }
    void addTexture(std::shared_ptr<Texture> t) { textures_[t->name] = std::move(t); }

    // The shared sky material (its "_Exposure" darkens night and rain).
    std::shared_ptr<Material> skybox();
    void setSkybox(std::shared_ptr<Material> m) { skybox_ = std::move(m); }

    using ImageDecoder = std::function<std::shared_ptr<Texture>(const std::string& bytes, std::string* error)>;
    void setImageDecoder(ImageDecoder d) { decoder_ = std::move(d); }

private:
    std::filesystem::path root_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, std::shared_ptr<Material>> materials_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::shared_ptr<Material> skybox_;
    ImageDecoder decoder_;
};

} // namespace engine
