// Toppings, closing, freezing and opening the mould, played through the panel and the finger.

#include <string>
#include <vector>

#include "engine/core/mesh_renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/text.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/physics/physics.hpp"
#include "game/customers/emoji.hpp"
#include "game/making/mould_controller.hpp"
#include "game/making/mould_slider_controller.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/making/seasoning_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"
#include "play_fixture.hpp"

namespace playtest {

namespace {
// Levels of the shipped configuration: two flavours and no toppings nor dip, and the first level with
// toppings and no dip.
constexpr int PLAIN_LEVEL = 4;
constexpr int TOPPING_LEVEL = 5;
}  // namespace

using game::G;
using game::GamePhase;

// The helpers build on each other: PourTheLevel boots and brings the game to the add-topping
// button, then BringTheShaker goes on to the toppings, or FreezeTheLevel closes the lid and starts
// the opening window. RunFreezingUntil and T() work only once that window runs. Each test boots
// its own level, so nothing here touches gm() before PourTheLevel.
class PlayToppingsAndFreezing : public PlayTest {
  protected:
    game::TapPanel* panel() const { return gm()->tapPanel.Get(); }
    game::GameScene* scene() const { return game::GameScene::instance.Get(); }
    bool Shown(engine::GameObject* object) const { return object && object->activeInHierarchy(); }

    /// Boots `level`, opens the box and picks the right mould through the panel; then leaves the
    /// level controller as the last pour leaves it (every region poured with the right flavour,
    /// phase Waiting, the add-topping button coming in). The pours themselves are played by the
    /// pouring tests; here they are set up directly so that these tests do not hang on them.
    void PourTheLevel(int level) {
        SetSavedLevel(level);
        Boot();
        // This has to follow Boot, since the bubble is reached through the game manager of the
        // loaded scene.
        GiveTheBubbleItsPictures();
        // An ASSERT that fails inside a helper returns from that helper alone. The wrapper passes
        // the failure on, so that the set-up does not go on with a half-opened box.
        ASSERT_NO_FATAL_FAILURE(TapTheBoxOpen());
        ASSERT_NO_FATAL_FAILURE(ClickMould(MouldButton()));
        ASSERT_TRUE(WaitUntil([&] { return Shown(panel()->EmitterButtons.Get()); }, 3));
        // The order is saved as a list of flavour ids, one for each region to pour.
        std::optional<std::vector<int>> order = game::ParseIntList(SavedString(G::GAME_CUR_TASTE));
        ASSERT_TRUE(order && !order->empty());
        gm()->pickedColors.clear();
        for (int id : *order) {
            const game::Popsicle& flavour = *G::dc().gd->popsiclesDict.Find(id);
            gm()->pickedColors.push_back(game::G::ColorFromString(flavour.popsicleColor));
            // Each pass overwrites this colour, so it ends as that of the last flavour poured,
            // while pickedColors keeps them all in pouring order.
            gm()->pickedTasteColor = flavour.popsicleColor;
        }
        // One past the last region: an order of two flavours leaves the index at 2, with no region
        // left to pour.
        gm()->curEmitterIndex = static_cast<int>(order->size());
        gm()->emitterPosX.clear();
        panel()->EmitterButtons->SetActive(false);
        gm()->SetPhase(GamePhase::Waiting);
        panel()->toAddSeasoning(true);
        host.RunSeconds(1.1f);  // the button's pop-in
    }

    /// Clicks the add-topping button and waits for the shaker to be in place.
    void BringTheShaker() {
        ASSERT_TRUE(Click("TapPanel/toAddSeasoningBtn"));
        ASSERT_TRUE(WaitForPhase(GamePhase::AddSeasoning, 1.5f));
    }

