#include "platform/engine/resources.h"

#include <fstream>
#include <sstream>

namespace engine {

float Material::getFloat(std::string_view key, float fallback) const {
    auto it = floats.find(key);
    return it == floats.end() ? fallback : it->second;
}
Color Material::getColor(std::string_view key, Color fallback) const {
    auto it = colors.find(key);
    return it == colors.end() ? fallback : it->second;
}
std::shared_ptr<Texture> Material::getTexture(std::string_view key) const {
    auto it = textures.find(key);
    return it == textures.end() ? nullptr : it->second;
}

static std::optional<std::string> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<std::string> Resources::text(const std::string& name) {
    if (auto it = texts_.find(name); it != texts_.end()) return it->second;
    if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
    for (const char* ext : {".txt", ".xml", ".json"}) {
        if (auto s = readFile(root_ / "resources" / (name + ext))) {
            texts_[name] = *s;
            return s;
        }
    }
    return std::nullopt;
}

std::shared_ptr<Material> Resources::material(const std::string& name) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    return nullptr;
}

std::shared_ptr<Texture> Resources::texture(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    return nullptr;
}

std::shared_ptr<Material> Resources::skybox() {
    if (!skybox_) {
        skybox_ = std::make_shared<Material>();
        skybox_->name = "Skybox";
        skybox_->setFloat("_Exposure", 1.0f);
    }
    return skybox_;
}

} // namespace engine
