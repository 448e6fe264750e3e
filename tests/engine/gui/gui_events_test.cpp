// Pointer events: clicks through the real input path, interactable gates, press tint, scroll bars.

#include <functional>

#include "gui_fixture.hpp"

namespace engine::testing {
namespace {

using GuiButton = GuiFixture;
using GuiScrollbar = GuiFixture;

// Checks how queued pointer input becomes button clicks, tints and scroll bar values. Gui::Click
// and the Input::Queue calls put events in a queue, and Frames runs the runtime so that they take
// effect; Gui::Click needs two frames, one for the press and one for the release. Buttons come
// from the fixture's CountingButton, whose listener adds to a counter local to the test, so the
// counter must outlive any click. Tests that loop over cases reset the runtime and replace the
// canvas before they build widgets again.
TEST_F(GuiButton, ClickCallsTheBoundActionOnce) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        Runtime::Reset();
        Input::SetTouchSupported(touch);
        canvas = Gui::CreateCanvas("Canvas");
        GameObject* group = Gui::CreateWidget("Group", canvas->transform());
        int clicks = 0, other = 0;
        // The centres are 400 apart and the buttons 150 wide, so they do not overlap and a click
        // on one cannot reach the other by position.
        CountingButton("0", group->transform(), {-200, 0}, {150, 150}, clicks);
        CountingButton("1", group->transform(), {200, 0}, {150, 150}, other);
        ASSERT_TRUE(Gui::Click("Group/0"));
        Frames(1);
        EXPECT_EQ(clicks, 0);  // the press is in; the release comes next frame
        Frames(1);
        EXPECT_EQ(clicks, 1);
        // Idle frames follow to show that the release is not handled a second time.
        Frames(5);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(other, 0);
    }
}

TEST_F(GuiButton, ClickRunsBeforeBehavioursUpdate) {
    // Copies the click counter during Update, so its last value tells whether the click had
    // already run when Update was called in that frame.
    struct Probe : Behaviour {
        // Has no default value. It must be set before the first frame, because Update reads
        // through it.
        int* clicks;
        // Starts at -1 so that an Update that never ran differs from one that saw 0 clicks.
        int seenInUpdate = -1;
        void Update() override { seenInUpdate = *clicks; }
    };
    int clicks = 0;
    CountingButton("B", nullptr, {0, 0}, {100, 100}, clicks);
    auto* probe = GameObject::Create("Probe")->AddComponent<Probe>();
    probe->clicks = &clicks;
    Gui::Click("B");
    // Exactly two frames, as the release arrives in the second. If the click ran after Update in
    // that frame, the probe would still hold 0, and a third frame would hide the mistake.
    Frames(2);
    EXPECT_EQ(probe->seenInUpdate, 1);
}

TEST_F(GuiButton, DisabledButtonsDoNotClickButStillBlock) {
    struct Case {
        const char* name;
        std::function<void(Button*, GameObject* panel)> disable;
    };
    // The last case has no function, and an empty std::function tests as false. That sends it to
    // the branch that makes its change between the two frames of the click.
    const Case cases[] = {
        {"not interactable", [](Button* b, GameObject*) { b->interactable = false; }},
        {"group not interactable",
         [](Button*, GameObject* p) { p->AddComponent<CanvasGroup>()->interactable = false; }},
        {"made non-interactable between press and release", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        canvas = Gui::CreateCanvas("Canvas");
        int behind = 0, clicks = 0;
        // Lies under B at the same centre and is built first, so B is drawn on top. Its counter
        // would show a click that fell through the disabled button.
        CountingButton("Behind", nullptr, {0, 0}, {400, 400}, behind);
        GameObject* panel = Gui::CreateWidget("Panel", canvas->transform());
        Button* b = CountingButton("B", panel->transform(), {0, 0}, {100, 100}, clicks);
        if (c.disable) {
            c.disable(b, panel);
            Gui::Click("Panel/B");
            Frames(3);
        } else {
            Gui::Click("Panel/B");
            Frames(1);
            // The press is already in and the release is still to come, so a button must be
            // interactable at the release too.
            b->interactable = false;
            Frames(2);
        }
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(behind, 0);
    }
}

TEST_F(GuiButton, DisabledComponentPassesTheClickToTheButtonAbove) {
    int outer = 0, inner = 0;
    Button* outerButton = CountingButton("Outer", nullptr, {0, 0}, {400, 400}, outer);
    Button* innerButton = CountingButton("Inner", outerButton->transform(), {0, 0}, {100, 100}, inner);
    // This switches off the Button component alone. Inner's Image stays and still takes the hit,
    // and the click then goes up the tree to Outer. With `interactable` false the button would
    // keep the click to itself, as the test before this one shows.
    innerButton->SetEnabled(false);
    Gui::Click("Outer/Inner");
    Frames(2);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(outer, 1);  // the icon of a button belongs to that button
}

TEST_F(GuiButton, PressOnOneAndReleaseOnAnotherClicksNeither) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        Runtime::Reset();
        Input::SetTouchSupported(touch);
        canvas = Gui::CreateCanvas("Canvas");
        int a = 0, b = 0;
        CountingButton("A", nullptr, {-200, 0}, {150, 150}, a);
        CountingButton("B", nullptr, {200, 0}, {150, 150}, b);
        // The centres are (340, 960) and (740, 960). Dereferencing needs both widgets to exist,
        // which the two lines above ensure.
        Vector2 pa = *Gui::ScreenCenter("A"), pb = *Gui::ScreenCenter("B");
        // These three lambdas let one gesture run with either device. The touch calls share finger
        // id 1, which ties the down, the moves and the up together as one pointer.
        auto down = [touch](Vector2 p) { touch ? Input::QueueTouchDown(1, p) : Input::QueueMouseDown(0, p); };
        auto move = [touch](Vector2 p) { touch ? Input::QueueTouchMove(1, p) : Input::QueueMouseMove(p); };
        auto up = [touch](Vector2 p) { touch ? Input::QueueTouchUp(1, p) : Input::QueueMouseUp(0, p); };
        down(pa);
        // A frame after each step makes the runtime see the pointer at every place, so the move is
        // not merged with the press or the release.
        Frames(1);
        move(pb);
        Frames(1);
        up(pb);
        Frames(3);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);

        // Moving off and back before the release still clicks.
        down(pa);
        Frames(1);
        move(pb);
        Frames(1);
        up(pa);
        Frames(3);
        // The first gesture added nothing, so this 1 comes from the second one alone.
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 0);
    }
}

