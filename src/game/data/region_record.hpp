#pragma once
// The region record of a mould (`PopsicleModel.param_`): five fields separated by ";" —
// layout type (0, 1 or 2); emitter x per region; minimum pour time per region; maximum pour time;
// highlight name per region. Lists inside a field are separated by ","; fields after the fifth
// are ignored.

#include <optional>
#include <string>
#include <vector>

namespace game {

struct RegionRecord {
    int type = 0;
    std::vector<float> emitterPosX;
    std::vector<float> emitterTimes;
    float maxPourTime = 0;
    std::vector<std::string> highlightNames;

    int regionCount() const { return static_cast<int>(emitterPosX.size()); }

    /// Parses `param_`; nothing, with the reason in `error` ("field 2: …"), when a field is missing
    /// or does not hold numbers where numbers belong.
    static std::optional<RegionRecord> Parse(const std::string& param_, std::string* error = nullptr);
};

}  // namespace game
