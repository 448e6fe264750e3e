/*
 * Spreads the shown pins in one pass from left to right, then writes back the places that changed.
 * Each pin enters as a run of one and is joined to the run on its left while the two are too
 * close; a joined run is wider and may now reach the one before it, hence the inner loop. A row
 * already spread stays where it is, apart from rounding, so running this each frame is harmless to
 * its layout.
 */
#include "game/ui/pin_row.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"

namespace game {

void PinRow::Spread() {
    std::vector<engine::Transform*> pins;
    for (engine::Transform* child : transform()->children())
        if (child->gameObject()->activeSelf()) pins.push_back(child);
    if (pins.size() < 2) return;
    // The stable sort keeps pins with equal x in child order, so they do not swap places between
    // frames.
    std::stable_sort(pins.begin(), pins.end(), [](engine::Transform* a, engine::Transform* b) {
        return a->localPosition().x < b->localPosition().x;
    });
    // Runs of pins closer than the spacing are laid out evenly about the run's middle; runs that
    // then meet are joined, until no two neighbours are too close.
    struct Run {
        size_t first, count;
        float middle;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < pins.size(); ++i) {
        runs.push_back({i, 1, pins[i]->localPosition().x});
        while (runs.size() >= 2) {
            Run& b = runs.back();
            Run& a = runs[runs.size() - 2];
            const float aRight = a.middle + (static_cast<float>(a.count) - 1) * spacing * 0.5f;
            const float bLeft = b.middle - (static_cast<float>(b.count) - 1) * spacing * 0.5f;
            if (bLeft - aRight >= spacing) break;
            const float weight = static_cast<float>(a.count + b.count);
            // Weighting by pin count keeps the mean x of the joined pins. With spacing 120 and
            // pins at 0, 60 and 200, the first two join about 30 and reach 90; 200 is only 110
            // away, so all three join about 86.7 and end at -33.3, 86.7 and 206.7.
            a.middle =
                (a.middle * static_cast<float>(a.count) + b.middle * static_cast<float>(b.count)) / weight;
            a.count += b.count;
            runs.pop_back();
        }
    }
    for (const Run& run : runs) {
        if (run.count < 2) continue;
        for (size_t k = 0; k < run.count; ++k) {
            engine::Transform* pin = pins[run.first + k];
            engine::Vector3 p = pin->localPosition();
            p.x = run.middle + (static_cast<float>(k) - (static_cast<float>(run.count) - 1) * 0.5f) * spacing;
            pin->SetLocalPosition(p);
        }
    }
}

}  // namespace game
