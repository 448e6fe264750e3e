/*
 * Checks on which frame scheduled calls and coroutine steps land, and that both end with their
 * owner. Timed notes Time::frameCount() at each call or step, and HeadlessHost advances the engine
 * by a given number of frames of 1/60 s. Delays therefore turn into exact frame numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/headless_host.hpp"

using namespace engine;

namespace {
class Timed : public Behaviour {
  public:
    std::vector<uint64_t> afterMoveFrames;
    std::vector<std::pair<int, uint64_t>> steps;
    void AfterMove() { afterMoveFrames.push_back(Time::frameCount()); }
    // A member coroutine that uses `this` after each wait, so it must not be resumed once its
    // component is destroyed.
    Routine Steps() {
        steps.push_back({0, Time::frameCount()});
        co_await Wait(0.5f);
        steps.push_back({1, Time::frameCount()});
        co_await NextFrame();
        steps.push_back({2, Time::frameCount()});
        co_await EndOfFrame();
        steps.push_back({3, Time::frameCount()});
    }
};

class TimingTest : public ::testing::Test {
  protected:
    void TearDown() override { Runtime::Reset(); }
    HeadlessHost host;
};
}  // namespace

TEST_F(TimingTest, ScheduledCallLandsOnTheFrameOfItsDelay) {
    auto* t = GameObject::Create("gm")->AddComponent<Timed>();
    host.RunFrames(1);  // frame 1, time 1/60
    t->Invoke("AfterMove", 4.0f, &Timed::AfterMove);
    EXPECT_TRUE(t->IsInvoking("AfterMove"));
    // Runs well past the 240 frames needed, so that a call repeated soon after would show up in
    // the size check.
    host.RunFrames(300);
    ASSERT_EQ(t->afterMoveFrames.size(), 1u);
    // Scheduled in frame 1 with a delay of 4 s * 60 = 240 frames, so it lands on frame 241.
    EXPECT_EQ(t->afterMoveFrames[0], 1u + 240u);
    EXPECT_FALSE(t->IsInvoking("AfterMove"));
}

TEST_F(TimingTest, CancelInvokeAndDestroyDropCalls) {
    auto* go = GameObject::Create("gm");
    auto* t = go->AddComponent<Timed>();
    t->Invoke("AfterMove", 0.1f, &Timed::AfterMove);
    t->CancelInvoke("AfterMove");
    // The delay of 0.1 s is 6 frames, so 20 frames would have shown the call.
    host.RunFrames(20);
    EXPECT_TRUE(t->afterMoveFrames.empty());
    t->Invoke("AfterMove", 0.1f, &Timed::AfterMove);
    Handle<GameObject> handle(go);
    GameObject::Destroy(go);
    host.RunFrames(20);  // must not call into the destroyed behaviour
    EXPECT_FALSE(handle);
    EXPECT_TRUE(Scheduler::Pending().empty());
}

TEST_F(TimingTest, ScheduledCallsHonourTimeScale) {
    auto* t = GameObject::Create("gm")->AddComponent<Timed>();
    Time::SetTimeScale(0.5f);
    t->Invoke("AfterMove", 1.0f, &Timed::AfterMove);
    // At half speed, 1 s of scaled time takes 2 s or 120 frames: nothing after 119, the call on
    // the next.
    host.RunFrames(119);
    EXPECT_TRUE(t->afterMoveFrames.empty());
    host.RunFrames(1);
    EXPECT_EQ(t->afterMoveFrames.size(), 1u);
}

TEST_F(TimingTest, RoutineStepsLandOnTheirFrames) {
    auto* t = GameObject::Create("gm")->AddComponent<Timed>();
    host.RunFrames(1);
    t->StartCoroutine(t->Steps());
    ASSERT_EQ(t->steps.size(), 1u);  // runs at once up to its first wait
    EXPECT_EQ(t->steps[0].second, 1u);
    // The last step falls on frame 32; 40 more frames after frame 1 reach past it.
    host.RunFrames(40);
    ASSERT_EQ(t->steps.size(), 4u);
    EXPECT_EQ(t->steps[1].second, 31u);  // 0.5 s = 30 frames later
    EXPECT_EQ(t->steps[2].second, 32u);
    EXPECT_EQ(t->steps[3].second, 32u);  // end of that same frame
}

TEST_F(TimingTest, RoutineEndsWithItsOwner) {
    auto* go = GameObject::Create("gm");
    auto* t = go->AddComponent<Timed>();
    // Leaves the routine suspended in its 0.5 s wait, which the 60 frames at the end run past.
    t->StartCoroutine(t->Steps());
    EXPECT_EQ(RoutineRunner::Count(), 1u);
    GameObject::Destroy(go);
    host.RunFrames(1);
    EXPECT_EQ(RoutineRunner::Count(), 0u);
    host.RunFrames(60);  // nothing resumes into freed memory
}