    /// Closes the lid and runs up to the start of the window (no toppings on `level`).
    void FreezeTheLevel(int level, float window, float origin, float end) {
        PourTheLevel(level);
        // PourTheLevel can stop halfway with a fatal failure, and gm() may then be null. The lines
        // below would dereference it.
        if (HasFatalFailure()) return;
        gm()->openMouldMaxTimer = window;  // the test's own window, set before the window starts
        // Both bounds of the good part are shares of the window, not seconds: with a window of 5,
        // 0.6 and 0.8 put it between 3 s and 4 s.
        gm()->openMouldOriginValue = origin;
        gm()->openMouldEndValue = end;
        ASSERT_TRUE(Click("TapPanel/toAddSeasoningBtn"));
        ASSERT_TRUE(WaitForPhase(GamePhase::Freezing, 2.5f));
    }
    // The share of the window that has passed, on the same scale as the good part's bounds. With a
    // window of 5 s, 0.7 is reached after 3.5 s.
    float T() const { return gm()->openMouldTimer / gm()->openMouldMaxTimer; }
    void RunFreezingUntil(float t) {
        // Stops at the first frame at or past `t`, so T() may then lie slightly above it. Tests
        // therefore aim well inside a range and not at its edge.
        ASSERT_TRUE(WaitUntil([&] { return T() >= t; }, 10)) << "t = " << T();
    }
    /// One distinct picture per expression, so that the bubble's picture tells its expression.
    void GiveTheBubbleItsPictures() {
        game::Emoji* bubble = gm()->emojiBox.Get();
        ASSERT_TRUE(bubble && bubble->emojiImg);
        bubble->emojis.clear();
        // The index in the list is the expression's enum value, which is how ExpressionSprite
        // looks pictures up. Angery is included, as the late openings need it.
        for (int e = 0; e <= static_cast<int>(game::Expression::Angery); ++e)
            bubble->emojis.push_back(
                std::make_shared<engine::Sprite>(engine::Sprite{"mood" + std::to_string(e)}));
    }
    // Pictures are compared by address, which works because each expression got a Sprite object of
    // its own.
    engine::Sprite* EmojiSprite() const { return gm()->emojiBox->emojiImg->sprite.get(); }
    engine::Sprite* ExpressionSprite(game::Expression e) const {
        return gm()->emojiBox->emojis[static_cast<size_t>(e)].get();
    }
    float LidAngle() const { return scene()->mouldController->lid->transform()->localEulerAngles().x; }
};

TEST_F(PlayToppingsAndFreezing, QuickTapsDropBurstsAndTheFifteenthActionClosesTheMould) {
    PourTheLevel(TOPPING_LEVEL);
    BringTheShaker();
    EXPECT_EQ(panel()->HoldToOpenText()->GetText(), "HOLD TO SCATTER");
    EXPECT_EQ(panel()->HoldToOpen->transform()->localPosition(), (engine::Vector3{0, -479, 0}));
    // Each tap's frame also counts as a held frame, so after about 0.2 s of taps a shake joins in;
    // until then every tap is one action with a burst of 8 to 11 pieces.
    for (int tap = 1; tap <= 10; ++tap) {
        size_t before = gm()->seasonings.size();
        Tap(ScenePoint());
        host.RunFrames(1);
        EXPECT_EQ(gm()->curAddSeasonCount, tap);
        size_t burst = gm()->seasonings.size() - before;
        EXPECT_GE(burst, 8u) << "tap " << tap;
        EXPECT_LE(burst, 11u) << "tap " << tap;
    }
    EXPECT_FALSE(Shown(panel()->HoldToOpen.Get()));
    // Taps are not counted here, because shakes that join in add actions of their own. Only the
    // change of phase tells that the last action has been made.
    while (phase() == GamePhase::AddSeasoning) {
        Tap(ScenePoint());
        host.RunFrames(1);
    }
    EXPECT_EQ(gm()->curAddSeasonCount, gm()->AddSeasoningCount);
    EXPECT_EQ(phase(), GamePhase::Waiting);
    // Counted while the closing is only scheduled, so that the comparison after the phase change
    // would notice a piece dropped in between.
    size_t pieces = gm()->seasonings.size();
    EXPECT_TRUE(gm()->IsInvoking("InvokePlayBack"));
    ASSERT_TRUE(WaitForPhase(GamePhase::CloseMould, 0.6f));
    EXPECT_EQ(gm()->seasonings.size(), pieces);  // the last action drops nothing

    // The pieces have landed in the mould: those on the lolly's face touch its contact area.
    host.RunSeconds(0.8f);
    int touching = 0;
    for (const auto& handle : gm()->seasonings) {
        engine::GameObject* piece = handle.Get();
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->transform()->parent(), scene()->mouldController->bottom->transform());
        // Asks the physics afresh whether the piece lies within 0.035 of the lolly's layer, and
        // holds the piece's own isTrigger flag against that answer.
        bool onLolly =
            !engine::Physics::OverlapSphere(piece->transform()->position(), 0.035f,
                                            engine::LayerBit(game::SeasoningController::POPSICLE_LAYER))
                 .empty();
        EXPECT_EQ(piece->GetComponent<game::SeasoningController>()->isTrigger, onLolly);
        touching += onLolly;
    }
    EXPECT_GT(touching, 0);
    // Together with the check above, this makes sure that pieces landed both on the lolly and
    // beside it. Otherwise the comparison in the loop would have tried only one of its two
    // outcomes.
    EXPECT_LT(touching, static_cast<int>(pieces));
}

