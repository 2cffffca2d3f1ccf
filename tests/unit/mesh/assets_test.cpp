// Every mesh the game ships loads, within the budgets the renderer counts on.

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/mesh/gltf_loader.h"

namespace meshtest {
namespace {

// Walks the mesh folder and loads each .glb from memory. A missing folder or one without meshes
// skips the test instead of failing it.
TEST(ShippedMeshes, EveryFileLoadsWithItsLevelsAndAtMostSixtyFourJoints) {
    const char* root = std::getenv("CONVOY_SOURCE_DIR");
    // Falls back to the working directory when the variable is unset.
    const std::filesystem::path dir = std::filesystem::path(root ? root : ".") / "assets/resources/meshes";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no " << dir;
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.path().extension() != ".glb") continue;
        ++files;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        const std::string bytes = s.str();
        // Built from the last folder and the file stem, so meshes/test/figure.glb becomes
        // "test/figure".
        const std::string name = e.path().parent_path().filename().string() + "/" + e.path().stem().string();
        std::string error;
        auto m = mesh::loadGlb(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), name + ".glb", name, "",
                               error);
        // Fatal because m is read below, so the first file that fails to load ends the walk.
        ASSERT_NE(m, nullptr) << error;
        EXPECT_FALSE(m->levels.empty()) << name;
        EXPECT_FALSE(m->bounds.empty) << name;
        // A mesh without a skeleton is valid and has no joint limit to meet.
        if (m->skeleton) {
            EXPECT_LE(m->skeleton->joints.size(), std::size_t(mesh::kMaxJoints)) << name;
        }
    }
    if (files == 0) GTEST_SKIP() << "no meshes yet";
}

} // namespace
} // namespace meshtest
