/*
 * Plays the doors' close and open slides on a headless host, checking where the leaves stand,
 * whether the object is shown and how often the close action runs. The fixture puts two leaves at
 * their open positions and runs one frame; each test then calls Close or Open and advances the
 * host until the slide is part way or finished.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/gui/canvas.hpp"
#include "engine/gui/gui.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/rect_transform.hpp"
#include "engine/platform/headless_host.hpp"
#include "game/customers/doors.hpp"

using namespace engine;
using game::Doors;

namespace {
class DoorsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Gui::Install();
        Canvas* canvas = Gui::CreateCanvas();
        GameObject* object = Gui::CreateWidget("Doors", canvas->transform());
        doors = object->AddComponent<Doors>();
        // Each leaf is anchored to its own screen edge, so its anchored x is not its local x.
        doors->leftDoor = Leaf("Left", object, {0, 0.5f});
        doors->rightDoor = Leaf("Right", object, {1, 0.5f});
        object->transform()->SetLocalPosition({0, 0, 0});
        host.RunFrames(1);
    }
    void TearDown() override { Runtime::Reset(); }

    // The leaf starts at its open x but with y 25, so a slide that left y alone would fail the
    // checks for a y of 0.
    Image* Leaf(const char* name, GameObject* parent, Vector2 anchor) {
        GameObject* leaf = Gui::CreateWidget(name, parent->transform());
        auto* rect = leaf->GetComponent<RectTransform>();
        rect->SetAnchors(anchor, anchor);
        rect->SetSize({540, 1920});
        rect->SetAnchoredPosition({anchor.x == 0 ? Doors::OPEN_LEFT_X : Doors::OPEN_RIGHT_X, 25});
        return leaf->AddComponent<Image>();
    }
    Vector2 At(Image* leaf) { return leaf->GetComponent<RectTransform>()->anchoredPosition(); }
    Image* left() { return doors->leftDoor.Get(); }
    Image* right() { return doors->rightDoor.Get(); }

    HeadlessHost host;
    Doors* doors = nullptr;
};
}  // namespace

TEST_F(DoorsTest, CloseCallsBackOnceWhenTheRightLeafReachesZero) {
    int calls = 0;
    int framesAtCall = -1;
    Vector2 rightAtCall{}, leftAtCall{};
    int frames = 0;
    doors->Close([&] {
        ++calls;
        framesAtCall = frames;
        rightAtCall = At(right());
        leftAtCall = At(left());
    });
    EXPECT_TRUE(doors->gameObject()->activeSelf());
    // A 1 s slide at 60 frames per second: the step grows as (1 + 1/60)^n - 1, which first
    // passes 1 at n = 42.
    while (calls == 0 && frames < 120) {
        // Counting before the run gives the callback, which fires inside RunFrames, the number of
        // the current frame: 42, where counting afterwards would record 41. The limit of 120 ends
        // the loop if no call comes.
        ++frames;  // the frame about to run
        host.RunFrames(1);
        if (frames == 1) {
            // The first position set is already one step in, and the y is held at 0.
            EXPECT_NEAR(At(right()).x, Doors::OPEN_RIGHT_X * (1 - 1.0f / 60), 1e-3f);
            EXPECT_EQ(At(right()).y, 0.0f);
        }
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(framesAtCall, 42);
    EXPECT_EQ(rightAtCall, Vector2(0, 0));
    EXPECT_EQ(leftAtCall, Vector2(0, 0));
    EXPECT_FALSE(doors->gameObject()->activeSelf());  // hidden after the call
    host.RunFrames(120);
    EXPECT_EQ(calls, 1);
}

TEST_F(DoorsTest, CloseWithoutActionCallsNothing) {
    int calls = 0;
    doors->Close([&] { ++calls; });
    // 1.5 s is 90 frames, well past the 42 a slide takes, so the next step starts from finished
    // doors.
    host.RunSeconds(1.5f);
    ASSERT_EQ(calls, 1);
    doors->Open();
    host.RunSeconds(1.5f);
    doors->Close();
    host.RunSeconds(1.5f);
    EXPECT_EQ(calls, 1);  // the earlier action is not called again
    EXPECT_EQ(At(left()), Vector2(0, 0));
    EXPECT_EQ(At(right()), Vector2(0, 0));
    EXPECT_FALSE(doors->gameObject()->activeSelf());
}

TEST_F(DoorsTest, OpenSlidesBothLeavesOffAndHides) {
    doors->Close();
    host.RunSeconds(1.5f);
    doors->Open();
    EXPECT_TRUE(doors->gameObject()->activeSelf());
    host.RunFrames(42);
    EXPECT_EQ(At(left()), Vector2(Doors::OPEN_LEFT_X, 0));
    EXPECT_EQ(At(right()), Vector2(Doors::OPEN_RIGHT_X, 0));
    EXPECT_FALSE(doors->gameObject()->activeSelf());
}

TEST_F(DoorsTest, ACloseDuringAnOpenTakesOver) {
    doors->Open();
    host.RunFrames(20);
    int calls = 0;
    doors->Close([&] { ++calls; });
    // The open's slides would have ended (and hidden the doors) 22 frames from now.
    host.RunFrames(30);
    // The open's own end has passed by now, but the close has run only 30 of its 42 frames, so the
    // doors must still show and the action must not have run.
    EXPECT_TRUE(doors->gameObject()->activeSelf());
    EXPECT_EQ(calls, 0);
    host.RunFrames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(At(right()), Vector2(0, 0));
}

TEST_F(DoorsTest, ACallbackMayCloseAgain) {
    int calls = 0;
    std::function<void()> again = [&] {
        if (++calls == 1) doors->Close([&] { ++calls; });
    };
    doors->Close(again);
    host.RunSeconds(1.0f);
    EXPECT_EQ(calls, 1);
    // A close hides the doors after its callback, which must not undo a close started inside that
    // callback. After 60 frames the first slide has ended at 42 and the second is about 18 frames
    // in.
    EXPECT_TRUE(doors->gameObject()->activeSelf());  // the second close shows them
    host.RunSeconds(1.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(doors->gameObject()->activeSelf());
}

TEST_F(DoorsTest, AMissingLeafIsReportedAndTheCloseStillCallsBack) {
    GameObject::DestroyImmediate(left()->gameObject());
    LogCapture log;
    int calls = 0;
    doors->Close([&] { ++calls; });
    host.RunSeconds(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(At(right()), Vector2(0, 0));
    // The capture began before Close and covers 60 frames, so a count of one also shows that the
    // report is not repeated each frame.
    EXPECT_EQ(log.Count("a curtain leaf is not set"), 1u);
}
