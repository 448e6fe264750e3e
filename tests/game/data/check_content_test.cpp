#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/resources.hpp"
#include "game/data/check_content.hpp"
#include "game/data/data_center.hpp"
#include "support/game_test.hpp"

using namespace game;

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

Outcome Check(const std::string& file) {
    std::ostringstream out, err;
    int code = RunCheckContent(file, out, err);
    return {code, out.str(), err.str()};
}

TEST(CheckContent, ShippedConfigurationIsClean) {
    engine::Resources::SetAssetRoot(engine::Resources::DefaultAssetRoot());
    Outcome result = Check("");
    EXPECT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("OK (30 levels"), std::string::npos) << result.out;
}

TEST(CheckContent, FindsEveryKindOfViolation) {
    testsupport::TempDir dir;
    auto file = dir.Write("bad.json", R"({
      "levelDatas": [
        {"id": 1, "modelId": 1, "tasteOrder": "1", "openMouldMaxTimer": 3, "openMouldLimit": [], "targetIconName": "t"},
        {"id": 3, "modelId": 9, "tasteOrder": "1,8", "targetIconName": "t"},
        {"id": 3, "modelId": 2, "tasteOrder": "1,x", "targetIconName": ""}
      ],
      "popsicles": [
        {"id": 1, "popsicleTasteName": "mango", "popsicleColor": "1,0.5", "unlockNum": 1},
        {"id": 2, "popsicleTasteName": "mango", "popsicleColor": "1,0,0", "unlockNum": 1}
      ],
      "popsicleModels": [
        {"id": 1, "modelName": "M1", "param_": "1;0,1;1,1;2;a,b", "unlockNum": 2},
        {"id": 2, "modelName": "M2", "param_": "3;0;2;1;a,b", "emitterSpeeds": [1, 1], "emitterSizes": [], "unlockNum": 2},
        {"id": 4, "modelName": "M4", "param_": "0;1;2", "unlockNum": 2}
      ],
      "material_s": [{"id": 1, "materialName": "nuts", "price": 10}],
      "userControl": {"globalRandomOpenMouldMaxTime": [3], "globalRandomOpenMouldOriginValue": [0.6, 0.4],
                      "globalRandomOpenMouldEndValue": [0.7, 0.8]}
    })");
    Outcome result = Check(file.string());
    EXPECT_EQ(result.code, 1);
    const char* expected[] = {
        "level 3: id: appears more than once in levelDatas",
        "levelDatas: id: level 2 is missing",
        "levelDatas: 2 levels are too few for a level history of 3",
        "model 2: param_: field 0 is 3, must be 0, 1 or 2",
        "model 2: param_: field 3 (1) leaves pour 1 a cap of 0.85 s for its fill time 2 s",
        "model 2: param_: field 4 has 2 highlight names for 1 regions",
        "model 2: emitterSpeeds: has 2 entries for 1 regions",
        "model 2: emitterSizes: has 0 entries for 1 regions",
        "model 4: unlockNum: offered from level 2 but no level has modelId 4",
        "model 4: param_: has 3 fields",
        "flavour 1: popsicleColor: \"1,0.5\" is not three numbers",
        "flavour 2: popsicleTasteName: \"mango\" is also the name of flavour 1",
        "level 1: tasteOrder: 1 flavours for the 2 regions of model 1",
        "level 1: openMouldLimit: needs at least one entry",
        "level 1: id: no mould has unlockNum at most 1",
        "level 3: modelId: 9 names no mould",
        "level 3: tasteOrder: flavour 8 does not exist",
        "level 3: tasteOrder: \"1,x\" is not flavour ids",
        "level 3: targetIconName: is empty",
        "userControl: globalRandomOpenMouldMaxTime: has 1 entries, needs 2",
        "userControl: globalRandomOpenMouldOriginValue: lowest 0.6 is above highest 0.4",
        "material_s: price: no topping has price 0 or less",
    };
    for (const char* line : expected)
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
}

TEST(CheckContent, UnreadableOrUnparsableFileIsCodeTwo) {
    testsupport::TempDir dir;
    Outcome missing = Check((dir.path() / "none.json").string());
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("none.json: not found"), std::string::npos) << missing.err;

    auto broken = dir.Write("broken.json", "{\"levelDatas\": [\n  {\"id\": 1\n]}");
    Outcome parse = Check(broken.string());
    EXPECT_EQ(parse.code, 2);
    EXPECT_NE(parse.err.find("parse error at line 3"), std::string::npos) << parse.err;

    auto typed = dir.Write("typed.json", R"({"levelDatas": [{"id": "1"}]})");
    EXPECT_EQ(Check(dir.path().string()).code, 2);
    Outcome wrongType = Check(typed.string());
    EXPECT_EQ(wrongType.code, 2);
    EXPECT_NE(wrongType.err.find("levelDatas[0].id: expected an integer"), std::string::npos)
        << wrongType.err;
}

