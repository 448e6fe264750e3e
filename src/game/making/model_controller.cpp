#include "game/making/model_controller.hpp"

#include <optional>

#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/g.hpp"
#include "game/data/game_data.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/region_segment.hpp"

namespace game {

using engine::Log;
using engine::Str;

void ModelController::Start() {
    if (auto* highlights = gaoliangParent.Get())
        for (engine::Transform* child : highlights->transform()->children())
            child->gameObject()->SetActive(false);
    CollectSegments();
}

void ModelController::CollectSegments() {
    if (collected_) return;
    collected_ = true;
    regionSegments.clear();
    for (const auto& set : {region1, region2}) {
        engine::GameObject* object = set.Get();
        regionSegments.push_back(object ? object->GetComponent<RegionSegment>() : nullptr);
    }
}

std::vector<float> ModelController::SetRegion(const std::string& regionData) {
    // Only fields 0 to 3 matter here; the highlight names of field 4 are read where they are shown.
    std::vector<std::string> fields = SplitText(regionData, ';');
    auto refuse = [&](const std::string& why) {
        Log::Error(Str("region record \"", regionData, "\": ", why));
        return std::vector<float>{};
    };
    if (fields.size() < 4) return refuse(Str("has ", fields.size(), " fields separated by \";\", needs 4"));
    std::optional<int> type = ParseDecimalInt(fields[0]);
    std::optional<std::vector<float>> posX = ParseFloatList(fields[1]);
    std::optional<std::vector<float>> times = ParseFloatList(fields[2]);
    std::optional<float> maxTime = ParseDecimalFloat(fields[3]);
    if (!type) return refuse("field 0 is not an integer");
    if (!posX) return refuse("field 1 is not a list of numbers");
    if (!times) return refuse("field 2 is not a list of numbers");
    if (!maxTime) return refuse("field 3 is not a number");

    engine::SaveStore::SetInt(G::POPSICLE_PROCEPURAL_INDEX, *type);
    SetRegionType(*type);
    if (auto* manager = GameManager::instance.Get()) {
        manager->EmitterTimes = *times;
        manager->AddIceWaterMaxTime = *maxTime;
    }
    return *posX;
}

void ModelController::SetRegionType(int type) {
    if (type > 0) regionType_ = type;
    if (auto* set = region0.Get()) set->SetActive(type == 0);
    if (auto* set = region1.Get()) set->SetActive(type == 1);
    if (auto* set = region2.Get()) set->SetActive(type == 2);
}

std::vector<float> ModelController::GetActiveRegionCuts() {
    CollectSegments();
    if (regionType_ < 1) return {0.0f};
    size_t entry = static_cast<size_t>(regionType_ - 1);
    RegionSegment* segment = entry < regionSegments.size() ? regionSegments[entry].Get() : nullptr;
    if (!segment) {
        Log::Error(
            Str("mould ", gameObject()->name, ": region layout ", regionType_, " has no region segment"));
        return {0.0f};
    }
    return segment->cuts;
}

}  // namespace game
