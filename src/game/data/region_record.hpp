#pragma once
// The region record of a mould (`PopsicleModel.param_`): five fields separated by ";" —
// layout type (0, 1 or 2); emitter x per region; minimum pour time per region; maximum pour time;
// highlight name per region. Lists inside a field are separated by ","; fields after the fifth
// are ignored.

#include <optional>
#include <string>
#include <vector>

#include "game/data/sane_range.hpp"

namespace game {

struct RegionRecord {
    int type = 0;
    std::vector<float> emitterPosX;
    std::vector<float> emitterTimes;
    float maxPourTime = 0;
    std::vector<std::string> highlightNames;

    int regionCount() const { return static_cast<int>(emitterPosX.size()); }

    /// Local x of the emitter over a region (field 1).
    static constexpr SaneRange EMITTER_X{-2.0f, 2.0f};
    /// A region's fill time and the pour's time cap (fields 2 and 3): the fill time divides the
    /// grade, and the cap ends a pour held too long.
    static constexpr SaneRange POUR_SECONDS{0.1f, 30.0f};
    /// The cap drops by this much in the first pour of each new colour of a level.
    static constexpr float CAP_DECREASE_SECONDS = 0.15f;
    /// Time between a region's fill time and the cap (after its drop) in which a frame must fall
    /// for the region to count as full; the window's frames last up to 0.1 s.
    static constexpr float MIN_FILL_TO_CAP_SECONDS = 0.1f;

    /// Parses `param_`; nothing, with the reason in `error` ("field 2: …"), when a field is missing
    /// or does not hold numbers where numbers belong.
    static std::optional<RegionRecord> Parse(const std::string& param_, std::string* error = nullptr);
};

}  // namespace game
