#include <gtest/gtest.h>

#include <sstream>

#include "game/data/check_content.hpp"
#include "game/support/game_test_support.hpp"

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
    gametest::TempDir dir;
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
        "model 2: param_: field 3 (1) is below the pour time 2 of field 2",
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
    gametest::TempDir dir;
    Outcome missing = Check((dir.path() / "none.json").string());
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("none.json: cannot be read"), std::string::npos) << missing.err;

    auto broken = dir.Write("broken.json", "{\"levelDatas\": [\n  {\"id\": 1\n]}");
    Outcome parse = Check(broken.string());
    EXPECT_EQ(parse.code, 2);
    EXPECT_NE(parse.err.find("parse error at line 3"), std::string::npos) << parse.err;

    auto typed = dir.Write("typed.json", R"({"levelDatas": [{"id": "1"}]})");
    Outcome wrongType = Check(typed.string());
    EXPECT_EQ(wrongType.code, 2);
    EXPECT_NE(wrongType.err.find("levelDatas[0].id: expected an integer"), std::string::npos)
        << wrongType.err;
}

}  // namespace