// Files that are not a configuration's regular file are refused without being read: a FIFO
// blocked the reader, /dev/zero made it grow without end. The game's loader names what is wrong
// instead of "not found".
TEST(CheckContent, ReadsOnlyRegularFilesUpToTheLimit) {
    testsupport::TempDir dir;
    const std::filesystem::path fifo = dir.path() / "pipe.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path large = dir.path() / "large.json";
    std::ofstream(large).put('{');
    std::filesystem::resize_file(large, MAX_CONFIGURATION_BYTES + 1);  // sparse: no disk used
    struct Case {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {"/dev/urandom", "is not a regular file"},
        {dir.path(), "is a directory"},
        {large, "is 16777217 bytes, larger than the 16777216 bytes"},
    };
    for (const Case& c : cases) {
        Outcome result = Check(c.file.string());
        EXPECT_EQ(result.code, 2) << c.file;
        EXPECT_NE(result.err.find(c.file.string() + ": " + c.reason), std::string::npos) << result.err;
    }
}

class GameLoaderFiles : public testsupport::GameTest {};

TEST_F(GameLoaderFiles, SaysWhyAFoundFileIsNotRead) {
    std::filesystem::create_directories(assets.path() / "data");
    ASSERT_EQ(mkfifo((assets.path() / "data/game_data.json").c_str(), 0600), 0);
    DataCenter dc;
    std::string error;
    EXPECT_FALSE(dc.LoadOrReport(&error));
    EXPECT_NE(error.find("game_data.json: is not a regular file"), std::string::npos) << error;
    EXPECT_EQ(error.find("not found"), std::string::npos) << error;
}

// The shipped configuration with one change, checked as the game checks it at start.
struct Changed {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    const char* fault;  // the start of the fault's line
    bool unplayable;
};