TEST_F(GuiButton, ShowsThePressedTintWhileHeldOverIt) {
    int clicks = 0;
    Button* b = CountingButton("B", nullptr, {0, 0}, {100, 100}, clicks);
    // Green at 0.5 tells a tint that multiplies the image's colour from one that replaces it.
    b->GetComponent<Image>()->color = Color(1, 0.5f, 1, 1);
    // Builds a new list on every call, so it shows the tint of that moment. Quad 0 is the button,
    // the sole widget here.
    auto drawn = [] { return Gui::BuildDrawList().quads.at(0).color; };
    EXPECT_EQ(drawn(), Color(1, 0.5f, 1, 1));

    Input::QueueMouseDown(0, {540, 960});
    Frames(1);
    Color pressed = b->pressedColor * Color(1, 0.5f, 1, 1);
    EXPECT_EQ(drawn(), pressed);
    Input::QueueMouseMove({10, 10});
    Frames(1);
    EXPECT_EQ(drawn(), Color(1, 0.5f, 1, 1));  // moved off: looks released
    Input::QueueMouseUp(0, {10, 10});
    Frames(1);
    // No frame runs between this and the check below: the draw list reads the new state by itself.
    b->interactable = false;
    EXPECT_EQ(drawn(), b->disabledColor * Color(1, 0.5f, 1, 1));
}

TEST_F(GuiButton, ActionThatHidesItsPanelRunsOnceAndTheNextTapGoesThrough) {
    int behind = 0, clicks = 0;
    CountingButton("Behind", nullptr, {0, 0}, {400, 400}, behind);
    GameObject* panel = Gui::CreateWidget("Panel", canvas->transform());
    Button* b = CountingButton("B", panel->transform(), {0, 0}, {100, 100}, clicks);
    // A second listener on the same event. It makes the button inactive while its own click is
    // still being handled.
    b->onClick.AddListener([panel] { panel->SetActive(false); });
    Gui::Click("Panel/B");
    Frames(2);
    EXPECT_EQ(clicks, 1);
    // The release that hid the panel is spent on B and is not passed on to the button that it
    // uncovered.
    EXPECT_EQ(behind, 0);
    // Press and release are queued together at the point where B was. With the panel inactive they
    // reach Behind.
    Input::QueueMouseDown(0, {540, 960});
    Input::QueueMouseUp(0, {540, 960});
    Frames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(behind, 1);
}

