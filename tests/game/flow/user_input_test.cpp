/*
 * Drives UserInput with queued mouse and touch events and checks which callbacks fire, in what
 * order and at which position. Events are queued on the static Input first, then Frame makes them
 * current and lets UserInput react, so one Frame call stands for one game frame. Callbacks from
 * Make append strings such as "start(5,7)" to `calls`, while `overPanel` and `panelPointer` decide
 * what the panel hit test answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "game/flow/user_input.hpp"

using engine::Input;
using engine::Vector2;
using game::UserInput;

namespace {

class UserInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::Reset();
        Input::Reset();
        // The test reads the two fields at call time, so a test can change them between frames.
        // Only the pointer equal to panelPointer counts as over the panel.
        Input::SetPanelHitTest([this](int pointer) { return overPanel && (pointer == panelPointer); });
    }
    void TearDown() override {
        // The hit test captures this fixture, and Input is static, so it must be removed before
        // the fixture is destroyed.
        Input::SetPanelHitTest(nullptr);
        Input::Reset();
    }
    UserInput Make() {
        auto record = [this](const char* name) {
            return [this, name](float x, float y) {
                // Coordinates are cut to whole numbers to keep the expected strings short; use
                // whole positions in tests.
                calls.push_back(std::string(name) + "(" + std::to_string(int(x)) + "," +
                                std::to_string(int(y)) + ")");
            };
        };
        return UserInput(record("start"), record("move"), record("stationary"), record("end"));
    }
    void Frame(UserInput& input) {
        // BeginFrame has to come first: UserControl works on the input state of the current frame.
        Input::BeginFrame();
        input.UserControl();
    }
    std::vector<std::string> calls;
    bool overPanel = false;
    int panelPointer = Input::MOUSE_POINTER;
};

TEST_F(UserInputTest, MouseFirstFrameFiresStartThenStationaryOrMove) {
    UserInput input = Make();
    Input::QueueMouseMove({0, 0});
    Input::QueueMouseDown(0, {0, 0});
    Frame(input);
    EXPECT_EQ(calls, (std::vector<std::string>{"start(0,0)", "stationary(0,0)"}));

    calls.clear();
    Input::QueueMouseUp(0, {0, 0});
    Frame(input);
    EXPECT_EQ(calls, (std::vector<std::string>{"end(0,0)"}));

    calls.clear();
    // The pointer goes from (0,0) to (5,7) together with the press, so the frame reports a move
    // right after the start instead of a stationary.
    Input::QueueMouseDown(0, {5, 7});
    Frame(input);
    EXPECT_EQ(calls, (std::vector<std::string>{"start(5,7)", "move(5,7)"}));
    EXPECT_TRUE(input.moving);
}

TEST_F(UserInputTest, MouseOverPanelFiresNothingAndKeepsMoving) {
    UserInput input = Make();
    Input::QueueMouseDown(0, {10, 10});
    Frame(input);
    // Drops what the press itself recorded, so the final check covers just the two frames over the
    // panel.
    calls.clear();
    overPanel = true;
    Input::QueueMouseMove({30, 30});
    Frame(input);
    Input::QueueMouseUp(0, {30, 30});
    Frame(input);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(input.moving);  // a release over the panel does not end the press
}

TEST_F(UserInputTest, WithoutStationaryCallbackAStillPressFiresOnlyStart) {
    std::vector<std::string> seen;
    // This constructor takes three callbacks in the order start, move, end.
    UserInput input([&](float, float) { seen.push_back("start"); },
                    [&](float, float) { seen.push_back("move"); },
                    [&](float, float) { seen.push_back("end"); });
    Input::QueueMouseDown(0, {0, 0});
    Frame(input);
    EXPECT_EQ(seen, (std::vector<std::string>{"start"}));
}

TEST_F(UserInputTest, TouchPhasesMapToCallbacksAndOnlyTheFirstFingerCounts) {
    UserInput input = Make();
    Input::QueueTouchDown(1, {100, 200});
    Frame(input);
    Input::QueueTouchDown(2, {300, 300});
    Input::QueueTouchMove(1, {110, 200});
    Frame(input);
    // Nothing is queued for this frame: the first finger rests, which gives the stationary call.
    // The second finger is still down at (300,300) but never shows up in `calls`.
    Frame(input);
    Input::QueueTouchUp(1, {110, 200});
    Frame(input);
    EXPECT_EQ(calls, (std::vector<std::string>{"start(100,200)", "move(110,200)", "stationary(110,200)",
                                               "end(110,200)"}));
}

TEST_F(UserInputTest, TouchOverPanelIsHitTestedByItsFinger) {
    UserInput input = Make();
    overPanel = true;
    panelPointer = 1;
    Input::QueueTouchDown(1, {100, 200});
    Frame(input);
    EXPECT_TRUE(calls.empty());
    panelPointer = 2;  // another finger over the panel does not matter
    // The start was swallowed by the panel, yet the move is reported, so a move callback can
    // arrive without a start before it.
    Input::QueueTouchMove(1, {120, 200});
    Frame(input);
    EXPECT_EQ(calls, (std::vector<std::string>{"move(120,200)"}));
}

}  // namespace
