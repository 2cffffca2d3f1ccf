#include "platform/mesh/gltf_loader.h"

namespace mesh {

class GltfFile {};

std::shared_ptr<const GltfFile> parseGlb(const std::uint8_t*, std::size_t, const std::string& label, std::string& error) {
    error = label + ": mesh files cannot be read yet";
    return nullptr;
}

std::shared_ptr<const MeshAsset> buildMesh(const GltfFile&, const std::string& name, const std::string&,
                                           std::string& error) {
    error = "mesh \"" + name + "\" cannot be built yet";
    return nullptr;
}

std::shared_ptr<const MeshAsset> loadGlb(const std::uint8_t* data, std::size_t size, const std::string& label,
                                         const std::string& name, const std::string& node, std::string& error) {
    auto file = parseGlb(data, size, label, error);
    return file ? buildMesh(*file, name, node, error) : nullptr;
}

} // namespace mesh
