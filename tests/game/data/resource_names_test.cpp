// Names from the configuration become parts of resource paths ("ModelPrefab/" + modelName). A name
// that tries to leave the asset root is refused by the loader with a logged error, and
// check-content names the record and the field.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/texture2d.hpp"
#include "game/data/check_content.hpp"
#include "support/temp_dir.hpp"

namespace {

class ResourceNamesTest : public ::testing::Test {
  protected:
    void TearDown() override { engine::Runtime::Reset(); }
    /// The shipped configuration with one text replaced.
    std::filesystem::path ShippedWith(const std::string& from, const std::string& to) {
        std::ifstream in(engine::Resources::DefaultAssetRoot() / "data" / "game_data.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string json = text.str();
        size_t at = json.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) json.replace(at, from.size(), to);
        return dir.Write("game_data.json", json);
    }
    testsupport::TempDir dir{"names"};
};

TEST_F(ResourceNamesTest, LoaderRefusesConfiguredNamesThatLeaveTheirFolder) {
    engine::Resources::RegisterPrefab("ModelPrefab/Model1", [](engine::Transform*) { return nullptr; });
    const char* names[] = {"../../etc/passwd", "../Model1", "/etc/passwd", "..\\Model1"};
    for (const char* name : names) {
        engine::LogCapture log;
        EXPECT_EQ(engine::Resources::LoadPrefab(std::string("ModelPrefab/") + name), nullptr) << name;
        EXPECT_EQ(engine::Resources::Load<engine::Sprite>(std::string("SpritePrefab/Taste/") + name),
                  nullptr);
        EXPECT_TRUE(log.Contains("resource path", engine::LogLevel::Error)) << name;
    }
}

TEST_F(ResourceNamesTest, CheckContentNamesTheRecordAndField) {
    std::ostringstream out, err;
    // The first mould and the first flavour get names that lead out of their folders.
    auto file = ShippedWith("\"modelName\": \"Model1\"", "\"modelName\": \"../../secret\"");
    int code = game::RunCheckContent(file.string(), out, err);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.str().find("modelName: \"../../secret\" is not a plain resource name"), std::string::npos)
        << out.str();
}

}  // namespace