TEST_F(PlayToppingsAndFreezing, HoldingShakesAndTheNextButtonComesAfterMoreThanThreeActions) {
    PourTheLevel(TOPPING_LEVEL);
    BringTheShaker();
    engine::Transform* next = panel()->toNextBtn->transform();
    for (int tap = 0; tap < 3; ++tap) {
        Tap(ScenePoint());
        host.RunFrames(1);
    }
    // Time enough for a button that was wrongly called to start growing, so that the zero scale
    // below means something.
    host.RunSeconds(0.6f);
    EXPECT_EQ(gm()->curAddSeasonCount, 3);
    // The button waits at scale zero, so its scale is what tells whether it has been brought in.
    EXPECT_EQ(next->localScale().x, 0.0f) << "three actions do not bring the next button";

    // A hold: one burst at the press, then a shake of 4 or 5 pieces every 0.2 s.
    size_t before = gm()->seasonings.size();
    Hold(ScenePoint(), 0.5f);
    // The three taps made before the hold are taken off, leaving the actions of the hold alone.
    int actions = gm()->curAddSeasonCount - 3;
    EXPECT_GE(actions, 3);
    size_t dropped = gm()->seasonings.size() - before;
    // The first action is the burst and the others are shakes. Three actions, for example, must
    // drop from 8 + 2 * 4 = 16 to 11 + 2 * 5 = 21 pieces.
    EXPECT_GE(dropped, 8u + 4u * (actions - 1));
    EXPECT_LE(dropped, 11u + 5u * (actions - 1));
    EXPECT_TRUE(gm()->isShakeSeasoning);
    host.RunSeconds(1.1f);
    EXPECT_TRUE(Shown(next->gameObject()));
    EXPECT_FLOAT_EQ(next->localScale().x, 1.0f);

    ASSERT_TRUE(Click("TapPanel/toNextBtn"));
    EXPECT_EQ(phase(), GamePhase::CloseMould);
    EXPECT_FALSE(panel()->toNextBtn->interactable);
    ASSERT_TRUE(WaitForPhase(GamePhase::Freezing, 2));
    // A second close (the scheduled end of the toppings, say) does nothing.
    gm()->CloseMould();
    EXPECT_EQ(phase(), GamePhase::Freezing);
    // A second close must not schedule the start of freezing again, as that would enter the phase
    // anew while the window is already running.
    EXPECT_FALSE(gm()->IsInvoking("EnterFreezing"));
    EXPECT_FALSE(Shown(panel()->toNextBtn->gameObject()));
}

