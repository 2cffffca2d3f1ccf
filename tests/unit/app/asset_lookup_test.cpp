/*
 * Runs findAssets against a small tree of real folders under the temporary directory and checks
 * which folder it picks for the game's data. SetUp builds the tree before each test and TearDown
 * removes it. In between, places() describes the tree as one program would see it, and a test adds
 * an option or environment value before the lookup. The result holds a folder or an error text, so
 * the failure tests search that text for the place tried and the reason it was turned down.
 */
#include "asset_lookup.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// An installed game (prefix/bin, prefix/share/convoy), a build tree
// (build/app and the source tree's src/assets), two folders named by hand
// and a program moved away from both.
class AssetLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test runs in a process of its own, side by side with the others.
        dir = fs::temp_directory_path() /
              ("convoy-asset-lookup-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a run that was cut short may have left a tree under this same
        // name, and its leftovers could change what is found.
        fs::remove_all(dir);
        for (const char* scenes : {"prefix/share/convoy/scenes", "src/assets/scenes", "given/scenes", "env/scenes"})
            fs::create_directories(dir / scenes);
        for (const char* program : {"prefix/bin/convoy", "build/app/convoy", "moved/convoy"}) {
            // An ofstream does not create missing folders; without this the program file would
            // silently not be written.
            fs::create_directories((dir / program).parent_path());
            std::ofstream(dir / program) << "program";
        }
        // Exists but has no scenes folder inside, which must give a different error from a folder
        // that is missing.
        fs::create_directories(dir / "plain");
    }
    void TearDown() override { fs::remove_all(dir); }

    AssetPlaces places(const std::string& program) const {
        AssetPlaces p;
        p.executable = dir / program;
        // Relative to the program's folder: prefix/bin/convoy leads to prefix/share/convoy, while
        // build/app/convoy leads to build/share/convoy, which SetUp does not create.
        p.besideExecutable = "../share/convoy";
        p.buildTreeAssets = dir / "src/assets";
        p.buildTreeProgramDir = dir / "build/app";
        return p;
    }

    fs::path dir;
};

TEST_F(AssetLookupTest, TakesTheFirstPlaceInOrder) {
    struct Case {
        const char* what;
        std::optional<std::string> option, environment;
        std::string program;
        std::string found;
    };
    const std::vector<Case> cases = {
        {"--assets before everything", "given", "env", "prefix/bin/convoy", "given"},
        {"$CONVOY_ASSETS before the installed data", std::nullopt, "env", "prefix/bin/convoy", "env"},
        {"an empty $CONVOY_ASSETS counts as unset", std::nullopt, "", "prefix/bin/convoy", "prefix/share/convoy"},
        {"the installed data beside the program", std::nullopt, std::nullopt, "prefix/bin/convoy", "prefix/share/convoy"},
        {"the build tree's program reads the source tree", std::nullopt, std::nullopt, "build/app/convoy", "src/assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssetPlaces p = places(c.program);
        if (c.option) p.option = dir / *c.option;
        // The empty value must stay an empty path. Joined to dir it would name dir itself, and the
        // case would no longer test an unset variable.
        if (c.environment) p.environment = c.environment->empty() ? fs::path() : dir / *c.environment;
        const AssetLookup found = findAssets(p);
        ASSERT_TRUE(found.folder) << found.error;
        EXPECT_EQ(found.folder->lexically_normal(), (dir / c.found).lexically_normal());
    }
}

TEST_F(AssetLookupTest, InstalledDataComesBeforeTheBuildTree) {
    AssetPlaces p = places("prefix/bin/convoy");
    // Now the installed program also counts as the one in the build tree. Both places hold scenes,
    // so only their order decides.
    p.buildTreeProgramDir = dir / "prefix/bin";
    const AssetLookup found = findAssets(p);
    ASSERT_TRUE(found.folder) << found.error;
    EXPECT_EQ(*found.folder, (dir / "prefix/share/convoy").lexically_normal());
}

TEST_F(AssetLookupTest, AFolderNamedByHandIsUsedAsGivenOrIsTheError) {
    AssetPlaces p = places("prefix/bin/convoy");
    p.option = dir / "plain";
    // This folder is usable, and so is the installed data, yet neither may stand in for the bad
    // option.
    p.environment = dir / "env";
    AssetLookup found = findAssets(p);
    EXPECT_FALSE(found.folder);
    EXPECT_NE(found.error.find((dir / "plain").string()), std::string::npos) << found.error;
    EXPECT_NE(found.error.find("--assets"), std::string::npos) << found.error;
    EXPECT_NE(found.error.find("no scenes/ folder"), std::string::npos) << found.error;

    p.option.reset();
    p.environment = dir / "missing";
    found = findAssets(p);
    EXPECT_FALSE(found.folder);
    EXPECT_NE(found.error.find("$CONVOY_ASSETS"), std::string::npos) << found.error;
    EXPECT_NE(found.error.find("no such folder"), std::string::npos) << found.error;
}

// A program away from its data and from the build it was made in finds
// nothing, and says where it looked.
TEST_F(AssetLookupTest, NothingFoundNamesEveryPlace) {
    // Beside this program the path leads to share/convoy directly under dir, which does not exist.
    // The source tree's assets do exist, but are refused because the program is not in build/app.
    const AssetLookup found = findAssets(places("moved/convoy"));
    ASSERT_FALSE(found.folder);
    for (const std::string& part : {std::string("--assets: not given"), std::string("$CONVOY_ASSETS: not set"),
                                    (dir / "share/convoy").string() + " (beside the program): no such folder",
                                    (dir / "src/assets").string() + " (the build tree): only for the program built in"})
        EXPECT_NE(found.error.find(part), std::string::npos) << "missing \"" << part << "\" in:\n" << found.error;
}

} // namespace