void PrintTo(const Changed& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ContentFault> CheckChanged(const Changed& c) {
    std::ifstream in(engine::Resources::DefaultAssetRoot() / "data/game_data.json");
    nlohmann::json document = nlohmann::json::parse(in);
    c.change(document);
    testsupport::TempDir dir;
    dir.Write("data/game_data.json", document.dump());
    engine::Resources::SetAssetRoot(dir.path());
    DataCenter dc;
    std::string error;
    bool loaded = dc.LoadOrReport(&error);
    engine::Resources::SetAssetRoot(engine::Resources::DefaultAssetRoot());
    EXPECT_TRUE(loaded) << error;
    return loaded ? CheckGameData(*dc.gd) : std::vector<ContentFault>{};
}

nlohmann::json& Level(nlohmann::json& d, int id) {
    return d["levelDatas"][id - 1];
}
nlohmann::json& Model(nlohmann::json& d, int id) {
    for (auto& model : d["popsicleModels"])
        if (model["id"] == id) return model;
    throw std::runtime_error("no such model");
}

class ChangedConfiguration : public ::testing::TestWithParam<Changed> {};

// Each of these configurations once passed the check or started the game, and then a level could
// not be finished (or, for a flaw, play went on): the stall, overflow or wrong state named.
TEST_P(ChangedConfiguration, IsReportedWithItsSeverity) {
    const Changed& c = GetParam();
    std::vector<ContentFault> faults = CheckChanged(c);
    ASSERT_FALSE(faults.empty()) << c.name;
    const ContentFault* found = nullptr;
    for (const ContentFault& fault : faults)
        if (fault.text.rfind(c.fault, 0) == 0) found = &fault;
    std::string all;
    for (const ContentFault& fault : faults)
        all += (fault.unplayable ? "error: " : "warning: ") + fault.text + "\n";
    ASSERT_NE(found, nullptr) << c.fault << "\n" << all;
    EXPECT_EQ(found->unplayable, c.unplayable) << found->text;
    EXPECT_EQ(UnplayableFaults(faults).empty(), !c.unplayable) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedConfiguration,
    ::testing::Values(
        // Stalled at the mould choice: no mould body to load.
        Changed{"MouldThatDoesNotExist", [](auto& d) { Level(d, 1)["modelId"] = 99; },
                "level 1: modelId: 99 names no mould", true},
        // Stuck in Freezing: the shake's loop count overflowed (SetLoops: -2147483648).
        Changed{"HugeOpeningWindow", [](auto& d) { Level(d, 1)["openMouldMaxTimer"] = 2147483647.0; },
                "level 1: openMouldMaxTimer: 2.14748e+09 is outside 2 to 60", true},
        Changed{"HugeRandomOpeningWindow",
                [](auto& d) {
                    d["userControl"]["globalRandomOpenMouldMaxTime"] = {1e9, 1e9};
                },
                "userControl: globalRandomOpenMouldMaxTime: 1e+09 is outside 2 to 60", true},
        // A list in the wrong order is drawn from all the same.
        Changed{"ReversedHugeRandomOpeningWindow",
                [](auto& d) {
                    d["userControl"]["globalRandomOpenMouldMaxTime"] = {1e9, 3};
                },
                "userControl: globalRandomOpenMouldMaxTime: 1e+09 is outside 2 to 60", true},
        // Stuck pouring: the region never fills.
        Changed{"HugePourTimes", [](auto& d) { Model(d, 3)["param_"] = "0;0.107;1e30;1e30;gaoliang0"; },
                "model 3: param_: field 3: 1e+30 is outside 0.1 to 30", true},
        // The pour index ran past the last region: the cap passed in the first frame.
        Changed{"PourTimeBelowAFrame",
                [](auto& d) { Model(d, 3)["param_"] = "0;0.107;0.001;0.002;gaoliang0"; },
                "model 3: param_: field 2: 0.001 is outside 0.1 to 30", true},
        // Division by zero, then a signed overflow in the celebration's digits.
        Changed{"ZeroPourTime", [](auto& d) { Model(d, 3)["param_"] = "0;0.107;0;2.71;gaoliang0"; },
                "model 3: param_: field 2: 0 is outside 0.1 to 30", true},
        // The cap drops 0.15 s per new colour: the third pour's cap falls below its fill time.
        Changed{"CapTooCloseForThreeColours",
                [](auto& d) { Model(d, 2)["param_"] = "2;-0.21,0.254,0.595;1.2,1.1,1.2;1.7;a,b,c"; },
                "model 2: param_: field 3 (1.7) leaves pour 3 a cap of 1.25 s", true},
        // No opening is ever in time.
        Changed{"GoodPartEndsBeforeItBegins",
                [](auto& d) {
                    Level(d, 2)["openMouldLimit"] = {0.8, 0.6};
                },
                "level 2: openMouldLimit: the good part ends (0.6)", true},
        Changed{"GoodPartOverBeforeOpeningIsPossible",
                [](auto& d) {
                    Level(d, 2)["openMouldLimit"] = {0.1, 0.3};
                },
                "level 2: openMouldLimit: the good part ends 1.14 s into the window", true},
        // The lolly never sinks into the chocolate.
        Changed{"LollyThatDoesNotSink", [](auto& d) { d["userControl"]["sauceFallSpeed"] = 0; },
                "userControl: sauceFallSpeed: 0 is outside -10 to -0.1", true},
        Changed{"HugeEmitterDisk", [](auto& d) { Model(d, 3)["emitterSizes"] = {1e30}; },
                "model 3: emitterSizes: 1e+30 is outside 0 to 0.5", true},
        // Play stays intact: the picture is missing, the global speeds serve the pour.
        // Stalled at the flavour choice: no flavour can be put on the buttons.
        Changed{"NoFlavourOffered",
                [](auto& d) {
                    for (auto& flavour : d["popsicles"])
                        flavour["unlockNum"] = 99;
                },
                "level 1: id: no flavour has unlockNum at most 1", true},
        // The flavour score cannot be earned, but the level plays to its end.
        Changed{"FlavourThatDoesNotExist", [](auto& d) { Level(d, 1)["tasteOrder"] = "77"; },
                "level 1: tasteOrder: flavour 77 does not exist", false},
        Changed{"NoTargetPicture", [](auto& d) { Level(d, 3)["targetIconName"] = ""; },
                "level 3: targetIconName: is empty", false},
        Changed{"SpeedsForTooFewRegions", [](auto& d) { Model(d, 1)["emitterSpeeds"] = {2.9}; },
                "model 1: emitterSpeeds: has 1 entries for 2 regions", false},
        // A mould no level uses and none offers: its faults leave play intact.
        Changed{"BrokenMouldNoOneCanPick",
                [](auto& d) {
                    d["popsicleModels"].push_back(
                        {{"id", 7}, {"modelName", "Model7"}, {"param_", "0;0;0;0;a"}, {"unlockNum", 99}});
                },
                "model 7: param_: field 3: 0 is outside", false}),
    [](const ::testing::TestParamInfo<Changed>& info) { return std::string(info.param.name); });

}  // namespace
