#pragma once

// Meshes from glTF 2.0 binary files (.glb). A file is parsed once
// (GltfFile) and any number of meshes are then built from it: the whole
// default scene, or the subtree of one named node. Every damage is an error
// naming the file and what is wrong; counts are checked against the file's
// size before anything is allocated for them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/mesh/mesh_asset.h"

namespace mesh {

// The largest .glb the loader reads.
inline constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

class GltfFile;

// Parses `data` (a whole .glb). `label` names the file in errors
// ("resources/meshes/vehicles/bus.glb"). Images are decoded here, once,
// and shared by every mesh built from the file.
std::shared_ptr<const GltfFile> parseGlb(const std::uint8_t* data, std::size_t size, const std::string& label,
                                         std::string& error);

// The mesh named `name` ("vehicles/bus", for messages and MeshAsset::name)
// made of the default scene (`node` empty) or of the subtree of the node
// called `node`, placed at that node's own origin. Null and `error` filled
// when the file has no such node, no triangles, or damage found on the way.
std::shared_ptr<const MeshAsset> buildMesh(const GltfFile& file, const std::string& name, const std::string& node,
                                           std::string& error);

// parseGlb and buildMesh in one.
std::shared_ptr<const MeshAsset> loadGlb(const std::uint8_t* data, std::size_t size, const std::string& label,
                                         const std::string& name, const std::string& node, std::string& error);

} // namespace mesh
