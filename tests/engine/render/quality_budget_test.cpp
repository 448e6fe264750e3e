#include <gtest/gtest.h>

#include "engine/render/quality_budget.hpp"

using namespace engine;

namespace {

constexpr double FAST = 8.0, MIDDLING = 15.0, SLOW = 20.0, FAR_TOO_SLOW = 30.0;

/// Feeds `ms`-long frames for `seconds` of wall time.
void Feed(QualityBudget& budget, double ms, double seconds) {
    for (double spent = 0; spent < seconds * 1000.0; spent += ms)
        budget.Report(ms);
}

QualityBudget Budget(int best, int worst, int start) {
    QualityBudget b;
    b.SetRange(best, worst);
    b.Reset(start);
    return b;
}

TEST(QualityBudget, SlowFramesLowerTheQualityOneStepAtATimeDownToTheWorst) {
    QualityBudget b = Budget(1, 4, 1);
    // One settle and one judged stretch (a quarter of a second each) per step, no faster.
    Feed(b, SLOW, 0.45);
    EXPECT_EQ(b.step(), 1);
    Feed(b, SLOW, 0.1);
    EXPECT_EQ(b.step(), 2);
    Feed(b, SLOW, 10);
    EXPECT_EQ(b.step(), 4);
    EXPECT_EQ(b.history(), (std::vector<int>{2, 3, 4}));
}

TEST(QualityBudget, FramesFarOverTheBudgetLowerTheQualityTwoStepsAtATime) {
    QualityBudget b = Budget(1, 6, 1);
    Feed(b, FAR_TOO_SLOW, 0.55);
    EXPECT_EQ(b.step(), 3);
    Feed(b, FAR_TOO_SLOW, 10);
    EXPECT_EQ(b.step(), 6);
    EXPECT_EQ(b.history(), (std::vector<int>{3, 5, 6}));
}

TEST(QualityBudget, CalmSecondsGiveTheStepsBackUpToTheBest) {
    QualityBudget b = Budget(1, 4, 4);
    Feed(b, FAST, 3.1);  // the settle, then less than three calm seconds
    EXPECT_EQ(b.step(), 4);
    Feed(b, FAST, 0.3);
    EXPECT_EQ(b.step(), 3);
    Feed(b, FAST, 30);
    EXPECT_EQ(b.step(), 1);
}

TEST(QualityBudget, FramesNearTheBudgetHoldTheStep) {
    // Just under it, and on time at a vsync of 60 Hz (a hair over 16.7 ms).
    for (double ms : {MIDDLING, 16.8}) {
        QualityBudget b = Budget(0, 6, 3);
        Feed(b, ms, 30);
        EXPECT_EQ(b.step(), 3) << ms;
        EXPECT_TRUE(b.history().empty()) << ms;
    }
}

TEST(QualityBudget, WithoutVsyncFramesJustOverTheBudgetLowerTheStep) {
    QualityBudget b = Budget(0, 6, 3);
    b.SetVsync(false);
    Feed(b, 16.8, 0.55);
    EXPECT_EQ(b.step(), 4);
    b.Reset(3);
    Feed(b, 16.6, 10);
    EXPECT_EQ(b.step(), 3);
}

TEST(QualityBudget, AStepGivenBackTooSoonWaitsLongerTheNextTime) {
    QualityBudget b = Budget(0, 3, 2);
    // Calm at step 2, so step 1 is given back after about 3.25 s; step 1 is too slow, so it is
    // taken again within a second.
    Feed(b, FAST, 4.0);
    ASSERT_EQ(b.step(), 1);
    Feed(b, SLOW, 0.6);
    ASSERT_EQ(b.step(), 2);
    // Now it takes six calm seconds, not three.
    Feed(b, FAST, 5.0);
    EXPECT_EQ(b.step(), 2);
    Feed(b, FAST, 2.0);
    EXPECT_EQ(b.step(), 1);
}

TEST(QualityBudget, ResetAndRangeKeepTheStepWithinTheRange) {
    QualityBudget b = Budget(1, 4, 0);
    EXPECT_EQ(b.step(), 1);
    b.Reset(9);
    EXPECT_EQ(b.step(), 4);
    b.SetRange(0, 2);
    EXPECT_EQ(b.step(), 2);
}

}  // namespace
