#pragma once
// The root behaviour of a mould body: its three region layouts and the named highlight of each
// region. Picking the mould shows the layout of its region record through here.

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"

namespace game {

class RegionSegment;
struct RegionRecord;

class ModelController : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    // Scene data.
    engine::Handle<engine::GameObject> region0;
    engine::Handle<engine::GameObject> region1;  // carries a RegionSegment
    engine::Handle<engine::GameObject> region2;  // carries a RegionSegment
    /// Parent of the region highlights; each child is named after its region.
    engine::Handle<engine::GameObject> gaoliangParent;
    bool needUpsideDown = false;

    /// Hides every highlight and gathers the region segments of region1 and region2.
    void Start() override;

    /// Saves the record's layout type and shows its region set.
    void SetRegion(const RegionRecord& record);
    /// Shows exactly the region set of `type`; a positive type is remembered.
    void SetRegionType(int type);
    /// The cuts of the remembered layout, or {0} while it is 0.
    std::vector<float> GetActiveRegionCuts();

    int regionType() const { return regionType_; }

  private:
    void CollectSegments();

    std::vector<engine::Handle<RegionSegment>> regionSegments;
    int regionType_ = 0;
    bool collected_ = false;
};

}  // namespace game
