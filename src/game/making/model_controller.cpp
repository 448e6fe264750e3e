/*
 * Switches a mould body between three region layouts and hands out the cuts of the chosen one.
 * SetRegion saves the record's type and passes it to SetRegionType, which toggles the region
 * objects; GetActiveRegionCuts later looks up the segment for the remembered type. The segments
 * are gathered once, by Start or by the first request for cuts, whichever comes first.
 */
#include "game/making/model_controller.hpp"

#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/g.hpp"
#include "game/data/region_record.hpp"
#include "game/making/region_segment.hpp"
#include "game/scene/wiring.hpp"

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
    // A missing object or segment still takes a slot, as null, so slot 0 stays region1 and slot 1
    // stays region2.
    for (const auto& set : {region1, region2}) {
        engine::GameObject* object = set.Get();
        regionSegments.push_back(object ? object->GetComponent<RegionSegment>() : nullptr);
    }
}

void ModelController::SetRegion(const RegionRecord& record) {
    engine::SaveStore::SetInt(G::POPSICLE_PROCEPURAL_INDEX, record.type);
    SetRegionType(record.type);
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
    // Types count from 1 and slots from 0: type 2 reads slot 1, while type 3 falls past the end
    // and is logged.
    size_t entry = static_cast<size_t>(regionType_ - 1);
    RegionSegment* segment = entry < regionSegments.size() ? regionSegments[entry].Get() : nullptr;
    if (!segment) {
        Log::Error(
            Str("mould ", gameObject()->name, ": region layout ", regionType_, " has no region segment"));
        return {0.0f};
    }
    return segment->cuts;
}

void ModelController::CheckReferences() {
    RequireWired(*this, "ModelController",
                 {REQUIRED(region0), REQUIRED(region1), REQUIRED(region2), REQUIRED(gaoliangParent)});
}

}  // namespace game
