/*
 * Reads a .glb fixture whole into memory and passes its bytes to the mesh loader, with a mesh name
 * built from the file and node.
 */
#include "unit/mesh/fixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace meshtest {

std::string fixtureBytes(const std::string& file) {
    const char* root = std::getenv("CONVOY_SOURCE_DIR");
    const std::filesystem::path p = std::filesystem::path(root ? root : ".") / "tests/unit/mesh/fixtures" / file;
    std::ifstream in(p, std::ios::binary);
    // EXPECT does not stop the function: a missing file fails the test here, and an empty string
    // is still returned.
    EXPECT_TRUE(in.good()) << "no fixture " << p;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::shared_ptr<const mesh::MeshAsset> loadFixture(const std::string& file, const std::string& node, std::string& error) {
    const std::string bytes = fixtureBytes(file);
    return mesh::loadGlb(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), file,
                         "test/" + file + (node.empty() ? "" : ":" + node), node, error);
}

} // namespace meshtest
