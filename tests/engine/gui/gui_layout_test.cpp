// Canvas scaling, RectTransform layout, hit tests, widget lookup and the Input hit-test hook.

#include <functional>

#include "engine/core/log.hpp"
#include "gui_fixture.hpp"

namespace engine::testing {
namespace {

using GuiLayout = GuiFixture;
using GuiRaycast = GuiFixture;
using GuiFind = GuiFixture;
using GuiInputHook = GuiFixture;

// Checks the way from anchors, pivot, size and position to screen pixels, and the way back from a
// pixel to the widget under it. The canvas scale turns canvas units into pixels, with y growing
// upwards, and ScreenRect and ScreenCenter give the results. Raycasts, path lookup and the pointer
// query of Input are then tried on widgets placed by the same layout. Most checks follow a change
// directly, without a frame in between; queued input is the exception and needs one.
TEST_F(GuiLayout, CanvasScalesToFitThePortraitReference) {
    struct Case {
        int width, height;
        float scale;
    };
    // 9:16 at two sizes, a taller phone (matches the width), a wider window (matches the height).
    const Case cases[] = {{1080, 1920, 1.0f},
                          {540, 960, 0.5f},
                          {1080, 2400, 1.0f},
                          {1440, 1920, 1.0f},
                          {720, 1600, 720.0f / 1080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetSize(c.width, c.height);
        GameObject* w = Box("W", nullptr, {100, 200}, {200, 100});
        // The scale is the smaller of width / 1080 and height / 1920, so the whole reference area
        // fits. For 1440 x 1920 the ratios are 1.33 and 1, which gives 1; for 720 x 1600 they are
        // 0.667 and 0.833, which gives 0.667.
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.scale);
        Vector2 centre = Gui::ScreenCenter(w);
        // The offset is scaled and then measured from the screen centre: at 540 x 960 this is 270
        // + 100 * 0.5 = 320.
        EXPECT_NEAR(centre.x, c.width * 0.5f + 100 * c.scale, 1e-3f);
        EXPECT_NEAR(centre.y, c.height * 0.5f + 200 * c.scale, 1e-3f);
        // World positions are screen pixels; local positions stay in canvas units.
        EXPECT_NEAR(w->transform()->position().x, centre.x, 1e-3f);
        EXPECT_NEAR(w->transform()->position().y, centre.y, 1e-3f);
        EXPECT_FLOAT_EQ(w->transform()->localPosition().x, 100);
        Rect r = Gui::ScreenRect(w);
        EXPECT_NEAR(r.width, 200 * c.scale, 1e-3f);
        EXPECT_NEAR(r.height, 100 * c.scale, 1e-3f);
        // All cases share the fixture's canvas, so the widget is removed at once and the next case
        // starts with an empty one.
        GameObject::DestroyImmediate(w);
    }
}

TEST_F(GuiLayout, TopAnchoredWidgetKeepsItsMarginOnATallerScreen) {
    GameObject* w = Box("Caption", nullptr, {0, 0}, {400, 100});
    auto* rt = w->GetComponent<RectTransform>();
    // Anchors and pivot all sit at the middle of the top edge, so the anchored position is the
    // distance from the screen's top to the widget's top.
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetAnchoredPosition({0, -100});
    Rect before = Gui::ScreenRect(w);
    EXPECT_NEAR(before.y + before.height, 1920 - 100, 1e-3f);
    // The local position counts from the canvas centre instead, half a height below the top edge:
    // 960 - 100 = 860.
    EXPECT_NEAR(rt->transform()->localPosition().y, 960 - 100, 1e-3f);

    Screen::SetSize(1080, 2400);
    Rect after = Gui::ScreenRect(w);
    EXPECT_NEAR(after.y + after.height, 2400 - 100, 1e-3f);
    // The anchored position is what stays fixed when the screen grows. The local position is
    // worked out from it again, and moves from 860 to 1200 - 100 = 1100.
    EXPECT_NEAR(rt->anchoredPosition().y, -100, 1e-3f);
    EXPECT_NEAR(rt->transform()->localPosition().y, 1200 - 100, 1e-3f);
}

TEST_F(GuiLayout, StretchedChildFollowsItsParent) {
    GameObject* parent = Box("Parent", nullptr, {0, 0}, {600, 400});
    GameObject* child = Gui::CreateWidget("Child", parent->transform());
    auto* crt = child->GetComponent<RectTransform>();
    crt->SetAnchors({0, 0}, {1, 1});
    // With stretched anchors the size delta is added to the parent's size, so negative values are
    // margins: 600 - 20 = 580 and 400 - 40 = 360.
    crt->SetSizeDelta({-20, -40});
    crt->SetAnchoredPosition({0, 0});
    EXPECT_NEAR(crt->size().x, 580, 1e-3f);
    EXPECT_NEAR(crt->size().y, 360, 1e-3f);

    parent->GetComponent<RectTransform>()->SetSizeDelta({800, 400});
    Gui::UpdateLayout();
    Rect r = Gui::ScreenRect(child);
    EXPECT_NEAR(r.width, 780, 1e-3f);
    // The child is 800 - 20 = 780 wide now and still centred, so its left edge is half of that
    // from x 540.
    EXPECT_NEAR(r.x, 540 - 390, 1e-3f);
}

TEST_F(GuiLayout, MovingTheTransformMovesTheWidget) {
    Screen::SetSize(540, 960);
    GameObject* w = Box("W", nullptr, {0, 0}, {100, 100});
    w->transform()->SetLocalPosition({0, -477, 0});  // what a tween of the local position does
    // At this screen size one unit is half a pixel, so 477 units down is 238.5 pixels below the
    // centre at 480.
    EXPECT_NEAR(Gui::ScreenCenter(w).y, 480 - 477 * 0.5f, 1e-3f);
    EXPECT_NEAR(w->GetComponent<RectTransform>()->anchoredPosition().y, -477, 1e-3f);

    w->transform()->SetPosition({100, 200, 0});  // world positions are pixels
    EXPECT_NEAR(Gui::ScreenCenter(w).x, 100, 1e-3f);
    // The inverse of the scaling: 170 pixels left of the centre at 270 is 340 canvas units.
    EXPECT_NEAR(w->transform()->localPosition().x, (100 - 270) * 2.0f, 1e-3f);

    w->transform()->SetLocalScale({2, 2, 1});
    EXPECT_NEAR(Gui::ScreenRect(w).width, 100, 1e-3f);  // 100 units x 2 x 0.5 px per unit
}

TEST_F(GuiRaycast, SkipsHiddenAndPassThroughWidgets) {
    // Each case makes its change to the same stack of Back, Panel and Box, and names the widget
    // that should then be hit at the shared centre.
    struct Case {
        const char* name;
        std::function<void(GameObject* panel, GameObject* box)> change;
        const char* expectedHit;  // nullptr: nothing
    };
    const Case cases[] = {
        {"visible", [](GameObject*, GameObject*) {}, "Box"},
        {"inactive parent", [](GameObject* p, GameObject*) { p->SetActive(false); }, "Back"},
        {"inactive box", [](GameObject*, GameObject* b) { b->SetActive(false); }, "Panel"},
        {"raycast target off",
         [](GameObject*, GameObject* b) { b->GetComponent<Image>()->raycastTarget = false; }, "Panel"},
        {"graphic disabled", [](GameObject*, GameObject* b) { b->GetComponent<Image>()->SetEnabled(false); },
         "Panel"},
        {"group blocks nothing",
         [](GameObject* p, GameObject*) { p->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "Back"},
        {"group faded out", [](GameObject* p, GameObject*) { p->AddComponent<CanvasGroup>()->alpha = 0; },
         "Back"},
        {"group half faded", [](GameObject* p, GameObject*) { p->AddComponent<CanvasGroup>()->alpha = 0.5f; },
         "Box"},
        {"disabled group has no effect",
         [](GameObject* p, GameObject*) {
             // The flag set here would send the hit to Back, as in the group case above; disabling
             // the component cancels it, so Box is hit again.
             auto* g = p->AddComponent<CanvasGroup>();
             g->blocksRaycasts = false;
             g->SetEnabled(false);
         },
         "Box"},
        {"box at scale 0",
         [](GameObject*, GameObject* b) {
             // A box without area contains no point, so the hit falls to the panel behind it.
             b->transform()->SetLocalScale({0, 0, 0});
         },
         "Panel"},
        {"invisible colour still blocks",
         [](GameObject*, GameObject* b) { b->GetComponent<Image>()->color = Color(1, 1, 1, 0); }, "Box"},
        {"back hidden too",
         [](GameObject* p, GameObject*) {
             // An inactive panel takes Box out with it. Back then has to stop being a target too
             // before the ray meets nothing.
             p->SetActive(false);
             GameObject::Find("Back")->GetComponent<Image>()->raycastTarget = false;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        canvas = Gui::CreateCanvas("Canvas");
        Box("Back", nullptr, {0, 0}, {1080, 1920});
        GameObject* panel = Box("Panel", nullptr, {0, 0}, {600, 600});
        GameObject* box = Box("Box", panel->transform(), {0, 0}, {200, 200});
        // Runs once the whole stack exists, since one case looks up Back by name.
        c.change(panel, box);
        GameObject* hit = Gui::Raycast({540, 960});
        if (c.expectedHit) {
            // Ends the test here on a miss, as the next line reads through the pointer.
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->name, c.expectedHit);
        } else {
            EXPECT_EQ(hit, nullptr);
        }
    }
}

TEST_F(GuiRaycast, TopmostOfOverlappingWidgetsWins) {
    // A spans x 390..690 and B spans 490..790, both around y 960. The probes at x 540, 420 and 740
    // thus fall on both, on A alone and on B alone.
    GameObject* a = Box("A", nullptr, {0, 0}, {300, 300});
    Box("B", nullptr, {100, 0}, {300, 300});
    EXPECT_EQ(HitName({540, 960}), "B");        // the later sibling draws on top
    EXPECT_EQ(HitName({540 - 120, 960}), "A");  // only A there
    EXPECT_EQ(HitName({540 + 200, 960}), "B");
    EXPECT_EQ(HitName({540 + 300, 960 + 200}), "");

    Box("AChild", a->transform(), {0, 0}, {50, 50});
    // Moves A with its child past B. Without this B would still cover the child, because a whole
    // subtree is drawn before the next sibling.
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(HitName({540, 960}), "AChild");  // children draw over their parent

    Canvas* below = Gui::CreateCanvas("Below");
    // Sorting order counts before the order of creation: this canvas is newer but lies under the
    // first one.
    below->sortingOrder = -1;
    Box("Low", below->transform(), {0, 0}, {1080, 1920});
    EXPECT_EQ(HitName({540, 960}), "AChild");
    Canvas* above = Gui::CreateCanvas("Above");
    above->sortingOrder = 5;
    canvas->sortingOrder = 1;
    Box("High", above->transform(), {0, 0}, {100, 100});
    EXPECT_EQ(HitName({540, 960}), "High");
    // At the corner the full-screen Low is the one widget present, so the ray goes on through
    // canvases that have nothing there.
    EXPECT_EQ(HitName({10, 10}), "Low");
}

TEST_F(GuiRaycast, RotatedWidgetIsHitInsideItsTurnedRectangle) {
    GameObject* bar = Box("Bar", nullptr, {0, 0}, {400, 40});
    bar->transform()->SetLocalEulerAngles({0, 0, 90});  // now tall and thin
    // Turned, the bar covers x 520..560 and y 760..1160. This point is inside that but outside the
    // unturned rectangle, and the next point is the other way round.
    EXPECT_EQ(HitName({540, 960 + 150}), "Bar");
    EXPECT_EQ(HitName({540 + 150, 960}), "");
}

TEST_F(GuiFind, FindsWidgetsByPathUnderACanvas) {
    GameObject* panel = Box("TapPanel", nullptr, {0, 0}, {10, 10});
    GameObject* group = Gui::CreateWidget("ModelBtnGroup", panel->transform());
    Box("0", group->transform(), {-200, 0}, {100, 100});
    GameObject* one = Box("1", group->transform(), {200, 0}, {100, 100});
    one->SetActive(false);

    ASSERT_NE(Gui::Find("TapPanel/ModelBtnGroup/0"), nullptr);
    EXPECT_EQ(Gui::Find("TapPanel/ModelBtnGroup/1"), one);  // inactive widgets are found
    // The canvas name may lead the path or be left out.
    EXPECT_EQ(Gui::Find("Canvas/TapPanel/ModelBtnGroup/1"), one);
    EXPECT_EQ(Gui::Find("TapPanel/Nope"), nullptr);
    EXPECT_EQ(Gui::Find(""), nullptr);
    auto centre = Gui::ScreenCenter("TapPanel/ModelBtnGroup/0");
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->x, 540 - 200, 1e-3f);
    EXPECT_FALSE(Gui::ScreenCenter("TapPanel/Nope").has_value());

    // Must exist before the clicks below, so that it catches the errors they log.
    LogCapture log;
    EXPECT_FALSE(Gui::Click("TapPanel/Nope"));
    EXPECT_TRUE(log.Contains("no widget at 'TapPanel/Nope'", LogLevel::Error));
    // Find returns an inactive widget, but a click on it is refused with an error and queues
    // nothing for the caller to wait for.
    EXPECT_FALSE(Gui::Click("TapPanel/ModelBtnGroup/1"));
    EXPECT_TRUE(log.Contains("is not active", LogLevel::Error));
}

TEST_F(GuiInputHook, AnswersForTheMouseAndForFingers) {
    Box("Button", nullptr, {0, 0}, {200, 200});
    Input::QueueMouseMove({540, 960});
    // The queued move takes effect in a frame, so the query has to come after it.
    Frames(1);
    EXPECT_TRUE(Input::IsPointerOverPanel());
    Input::QueueMouseMove({20, 20});
    Frames(1);
    EXPECT_FALSE(Input::IsPointerOverPanel(Input::MOUSE_POINTER));

    Input::SetTouchSupported(true);
    // Finger 3 is inside the button, which covers x 440..640 and y 860..1060; finger 5 is far
    // outside. Each id gets its own answer.
    Input::QueueTouchDown(3, {560, 940});
    Input::QueueTouchDown(5, {20, 20});
    Frames(1);
    EXPECT_TRUE(Input::IsPointerOverPanel(3));
    EXPECT_FALSE(Input::IsPointerOverPanel(5));
    EXPECT_FALSE(Input::IsPointerOverPanel(4));  // not down
    // The answer follows the widget: hiding it frees the finger at once.
    GameObject::Find("Button")->SetActive(false);
    // No frame has run since the button was hidden, so the answer is worked out at the call and
    // not kept from the last frame.
    EXPECT_FALSE(Input::IsPointerOverPanel(3));
}

}  // namespace
}  // namespace engine::testing