TEST_F(PlayToppingsAndFreezing, ALevelWithoutToppingsClosesAtOnce) {
    PourTheLevel(PLAIN_LEVEL);
    ASSERT_EQ(gm()->levelData->materialType, 0);
    // Noted before the click, so that the check a second later shows that the shaker was never
    // brought in for a level without toppings.
    engine::Vector3 shakerAt = gm()->SeasoningParent->transform()->localPosition();
    ASSERT_TRUE(Click("TapPanel/toAddSeasoningBtn"));
    EXPECT_EQ(phase(), GamePhase::CloseMould);
    EXPECT_TRUE(gm()->isCloseMoulding);
    host.RunSeconds(1.0f);
    EXPECT_EQ(gm()->SeasoningParent->transform()->localPosition(), shakerAt);
    EXPECT_TRUE(gm()->seasonings.empty());
    ASSERT_TRUE(WaitForPhase(GamePhase::Freezing, 1.5f));
    // Freezing begins before the stick has arrived: its x is still above its resting place,
    // STICK_X.
    EXPECT_GT(scene()->stick->transform()->localPosition().x, G::STICK_X) << "the stick is still waiting";
}

TEST_F(PlayToppingsAndFreezing, TheSliderShowsTheGoodPartAndAnOpeningInsideItMakesTheLolly) {
    FreezeTheLevel(PLAIN_LEVEL, 5, 0.6f, 0.8f);
    auto* slider = panel()->OpenMouldSliderParent->GetComponent<game::MouldSliderController>();
    ASSERT_NE(slider, nullptr);
    // With the good part from 0.6 to 0.8, green fills the 0.4 of the bar left after its start, and
    // red the 0.2 left after its end.
    EXPECT_NEAR(slider->greenTiao->fillAmount(), 0.4f, 1e-5);
    EXPECT_NEAR(slider->redTiao->fillAmount(), 0.2f, 1e-5);
    EXPECT_NEAR(slider->goodImage->transform()->localPosition().x, 100, 1e-3);
    EXPECT_NEAR(slider->goodImage->transform()->localPosition().y, 56, 1e-5);
    EXPECT_LT(slider->timeTiao->fillAmount(), 0.01f);

    RunFreezingUntil(0.5f);
    EXPECT_NEAR(slider->timeTiao->fillAmount(), T(), 0.01f);
    EXPECT_FALSE(Shown(panel()->FinishOpenBtn.Get()));
    EXPECT_FALSE(Shown(gm()->guoZhaoHuoFx.Get()));
    EXPECT_TRUE(Shown(gm()->douDongFx.Get()));
    EXPECT_FALSE(engine::Haptics::Recorded().empty()) << "the freezing buzz";
    // Goes 0.01 past the start of the good part, which is 0.05 s of this window, and then one
    // frame on, so that the panel has had a frame to react.
    RunFreezingUntil(0.61f);
    host.RunFrames(1);
    EXPECT_TRUE(Shown(panel()->FinishOpenBtn.Get()));
    EXPECT_GT(slider->goodImage->transform()->localScale().x, 1.0f);
    RunFreezingUntil(0.7f);
    ASSERT_TRUE(Click("TapPanel/FinishOpenBtn"));
    EXPECT_EQ(phase(), GamePhase::FinishOpenMould);
    EXPECT_FALSE(scene()->isFail);
    EXPECT_FALSE(Shown(panel()->failPanel.Get()));
    EXPECT_FALSE(Shown(panel()->OpenMouldSliderParent.Get()));

    game::PopsicleSetting* lolly = gm()->popsicle.Get();
    ASSERT_NE(lolly, nullptr);
    EXPECT_TRUE(lolly->gameObject()->activeSelf());
    // The stick now hangs under the lolly, so its local position is measured from the lolly, and
    // an x near 0 means that it sits in the middle.
    EXPECT_EQ(scene()->stick->transform()->parent(), lolly->transform());
    EXPECT_NEAR(scene()->stick->transform()->localPosition().x, 0, 1e-3) << "the stick went in";
    engine::Material* body = lolly->Body()->GetComponent<engine::MeshRenderer>()->material();
    ASSERT_NE(body->mainTexture(), nullptr) << "two pours bake a texture";
    // Opening the mould must leave no emitter of the pours behind: each handle has to be empty.
    for (const auto& emitter : gm()->curEmitters)
        EXPECT_FALSE(emitter);
    host.RunSeconds(2.0f);
    EXPECT_NEAR(gm()->fogFx->transform()->localScale().x, 1, 1e-4);
    EXPECT_FALSE(lolly->targetLine->activeSelf());
}

