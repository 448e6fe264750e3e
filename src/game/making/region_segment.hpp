#pragma once
// A region set of a mould: the heights at which its regions meet (scene data, no logic).

#include <vector>

#include "engine/core/component.hpp"

namespace game {

class RegionSegment : public engine::Behaviour {
  public:
    std::vector<float> cuts;
};

}  // namespace game
