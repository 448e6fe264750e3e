#pragma once
// The adaptive quality budget: it watches the frame times and moves the renderer's quality step
// (0 full quality, higher cheaper) one step at a time:
//   - down (cheaper) when the median of the last judged stretch of frames is over the budget
//     (with a little room for a display's vsync, see overFraction), two steps at once when it is
//     far over (farOverFraction), so that a slow machine reaches a step it can afford in a few
//     seconds rather than spending them at a few frames a second;
//   - up again after `calmSeconds` in which every judged stretch stayed well under it
//     (calmFraction of the budget), so that a step is only given back when it has room.
// After each change it waits `settleSeconds` before judging again (the first frames after a
// change still carry the old costs). A step given back that has to be taken again soon after
// makes the next give-back wait twice as long (up to maxCalmSeconds): a machine that can almost
// but not quite afford a step does not swing between two steps every few seconds.
//
// It is plain arithmetic on the times it is given (no clock of its own), so that it can be tested
// with made-up frame times.

#include <vector>

namespace engine {

struct QualityBudgetSettings {
    double budgetMs = 1000.0 / 60.0;
    /// A stretch is over the budget when its median passes this fraction of it: a display that
    /// holds the swap to its 60 Hz makes frames of 16.6 to 16.8 ms that are on time.
    double overFraction = 1.05;
    /// Over this fraction of the budget, a stretch takes two steps down at once.
    double farOverFraction = 1.5;
    /// A stretch counts as calm when its median is under this fraction of the budget.
    double calmFraction = 0.7;
    /// Short, so that a step of the game that costs more than the last (toppings after the pour)
    /// reaches a step it can afford within a second or so rather than spending most of itself
    /// over the budget; a median of 15 frames is not swayed by a few slow ones.
    double judgeSeconds = 0.25;
    double settleSeconds = 0.25;
    double calmSeconds = 3.0;
    double maxCalmSeconds = 48.0;
    /// A step taken again within this long of being given back counts as given back too soon.
    double tooSoonSeconds = 4.0;
};

class QualityBudget {
  public:
    explicit QualityBudget(QualityBudgetSettings settings = {}) : settings_(settings) {}

    /// Whether the frames are held to a display's refresh: only then do frames a hair over the
    /// budget count as on time (overFraction); without, the budget itself is the limit.
    void SetVsync(bool on) { vsync_ = on; }
    /// The steps it may choose from: best (the device's full quality) to worst, inclusive.
    void SetRange(int best, int worst);
    /// Puts the step to `step` (within the range) and starts judging afresh.
    void Reset(int step);

    /// One frame of `frameMs` milliseconds (wall time). Returns the step to draw the next frame at.
    int Report(double frameMs);

    int step() const { return step_; }
    int best() const { return best_; }
    int worst() const { return worst_; }
    /// Every change made so far, in order, as the step moved to.
    const std::vector<int>& history() const { return history_; }

  private:
    void MoveTo(int step);

    QualityBudgetSettings settings_;
    int best_ = 0, worst_ = 0, step_ = 0;
    bool vsync_ = true;
    std::vector<double> stretch_;  // frame times of the stretch being judged
    double stretchMs_ = 0;
    double settleLeftMs_ = 0;
    double calmMs_ = 0;
    double calmNeededMs_ = 0;
    double sinceRaiseMs_ = -1;  // time since the last give-back (< 0: none pending)
    std::vector<int> history_;
};

}  // namespace engine