TEST_F(PlayToppingsAndFreezing, TooEarlyOpensTheLidOnAShockedCustomerAndTheWindowEndChangesNothing) {
    // The two ends cover both things the end of the window could do by itself. At 0.8 it would
    // come too late and anger the customer; at 1.0 it lies in the good part and would make the
    // lolly. After an early opening neither may happen.
    for (float end : {0.8f, 1.0f}) {
        SCOPED_TRACE(end);
        // The framework has already set the fixture up once. Each pass tears it down and sets it
        // up again, so that the second case starts from a fresh game and not from the failed one.
        TearDown();
        SetUp();
        FreezeTheLevel(PLAIN_LEVEL, 5, 0.6f, end);
        // Opening becomes possible before the good part begins at 3 s, and that gap is what makes
        // an early attempt possible at all.
        ASSERT_TRUE(WaitUntil([&] { return gm()->isCanOpenMould; }, 3));
        ASSERT_LT(T(), 0.6f);
        // No button shows before the good part; the scene's binding is what reaches the decision.
        gm()->FreezingClick();
        EXPECT_TRUE(scene()->isFail);
        EXPECT_TRUE(Shown(panel()->failPanel.Get()));
        EXPECT_TRUE(Shown(panel()->mask->gameObject()));
        EXPECT_EQ(phase(), GamePhase::Freezing);
        // Waits until the lid has finished rising, so that the angle noted below is its final one
        // and any later movement would show.
        host.RunSeconds(scene()->mouldUpTime + 0.1f);
        EXPECT_EQ(EmojiSprite(), ExpressionSprite(game::Expression::Shock));
        float lid = LidAngle();
        ASSERT_TRUE(WaitForPhase(GamePhase::Waiting, 6));
        host.RunSeconds(1);
        EXPECT_FALSE(gm()->popsicle) << "no lolly behind the failure panel";
        EXPECT_FALSE(gm()->isFinishing);
        EXPECT_NEAR(LidAngle(), lid, 1e-3) << "the lid does not open again";
        EXPECT_TRUE(Shown(panel()->failPanel.Get()));
        ASSERT_TRUE(CentreOf("TapPanel/failPanel/replayBtn")) << "the player can go on";
    }
}

TEST_F(PlayToppingsAndFreezing, TooLateAngersTheCustomerAndRepeatsAtTheWindowsEnd) {
    FreezeTheLevel(PLAIN_LEVEL, 5, 0.6f, 0.8f);
    RunFreezingUntil(0.81f);
    // The angle of the closed lid. A late opening must leave it there, both at the click and when
    // the window runs out.
    float shut = LidAngle();
    host.RunFrames(1);
    EXPECT_TRUE(Shown(gm()->guoZhaoHuoFx.Get()));
    RunFreezingUntil(0.9f);
    ASSERT_TRUE(Click("TapPanel/FinishOpenBtn"));
    EXPECT_EQ(EmojiSprite(), ExpressionSprite(game::Expression::Angery));
    EXPECT_TRUE(Shown(panel()->failPanel.Get()));
    EXPECT_FALSE(Shown(panel()->targetPopsicleBg.Get()));
    EXPECT_FALSE(scene()->isFail);
    EXPECT_EQ(phase(), GamePhase::Freezing) << "the window runs on behind the panel";
    // Clears the angry face that the click caused, so that seeing it again below proves that the
    // window's end set it a second time.
    gm()->emojiBox->SetExpression(game::Expression::Idle);
    // The click came at 0.9 of 5 s, so about half a second of the window is left.
    ASSERT_TRUE(WaitForPhase(GamePhase::Waiting, 2));
    EXPECT_EQ(EmojiSprite(), ExpressionSprite(game::Expression::Angery));
    host.RunSeconds(2);
    EXPECT_NEAR(LidAngle(), shut, 1e-3);
    EXPECT_FALSE(gm()->popsicle);
}

