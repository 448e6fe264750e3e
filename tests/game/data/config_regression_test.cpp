// Configurations that once broke the reader, found by fuzzing the configuration text
// (fuzz/fuzz_game_config.cpp). The inputs the fuzzer found are kept in fuzz/regressions/game_config/.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "game/data/check_content.hpp"
#include "game/data/data_center.hpp"
#include "game/data/data_manager.hpp"
#include "support/game_test.hpp"

using namespace game;

namespace {

// A level that loads, so that a failed load can be seen keeping it.
constexpr const char* GOOD_CONFIGURATION = R"({"levelDatas": [{"id": 1, "modelId": 1, "tasteOrder": "1"}]})";

class ConfigRegression : public testsupport::GameTest, public ::testing::WithParamInterface<const char*> {};
class ConfigRegressionFiles : public testsupport::GameTest {};

// A number beyond what a double holds is not a syntax error for the JSON library: it throws its
// out-of-range exception, which the reader did not catch, so the game ended at start. Each such
// text must be refused with a message, by the loader and by check-content alike.
TEST_P(ConfigRegression, NumberTooLargeForADoubleIsRefused) {
    const std::string text = GetParam();
    std::string error;
    std::optional<nlohmann::json> document;
    EXPECT_NO_THROW(document = DataManager::ParseJson(text, "game_data.json", &error));
    EXPECT_FALSE(document.has_value());
    EXPECT_NE(error.find("game_data.json"), std::string::npos) << error;

    assets.Write("data/game_data.json", GOOD_CONFIGURATION);
    DataCenter dc;
    ASSERT_TRUE(dc.LoadOrReport(&error)) << error;
    std::shared_ptr<GameData> before = dc.gd;
    assets.Write("data/game_data.json", text);
    error.clear();
    bool loaded = true;
    EXPECT_NO_THROW(loaded = dc.LoadOrReport(&error));
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dc.gd, before) << "a refused file keeps the configuration loaded before";

    std::ostringstream out, err;
    int code = -1;
    EXPECT_NO_THROW(code = RunCheckContent(assets.Write("bad.json", text).string(), out, err));
    EXPECT_EQ(code, 2) << out.str();
    EXPECT_NE(err.str().find("check-content: "), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Texts, ConfigRegression,
                         ::testing::Values(R"({"a": 1e400})",
                                           R"({"levelDatas": [{"id": 1, "openMouldMaxTimer": -1e999}]})",
                                           R"({"userControl": {"globalEmitterSpeed": 1e400}})", "[1e400]",
                                           "1E+400"));

// Every input the fuzzer found is handled: the loader and check-content answer without throwing,
// and what check-content cannot read the loader refuses too.
TEST_F(ConfigRegressionFiles, EveryFuzzedInputIsHandled) {
    std::filesystem::path folder = std::filesystem::path(FROSTMILL_FUZZ_REGRESSIONS) / "game_config";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++inputs;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().filename().string());
        assets.Write("data/game_data.json", text);
        DataCenter dc;
        std::string error;
        bool loaded = false;
        EXPECT_NO_THROW(loaded = dc.LoadOrReport(&error));
        EXPECT_TRUE(loaded || !error.empty());
        std::ostringstream out, err;
        int code = -1;
        EXPECT_NO_THROW(code = RunCheckContent(entry.path().string(), out, err));
        EXPECT_TRUE(code == 0 || code == 1 || code == 2) << code;
        if (code == 2) {
            EXPECT_FALSE(loaded) << err.str();
        }
    }
    EXPECT_GT(inputs, 0);
}

}  // namespace
