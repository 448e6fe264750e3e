#pragma once
// The chocolate dip's rule in one place: how low the lolly sinks, where its mark counts and how a
// dip is judged and scored. The dip handlers, the lolly's drawn mark (content) and the built-in
// player all read it from here, so that what is drawn, what is scored and what the player aims
// at cannot drift apart.

#include <algorithm>
#include <cmath>

namespace game {

struct DipRule {
    /// The lolly's anchor sinks no lower than this local height.
    static constexpr float LOWEST_ANCHOR_Y = 7.15f;
    /// The mark counts this far below the world height of the lolly's `targetLine` object. The
    /// lolly content draws its mark bar exactly there, so the bar the player sees is the target.
    static constexpr float MARK_OFFSET = 0.45f;
    /// Dip errors up to this are a good dip (a full dip bar and a star).
    static constexpr float TOLERANCE = 0.4f;
    /// Larger errors are scored divided by this.
    static constexpr float PENALTY_DIVISOR = 3.0f;

    /// World height of the mark for a `targetLine` at world height `targetLineY`.
    static constexpr float MarkHeight(float targetLineY) { return targetLineY - MARK_OFFSET; }
    /// The dip is deep enough once the chocolate's line is above the mark.
    static constexpr bool DeepEnough(float lineY, float markY) { return lineY > markY; }
    /// The dip error: how far the chocolate's line is from the mark.
    static float Error(float lineY, float markY) { return std::fabs(lineY - markY); }
    static constexpr bool Good(float error) { return error <= TOLERANCE; }
    /// The saved dip score for an error: 0 for a good dip, else the error over the divisor.
    static float Score(float error) { return Good(error) ? 0.0f : std::max(0.0f, error / PENALTY_DIVISOR); }
};

}  // namespace game
