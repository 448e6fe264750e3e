/*
 * Checks path rules, text reading, cached assets and prefabs of Resources. The fixture builds an
 * asset root in a temporary directory and points Resources at it; tests then register makers and
 * load by path, without a file extension. Refused or unknown paths give an empty result and a
 * logged error, which LogCapture lets a test inspect.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/texture2d.hpp"
#include "support/temp_dir.hpp"

using namespace engine;

namespace {
class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The asset root is a folder of the temporary directory, with a file beside it that paths
        // leading out of the root would reach.
        temp.Write("assets/data/game_data.json", "{}");
        temp.Write("outside.json", "secret");
        Resources::SetAssetRoot(root);
    }
    // Makers registered by these tests capture locals such as `made` by reference, so they must
    // not stay registered once the test ends.
    void TearDown() override {
        Runtime::Reset();
        Resources::UnregisterAll();
    }
    testsupport::TempDir temp{"res"};
    // Declared after temp because members are initialised in order of declaration and this one
    // reads temp.path().
    const std::filesystem::path root = temp.path() / "assets";
};
}  // namespace

TEST_F(ResourcesTest, UnsafePathsAreRefused) {
    // Besides climbing and absolute paths, this covers home and drive prefixes, backslashes, and
    // empty parts: "ModelPrefab//etc/passwd" has one in the middle, "SpritePrefab/Taste/" one at
    // the end.
    const char* bad[] = {
        "../outside", "data/../../outside",      "/etc/passwd",        "~/x", "a\\b", "", "..",
        "C:/x",       "ModelPrefab//etc/passwd", "SpritePrefab/Taste/"};
    for (const char* p : bad)
        EXPECT_FALSE(Resources::IsSafePath(p)) << p;
    // In "a..b/c" the dots are part of a longer name; only a whole part equal to ".." climbs.
    const char* good[] = {"data/game_data", "ModelPrefab/Model3", "SpritePrefab/Taste/mango", "a..b/c"};
    for (const char* p : good)
        EXPECT_TRUE(Resources::IsSafePath(p)) << p;
}

TEST_F(ResourcesTest, ReadTextFindsJsonAndRefusesEscapes) {
    LogCapture log;
    // The path names no extension, yet game_data.json is found.
    EXPECT_EQ(Resources::ReadText("data/game_data").value_or(""), "{}");
    std::string error;
    EXPECT_FALSE(Resources::ReadText("../outside", &error).has_value());
    EXPECT_NE(error.find("leaves the asset root"), std::string::npos);
    // The refusal is reported twice, in the caller's string and in the log.
    EXPECT_TRUE(log.Contains("leaves the asset root", LogLevel::Error));
    EXPECT_FALSE(Resources::ReadText("data/missing", &error).has_value());
    EXPECT_NE(error.find("not found"), std::string::npos);
}

TEST_F(ResourcesTest, SymlinkOutOfTheRootIsRefused) {
    // "data/link" is a harmless name as text, so the refusal has to come from where the link
    // leads.
    std::filesystem::create_symlink(root.parent_path() / "outside.json", root / "data" / "link.json");
    std::string error;
    LogCapture log;
    EXPECT_FALSE(Resources::ReadText("data/link", &error).has_value());
    EXPECT_NE(error.find("out of the asset root"), std::string::npos);
}

TEST_F(ResourcesTest, AssetsAreMadeOnceAndCached) {
    int made = 0;
    // The maker runs on the first Load only; the second returns the same pointer and leaves `made`
    // at 1.
    Resources::Register<Texture2D>("SpritePrefab/dot", [&] {
        ++made;
        return std::make_shared<Texture2D>(2, 2);
    });
    auto a = Resources::Load<Texture2D>("SpritePrefab/dot");
    auto b = Resources::Load<Texture2D>("SpritePrefab/dot");
    EXPECT_EQ(a, b);
    EXPECT_EQ(made, 1);
    LogCapture log;
    EXPECT_EQ(Resources::Load<Texture2D>("SpritePrefab/none"), nullptr);
    EXPECT_EQ(Resources::Load<Texture2D>("../SpritePrefab/dot"), nullptr);
    EXPECT_TRUE(log.Contains("no resource", LogLevel::Error));
}

TEST_F(ResourcesTest, PrefabInstantiatesUnderParent) {
    // The maker gets the parent to build under and returns the top object, with "tip" hanging
    // below it.
    Resources::RegisterPrefab("StickPrefab/stick1", [](Transform* parent) {
        auto* go = GameObject::Create("stick1", parent);
        GameObject::Create("tip", go->transform());
        return go;
    });
    auto* parent = GameObject::Create("anchor");
    auto* stick = Resources::Instantiate("StickPrefab/stick1", parent->transform());
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->transform()->parent(), parent->transform());
    EXPECT_NE(stick->transform()->Find("tip"), nullptr);
    LogCapture log;
    EXPECT_EQ(Resources::Instantiate("/abs/prefab"), nullptr);
    EXPECT_TRUE(log.Contains("is absolute", LogLevel::Error));
}

TEST_F(ResourcesTest, PrefixMakersServeNamesTheyKnowAndCacheThem) {
    int made = 0;
    // The maker gets what follows the prefix, so "SpritePrefab/Taste/mango" arrives as "mango".
    // Returning null means that it does not know the name.
    Resources::RegisterPrefix<Texture2D>("SpritePrefab/Taste/", [&](const std::string& name) {
        ++made;
        return name == "mango" ? std::make_shared<Texture2D>(1, 1) : nullptr;
    });
    auto a = Resources::Load<Texture2D>("SpritePrefab/Taste/mango");
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(Resources::Load<Texture2D>("SpritePrefab/Taste/mango"), a);
    // Checked before the durian load, which may call the maker again.
    EXPECT_EQ(made, 1);
    LogCapture log;
    EXPECT_EQ(Resources::Load<Texture2D>("SpritePrefab/Taste/durian"), nullptr);
    // Refused although the path would lead back to the mango that is already cached.
    EXPECT_EQ(Resources::Load<Texture2D>("SpritePrefab/Taste/../Taste/mango"), nullptr);
    EXPECT_TRUE(log.Contains("no resource", LogLevel::Error));
}