/// A horizontal scroll bar 500 units wide with a sliding area and a handle, at the screen centre.
Scrollbar* MakeScrollbar(Canvas* canvas) {
    GameObject* bar = Gui::CreateWidget("Bar", canvas->transform());
    bar->GetComponent<RectTransform>()->SetSizeDelta({500, 40});
    bar->AddComponent<Image>();
    auto* sb = bar->AddComponent<Scrollbar>();
    GameObject* area = Gui::CreateWidget("Area", bar->transform());
    auto* art = area->GetComponent<RectTransform>();
    // Anchors at opposite corners with no size delta make the area fill the bar and follow its
    // size.
    art->SetAnchors({0, 0}, {1, 1});
    art->SetSizeDelta({0, 0});
    GameObject* handle = Gui::CreateWidget("Handle", area->transform());
    auto* hrt = handle->GetComponent<RectTransform>();
    // With no size of its own the handle gets its extent from its anchors, which the scroll bar
    // sets. A size of 0.2 makes it 100 of the 500 units wide.
    hrt->SetSizeDelta({0, 0});
    handle->AddComponent<Image>();
    sb->handleRect = Handle<RectTransform>(hrt);
    sb->SetSize(0.2f);
    return sb;
}

TEST_F(GuiScrollbar, HandleFollowsTheValue) {
    Scrollbar* sb = MakeScrollbar(canvas);
    GameObject* handle = Gui::Find("Bar/Area/Handle");
    sb->SetValue(0.5f);
    // The handle can travel over 1 - 0.2 = 0.8 of the bar, so value 0.5 starts it at 0.4 and ends
    // it at 0.6. In pixels that is 290 + 0.4 * 500 = 490.
    EXPECT_NEAR(sb->handleRect->anchorMin().x, 0.4f, 1e-6f);
    EXPECT_NEAR(sb->handleRect->anchorMax().x, 0.6f, 1e-6f);
    Rect r = Gui::ScreenRect(handle);
    EXPECT_NEAR(r.x, 540 - 250 + 200, 1e-3f);
    EXPECT_NEAR(r.width, 100, 1e-3f);
    EXPECT_NEAR(r.height, 40, 1e-3f);

    sb->SetValue(1.5f);  // clamped
    EXPECT_FLOAT_EQ(sb->value(), 1.0f);
    EXPECT_NEAR(Gui::ScreenRect(handle).x, 540 - 250 + 400, 1e-3f);

    // The value goes from 1 to 0 here while the expected place stays the same, since this
    // direction mirrors the travel.
    sb->direction = ScrollbarDirection::RightToLeft;
    sb->SetValue(0.0f);
    EXPECT_NEAR(Gui::ScreenRect(handle).x, 540 - 250 + 400, 1e-3f);  // starts at the right end
}

TEST_F(GuiScrollbar, DragsTheHandleAndReportsChanges) {
    Scrollbar* sb = MakeScrollbar(canvas);
    std::vector<float> reported;
    sb->AddValueChangedListener([&](float v) { reported.push_back(v); });
    sb->SetValue(0.25f);  // handle spans 100..200 of the bar's 0..500: centre at 150
    // Drops what the set-up reported, so that the count further down covers the drag alone.
    reported.clear();
    Vector2 grab{540 - 250 + 170, 960};  // 20 right of the handle's centre
    Input::QueueMouseDown(0, grab);
    Frames(1);
    EXPECT_FLOAT_EQ(sb->value(), 0.25f);  // grabbing does not jump
    Input::QueueMouseMove({grab.x + 100, 960});
    // The travel is 500 - 100 = 400 pixels, so moving by 100 adds 0.25 to the 0.25 held at the
    // grab.
    Frames(1);
    EXPECT_NEAR(sb->value(), 0.5f, 1e-4f);  // 100 of 400 units of travel
    Input::QueueMouseMove({grab.x + 1000, 960});
    Frames(1);
    EXPECT_FLOAT_EQ(sb->value(), 1.0f);
    Input::QueueMouseUp(0, {grab.x + 1000, 960});
    Frames(1);
    // One report for each of the two moves. The grab and the release leave the value as it was and
    // report nothing.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_FLOAT_EQ(reported.back(), 1.0f);

    // A press on the track centres the handle there.
    Input::QueueMouseDown(0, {540 - 250 + 50, 960});
    Frames(1);
    // A handle 100 wide centred on 50 spans 0..100, which is the start of the travel.
    EXPECT_NEAR(sb->value(), 0.0f, 1e-4f);
    Input::QueueMouseUp(0, {540 - 250 + 50, 960});
    Frames(1);

    sb->interactable = false;  // a cursor driven by code
    sb->SetValue(0.5f);
    // At value 0.5 the handle spans x 490..590, so this press lands on it and would start a drag
    // if the bar were interactable.
    Input::QueueMouseDown(0, {540, 960});
    Frames(1);
    Input::QueueMouseMove({900, 960});
    Frames(1);
    EXPECT_FLOAT_EQ(sb->value(), 0.5f);
}

}  // namespace
}  // namespace engine::testing