TEST_F(PlayToppingsAndFreezing, AWindowOfASecondOrLessIsDecidedOnceOpeningIsPossible) {
    struct Case {
        float end;
        bool opens;
    };
    // The window lasts 0.8 s and its good part starts at 0.4. Its end counts as 1.0, which is
    // inside a good part reaching to 1.0 but past one that stops at 0.7.
    for (Case c : {Case{1.0f, true}, Case{0.7f, false}}) {
        SCOPED_TRACE(c.end);
        TearDown();
        SetUp();
        FreezeTheLevel(PLAIN_LEVEL, 0.8f, 0.4f, c.end);
        ASSERT_TRUE(WaitForPhase(GamePhase::Waiting, 1.5f));
        EXPECT_FALSE(gm()->isCanOpenMould) << "the window ran out before the stick was in";
        // Nobody clicks in this test: the outcome is held back until opening is possible and must
        // then come by itself within a frame.
        ASSERT_TRUE(WaitUntil([&] { return gm()->isCanOpenMould; }, 2));
        host.RunFrames(1);
        if (c.opens) {
            EXPECT_EQ(phase(), GamePhase::FinishOpenMould);
            EXPECT_TRUE(gm()->popsicle);
        } else {
            EXPECT_EQ(EmojiSprite(), ExpressionSprite(game::Expression::Angery));
            EXPECT_TRUE(Shown(panel()->failPanel.Get()));
        }
    }
}

TEST_F(PlayToppingsAndFreezing, ToppingsOnTheLollyTravelWithItAndTheOthersAreHidden) {
    PourTheLevel(TOPPING_LEVEL);
    // The window is set before the toppings, because closing the mould later leads straight into
    // freezing.
    gm()->openMouldMaxTimer = 5;
    gm()->openMouldOriginValue = 0.6f;
    gm()->openMouldEndValue = 1;
    BringTheShaker();
    Hold(ScenePoint(), 1.0f);
    host.RunSeconds(0.6f);
    // A hold this long may use up the allowed actions, and the mould then closes by itself. The
    // button is needed only if the phase is still open.
    if (phase() == GamePhase::AddSeasoning) {
        ASSERT_TRUE(Click("TapPanel/toNextBtn"));
    }
    ASSERT_TRUE(WaitForPhase(GamePhase::Freezing, 3));
    RunFreezingUntil(0.7f);
    ASSERT_TRUE(Click("TapPanel/FinishOpenBtn"));
    ASSERT_EQ(phase(), GamePhase::FinishOpenMould);
    game::PopsicleSetting* lolly = gm()->popsicle.Get();
    ASSERT_NE(lolly, nullptr);
    int kept = 0, hidden = 0;
    for (const auto& handle : gm()->seasonings) {
        engine::GameObject* piece = handle.Get();
        ASSERT_NE(piece, nullptr);
        // Hidden pieces move to the lolly as well, so the parent is checked for every piece and
        // only the active state depends on the touch.
        EXPECT_EQ(piece->transform()->parent(), lolly->transform());
        bool touched = piece->GetComponent<game::SeasoningController>()->isTrigger;
        EXPECT_EQ(piece->activeSelf(), touched);
        if (touched)
            ++kept;
        else
            ++hidden;
    }
    // Both kinds must occur, or one side of the rule in the loop would have gone untested.
    EXPECT_GT(kept, 0);
    EXPECT_GT(hidden, 0);
}

}  // namespace playtest
