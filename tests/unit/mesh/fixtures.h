#pragma once

// The .glb files beside make_fixtures.py, read whole.

#include <memory>
#include <string>

#include "platform/mesh/gltf_loader.h"

namespace meshtest {

std::string fixtureBytes(const std::string& file);
// Loads fixtures/<file> as the mesh `name` (node after a ':' in it); null and `error` on failure.
std::shared_ptr<const mesh::MeshAsset> loadFixture(const std::string& file, const std::string& node, std::string& error);

} // namespace meshtest
