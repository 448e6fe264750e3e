/*
 * Turns reported frame times into a quality step. Report() drops frames while a change settles,
 * gathers the rest into a stretch, and judges its median once the stretch is long enough. The
 * range starts as 0 to 0, so SetRange() has to come first for the step to move.
 */
#include "engine/render/quality_budget.hpp"

#include <algorithm>

namespace engine {

void QualityBudget::SetRange(int best, int worst) {
    best_ = std::max(0, best);
    worst_ = std::max(best_, worst);
    Reset(step_);
}

void QualityBudget::Reset(int step) {
    step_ = std::clamp(step, best_, worst_);
    stretch_.clear();
    stretchMs_ = 0;
    settleLeftMs_ = settings_.settleSeconds * 1000.0;
    calmMs_ = 0;
    calmNeededMs_ = settings_.calmSeconds * 1000.0;
    sinceRaiseMs_ = -1;
}

void QualityBudget::MoveTo(int step) {
    // calmNeededMs_ and sinceRaiseMs_ are left alone here, so a lengthened wait outlives the move;
    // Reset() restores both.
    step_ = step;
    history_.push_back(step);
    stretch_.clear();
    stretchMs_ = 0;
    settleLeftMs_ = settings_.settleSeconds * 1000.0;
    calmMs_ = 0;
}

int QualityBudget::Report(double frameMs) {
    // Written as a negation so that NaN is turned away along with negative times.
    if (!(frameMs >= 0)) return step_;
    if (sinceRaiseMs_ >= 0) sinceRaiseMs_ += frameMs;
    if (settleLeftMs_ > 0) {
        settleLeftMs_ -= frameMs;
        return step_;
    }
    stretch_.push_back(frameMs);
    stretchMs_ += frameMs;
    if (stretchMs_ < settings_.judgeSeconds * 1000.0) return step_;

    auto middle = stretch_.begin() + static_cast<long>(stretch_.size() / 2);
    std::nth_element(stretch_.begin(), middle, stretch_.end());
    const double median = *middle;
    const double judged = stretchMs_;
    stretch_.clear();
    stretchMs_ = 0;

    if (median > settings_.budgetMs * (vsync_ ? settings_.overFraction : 1.0)) {
        if (step_ < worst_) {
            // Taken again soon after being given back: wait longer before the next give-back.
            if (sinceRaiseMs_ >= 0 && sinceRaiseMs_ < settings_.tooSoonSeconds * 1000.0)
                calmNeededMs_ = std::min(calmNeededMs_ * 2, settings_.maxCalmSeconds * 1000.0);
            sinceRaiseMs_ = -1;
            const int steps = median > settings_.budgetMs * settings_.farOverFraction ? 2 : 1;
            MoveTo(std::min(worst_, step_ + steps));
        }
        calmMs_ = 0;
        return step_;
    }
    if (median < settings_.budgetMs * settings_.calmFraction) {
        calmMs_ += judged;
        if (calmMs_ >= calmNeededMs_ && step_ > best_) {
            MoveTo(step_ - 1);
            // Set after the move; the count then runs through settling too.
            sinceRaiseMs_ = 0;
        }
    } else {
        calmMs_ = 0;
    }
    return step_;
}

}  // namespace engine
