#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// A named object tree in a scene file that code copies (screens, prefabs).
struct ObjectTemplate {
    std::string name;
    nlohmann::json definition; // the object's JSON, validated when the scene loaded
    std::string file;          // scene file it came from, for error messages
};
using TemplateRef = std::shared_ptr<const ObjectTemplate>;

} // namespace engine
