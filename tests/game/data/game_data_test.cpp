/*
 * Checks how a configuration text becomes the tables of GameData, how a bad text is refused, and
 * how records turn their raw strings into values. The fixture tests write a text into the test's
 * asset folder, load it through DataCenter and look at center.gd or at the error text. The
 * GameDataRecords tests fill a record by hand and need no file. The last test pins the conversion
 * of configured numbers to int at its limits.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.hpp"
#include "game/data/data_center.hpp"
#include "game/data/data_manager.hpp"
#include "game/data/g.hpp"
#include "game/data/game_data.hpp"
#include "support/game_test.hpp"

using namespace game;

namespace {

class GameDataTest : public testsupport::GameTest {
  protected:
    // Puts the text where the loader looks for it and loads it into the fixture's center. File and
    // center outlive the call, so a test can change the file afterwards and load again.
    bool LoadText(const std::string& json, std::string* error = nullptr) {
        assets.Write("data/game_data.json", json);
        return center.LoadOrReport(error);
    }
    DataCenter center;
};

TEST_F(GameDataTest, MissingKeysKeepDefaultsAndTablesFollowFileOrder) {
    ASSERT_TRUE(LoadText(R"({"levelDatas": [{"id": 2, "modelId": 5}, {"id": 1}],
                            "popsicles": [{"id": 3, "popsicleTasteName": "lime"}]})"));
    const GameData& gd = *center.gd;
    ASSERT_EQ(gd.levelDatasDict.size(), 2u);
    // Level 2 comes first because it is first in the file; a table sorted by id would begin with
    // 1.
    EXPECT_EQ(gd.levelDatasDict.begin()->first, 2);
    EXPECT_EQ(gd.levelDatasDict.Find(2)->modelId, 5);
    EXPECT_EQ(gd.levelDatasDict.Find(1)->openMouldMaxTimer, 0.0f);
    EXPECT_TRUE(gd.levelDatasDict.Find(1)->openMouldLimit.empty());
    EXPECT_EQ(gd.popsiclesDictByName.Find("lime")->id, 3);
    EXPECT_TRUE(gd.userControl.globalRandomOpenMouldMaxTime.empty());
}

// Each mould's region record is read once, when the configuration loads; a record that cannot
// be read keeps the reason for the content check.
TEST_F(GameDataTest, LoadingReadsEachMouldsRegionRecord) {
    // Record 1 has six fields split at ";" and the sixth is ignored without an error. The others
    // break one rule each: too few fields, a type that is no integer, a list with a bad item, an
    // empty number.
    ASSERT_TRUE(LoadText(R"({"levelDatas": [{"id": 1}], "popsicleModels": [
        {"id": 1, "param_": "2;-0.4,0,0.5;1.2,1.1,1.3;2.5;x,y,z;ignored"},
        {"id": 2, "param_": "1;0.2"}, {"id": 3, "param_": "x;0.2;1;2;a"},
        {"id": 4, "param_": "1;0.2,q;1;2;a"}, {"id": 5, "param_": "1;0.2;1;;a"}]})"));
    const GameData& gd = *center.gd;
    const std::optional<RegionRecord>& good = gd.popsicleModelsDict.Find(1)->region;
    ASSERT_TRUE(good);
    EXPECT_EQ(good->type, 2);
    EXPECT_EQ(good->emitterPosX, (std::vector<float>{-0.4f, 0.0f, 0.5f}));
    EXPECT_EQ(good->emitterTimes, (std::vector<float>{1.2f, 1.1f, 1.3f}));
    EXPECT_EQ(good->maxPourTime, 2.5f);
    EXPECT_EQ(good->highlightNames, (std::vector<std::string>{"x", "y", "z"}));
    struct Bad {
        int id;
        const char* reason;
    };
    for (const Bad& bad :
         {Bad{2, "has 2 fields separated by \";\", needs 5"}, Bad{3, "field 0 \"x\" is not an integer"},
          Bad{4, "field 1 \"0.2,q\" is not a list of numbers"}, Bad{5, "field 3 \"\" is not a number"}}) {
        const PopsicleModel& model = *gd.popsicleModelsDict.Find(bad.id);
        EXPECT_FALSE(model.region) << bad.id;
        EXPECT_EQ(model.regionError, bad.reason) << bad.id;
    }
}

TEST_F(GameDataTest, DuplicateLevelIdIsTheLaterRecordInTheEarlierPlace) {
    ASSERT_TRUE(LoadText(R"({"levelDatas": [{"id": 1, "modelId": 10}, {"id": 2, "modelId": 20},
                                            {"id": 1, "modelId": 11}]})"));
    const auto& table = center.gd->levelDatasDict;
    ASSERT_EQ(table.size(), 2u);
    auto it = table.begin();
    EXPECT_EQ(it->first, 1);
    // The second record with id 1 replaces the data, so modelId is 11 and not 10, but it takes the
    // place of the first: the order stays 1, 2.
    EXPECT_EQ(it->second->modelId, 11);
    ++it;
    EXPECT_EQ(it->first, 2);
}

TEST_F(GameDataTest, WrongTypesAreReportedWithTheirFieldPath) {
    std::string error;
    // One load reports all four errors, so reading goes on after the first bad field. Paths count
    // array elements from 0, and an id of 2.5 is refused, not cut to 2.
    EXPECT_FALSE(LoadText(R"({"levelDatas": [{"id": 1}, {"id": "two", "openMouldLimit": [0.5, "x"]}],
                             "userControl": {"globalEmitterSpeed": 1.5, "sauceFallSpeed": true},
                             "popsicleModels": [{"id": 2.5}]})",
                          &error));
    EXPECT_NE(error.find("levelDatas[1].id: expected an integer, found string"), std::string::npos) << error;
    EXPECT_NE(error.find("levelDatas[1].openMouldLimit[1]: expected a number"), std::string::npos) << error;
    EXPECT_NE(error.find("userControl.sauceFallSpeed: expected a number, found boolean"), std::string::npos);
    EXPECT_NE(error.find("popsicleModels[0].id: expected an integer, found 2.5"), std::string::npos) << error;
    EXPECT_TRUE(center.gd->levelDatasDict.empty());  // nothing of the bad file is kept
}

TEST_F(GameDataTest, ParseErrorNamesFileLineAndColumn) {
    std::string error;
    EXPECT_FALSE(LoadText("{\n  \"levelDatas\": [\n    {\"id\": 1,}\n  ]\n}\n", &error));
    EXPECT_NE(error.find("game_data.json"), std::string::npos) << error;
    // Both numbers count from 1. The third line has four spaces and nine characters up to the
    // comma, so the brace that cannot follow it is in column 14.
    EXPECT_NE(error.find("line 3, column 14"), std::string::npos) << error;
}

TEST_F(GameDataTest, MissingFileIsReportedAndLoadKeepsThePreviousConfiguration) {
    ASSERT_TRUE(LoadText(R"({"levelDatas": [{"id": 1}]})"));
    std::filesystem::remove(assets.path() / "data/game_data.json");
    std::string error;
    EXPECT_FALSE(center.LoadOrReport(&error));
    EXPECT_NE(error.find("data/game_data"), std::string::npos) << error;
    engine::LogCapture log;
    // Load sends the reason to the log, where LoadOrReport hands it to the caller. The table of
    // the first load survives both failures.
    EXPECT_FALSE(center.Load());
    EXPECT_TRUE(log.Contains("data/game_data", engine::LogLevel::Error));
    EXPECT_EQ(center.gd->levelDatasDict.size(), 1u);
}

TEST_F(GameDataTest, ConfigurationWithoutLevelsIsRefused) {
    std::string error;
    EXPECT_FALSE(LoadText(R"({"popsicles": []})", &error));
    EXPECT_NE(error.find("holds no level"), std::string::npos) << error;
}

TEST_F(GameDataTest, RootThatIsNotAnObjectIsAnError) {
    std::string error;
    EXPECT_FALSE(LoadText("[1, 2]", &error));
    EXPECT_NE(error.find("expected a record"), std::string::npos) << error;
}

TEST(GameDataRecords, TasteOrdersParsesOnceAndCaches) {
    LevelData level;
    level.tasteOrder = "4,2,7";
    ASSERT_EQ(level.TasteOrders(), (std::vector<int>{4, 2, 7}));
    level.tasteOrder = "1";
    // The changed string has no effect, since the list parsed by the first call is kept. Code that
    // edits tasteOrder after that call goes on getting the old list.
    EXPECT_EQ(level.TasteOrders(), (std::vector<int>{4, 2, 7}));
}

TEST(GameDataRecords, EmptyTasteOrderIsNothingAndNotCached) {
    LevelData level;
    EXPECT_FALSE(level.TasteOrders().has_value());
    level.tasteOrder = "3";
    // Only a successful parse is kept, so a string filled in later is still read.
    EXPECT_EQ(level.TasteOrders(), (std::vector<int>{3}));
}

TEST(GameDataRecords, MalformedTasteOrderIsLoggedNotCached) {
    engine::LogCapture log;
    LevelData level;
    level.id = 4;
    level.tasteOrder = "1,,2";
    // The empty piece between the commas spoils the whole list: the result is nothing, not {1, 2}.
    EXPECT_FALSE(level.TasteOrders().has_value());
    EXPECT_TRUE(log.Contains("level 4", engine::LogLevel::Error));
    EXPECT_FALSE(level.tasteOrders.has_value());
}

TEST(GameDataRecords, PopsicleColorHasAlphaOneAndIsParsedOnce) {
    Popsicle flavour;
    flavour.popsicleColor = "1,0.5,0,0.2";
    EXPECT_EQ(flavour.GetColor(), engine::Color(1, 0.5f, 0, 1));
    flavour.popsicleColor = "0,0,1";
    EXPECT_EQ(flavour.GetColor(), engine::Color(1, 0.5f, 0, 1));
}

TEST(GameDataRecords, ModelTextForm) {
    PopsicleModel model;
    model.id = 3;
    model.modelName = "Model3";
    model.modelIcon = "i3";
    model.param_ = "0;1;2;3;a";
    model.unlockNum = 2;
    // The comparison is exact, so the uneven double spaces count too.
    EXPECT_EQ(
        model.ToString(),
        " { id : 3 , modelName : Model3  modelIcon : i3 param_ : 0;1;2;3;a  emitterSpeeds : List<float> "
        "emitterSizes : List<float> unlockNum : 2");
}

}  // namespace

namespace {

// Configured numbers become ints through one conversion that cannot overflow: a window of
// 2147483647 s once made the shake's loop count -2147483648.
TEST(SaturatedIntTest, TruncatesAndSaturates) {
    // Fractions are cut toward zero, so -2.9 gives -2 and not -3. 2147483647 / 0.075 is about
    // 2.9e10, far above the int range, and stops at the maximum. NaN has no nearest int and gives
    // 0.
    struct Case {
        double value;
        int expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0 / 0.075, std::numeric_limits<int>::max()},
        {1e30, std::numeric_limits<int>::max()},
        {-1e30, std::numeric_limits<int>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaturatedInt(c.value), c.expected) << c.value;
}

}  // namespace
