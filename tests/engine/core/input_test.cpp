/*
 * Turns queued touch, mouse and key events into frames and checks what each frame reports. Queued
 * events only show after Input::BeginFrame, so every test but the panel one queues, begins a
 * frame, then reads. Input is static, so the fixture resets the runtime after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"

using namespace engine;

namespace {
class InputTest : public ::testing::Test {
  protected:
    void TearDown() override { Runtime::Reset(); }
};
}  // namespace

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    Input::QueueTouchDown(3, {10, 20});
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    // No event for finger 3 is queued here, so the touch carries over as Stationary instead of
    // repeating Began.
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::QueueTouchMove(3, {15, 20});
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The move went from x = 10 to x = 15, so the delta is 5 on x alone.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, 0}));
    Input::QueueTouchUp(3, {15, 20});
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is reported for one frame and is gone at the next.
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TapBetweenTwoFramesIsNotLost) {
    Input::QueueTouchDown(1, {5, 5});
    Input::QueueTouchUp(1, {5, 5});
    // Down and up are both waiting here; the up is held back one frame so that Began is still
    // seen.
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    Input::QueueMouseDown(0, {1, 2});
    Input::QueueMouseUp(0, {1, 2});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, PanelHitTestHookAnswersPerPointer) {
    // With no hook set the answer is false.
    EXPECT_FALSE(Input::IsPointerOverPanel());
    Input::SetPanelHitTest([](int pointer) { return pointer == 2; });
    EXPECT_TRUE(Input::IsPointerOverPanel(2));
    EXPECT_FALSE(Input::IsPointerOverPanel(Input::MOUSE_POINTER));
    Input::SetPanelHitTest(nullptr);
}

TEST_F(InputTest, KeyGoesDownForOneFrameThenHeldThenUp) {
    Input::QueueKeyDown('l');
    Input::QueueKeyUp('l');
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown('l'));
    EXPECT_TRUE(Input::GetKey('l'));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown('l'));
    EXPECT_TRUE(Input::GetKeyUp('l'));
    EXPECT_FALSE(Input::GetKey('l'));
}
