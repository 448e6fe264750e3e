// Fuzzes the configuration reader: the input is the text of data/game_data.json. It is loaded the
// way the game loads it at every start of the game scene (DataCenter::Load through the resources),
// checked by check-content from a file, and the loaded records are then used the way a level start
// uses them: the level's flavour order, the flavour colours, the mould's region record.
//
// Invariants (a violation traps): no crash, undefined behaviour or runaway allocation; a load that
// fails keeps the previous configuration; check-content and the loader agree on whether the file is
// usable; the conversions give the same answer twice and colours are finite with alpha 1.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/core/resources.hpp"
#include "fuzz_support.hpp"
#include "game/data/check_content.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/data/game_data.hpp"
#include "game/data/region_record.hpp"

namespace fs = std::filesystem;
using fuzz::Require;
using namespace game;

namespace {

fs::path gAssets;
fs::path gDataFile;

bool Finite(const engine::Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// What a level start reads of one level: its flavour order and the flavours it names, its mould
// and the mould's region record with the per-region emitter settings.
void StartLevel(GameData& gd, LevelData& level) {
    std::optional<std::vector<int>> order = level.TasteOrders();
    std::optional<std::vector<int>> again = level.TasteOrders();
    Require(order == again, "TasteOrders gives the same answer twice");
    Require(!order || !level.tasteOrder.empty(), "an empty tasteOrder gives nothing");
    if (order)
        for (int flavourId : *order)
            if (auto flavour = gd.popsiclesDict.Find(flavourId)) {
                engine::Color color = flavour->GetColor();
                Require(Finite(color) && color.a == 1.0f, "a flavour colour is finite with alpha 1");
            }

    std::shared_ptr<PopsicleModel> model = gd.popsicleModelsDict.Find(level.modelId);
    if (!model) return;
    std::string text = model->ToString();
    Require(text.starts_with(" { id : "), "a mould's text form starts with its id");
    std::string why;
    std::optional<RegionRecord> record = RegionRecord::Parse(model->param_, &why);
    Require(record.has_value() || !why.empty(), "a region record that does not parse says why");
    if (!record) return;
    Require(std::isfinite(record->maxPourTime), "the maximum pour time is a finite number");
    int regions = record->regionCount();
    Require(regions >= 1, "a parsed region record has at least one region");
    // Per-region values as the pouring step reads them, each only where it exists.
    float total = 0;
    for (int r = 0; r < regions; ++r) {
        bool ownSpeeds = !model->emitterSpeeds.empty();
        if (ownSpeeds && r < static_cast<int>(model->emitterSpeeds.size())) total += model->emitterSpeeds[r];
        if (ownSpeeds && r < static_cast<int>(model->emitterSizes.size())) total += model->emitterSizes[r];
        if (r < static_cast<int>(record->emitterTimes.size())) total += record->emitterTimes[r];
        if (r < static_cast<int>(record->highlightNames.size())) total += record->highlightNames[r].size();
        Require(std::isfinite(record->emitterPosX[r]), "an emitter position is a finite number");
    }
    (void)total;
}

void UseConfiguration(GameData& gd) {
    for (const auto& [id, level] : gd.levelDatasDict) {
        Require(level != nullptr && level->id == id, "a level is stored under its id");
        StartLevel(gd, *level);
    }
    for (const auto& [id, flavour] : gd.popsiclesDict) {
        Require(flavour->id == id, "a flavour is stored under its id");
        Require(gd.popsiclesDictByName.Find(flavour->popsicleTasteName) != nullptr,
                "every flavour is found by its name");
        engine::Color color = flavour->GetColor();
        Require(Finite(color) && color.a == 1.0f, "a flavour colour is finite with alpha 1");
        Require(flavour->GetColor() == color, "GetColor gives the same answer twice");
    }
    for (const auto& [id, model] : gd.popsicleModelsDict)
        Require(model->id == id, "a mould is stored under its id");
    Require(gd.levelDatasDict.size() <= gd.levelDatas.size(), "a table holds at most its list");
    Require(gd.popsiclesDictByName.size() <= gd.popsicles.size(), "a table holds at most its list");
    (void)CheckGameData(gd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    gAssets = fuzz::ScratchRoot() / "assets";
    fs::create_directories(gAssets / "data");
    gDataFile = gAssets / "data" / "game_data.json";
    engine::Resources::SetAssetRoot(gAssets);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::WriteBytes(gDataFile, text);

    DataCenter dc;
    std::shared_ptr<GameData> before = dc.gd;
    std::string error;
    bool loaded = dc.LoadOrReport(&error);
    if (!loaded) {
        Require(!error.empty(), "a failed load says why");
        Require(dc.gd == before, "a failed load keeps the previous configuration");
    } else {
        Require(dc.gd != before && !dc.gd->levelDatasDict.empty(),
                "a load keeps a configuration with levels");
    }

    std::ostringstream out, err;
    int code = RunCheckContent(gDataFile.string(), out, err);
    Require(code == 0 || code == 1 || code == 2, "check-content exits with 0, 1 or 2");
    Require(code != 2 || !loaded, "what check-content cannot read the game does not load");
    Require(code == 2 || err.str().empty(), "check-content only writes errors when it fails");
    if (code == 2) Require(!err.str().empty(), "check-content says why it cannot read the file");

    if (loaded) {
        // The game's start-up check and check-content are one validator: clean means exit 0.
        Require(CheckGameData(*dc.gd).empty() == (code == 0), "check-content and the start-up check agree");
        UseConfiguration(*dc.gd);
        // A second load of the same text replaces the records (the game reloads at every level).
        Require(dc.Load(), "the same text loads twice");
        UseConfiguration(*dc.gd);
    }
    return 0;
}
