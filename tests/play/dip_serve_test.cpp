// The chocolate dip and the serving, played through the panel and the finger: pours, the lid,
// the opening in the good part of the window, then holds over the chocolate and the hand-over to
// the customer, up to the result panel; the coat of every mould; and the customer of each level
// and of a replay.

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "content/lolly_catalog.hpp"
#include "content/meshes/lolly_shapes.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/image.hpp"
#include "game/customers/emoji.hpp"
#include "game/customers/guest.hpp"
#include "game/customers/guests.hpp"
#include "game/making/mould_controller.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"
#include "play_fixture.hpp"

namespace playtest {

using engine::Vector3;
using game::G;
using game::GamePhase;

class PlayDipAndServe : public PlayTest {
  protected:
    game::TapPanel* panel() const { return gm()->tapPanel.Get(); }
    game::GameScene* scene() const { return game::GameScene::instance.Get(); }
    game::PopsicleSetting* lolly() const { return gm()->popsicle.Get(); }
    engine::Transform* anchor() const { return scene()->popsiclePos.Get(); }
    bool Shown(engine::GameObject* object) const { return object && object->activeInHierarchy(); }

    /// Boots `level`, picks the right mould and pours every region with the right flavour, so
    /// two stars are earned before the dip; or, not `right`, a wrong mould and wrong flavours.
    void PourTheLevel(int level, bool right = true) {
        SetSavedLevel(level);
        Boot();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(TapTheBoxOpen());
        ASSERT_NO_FATAL_FAILURE(ClickMould(MouldButton(right)));
        ASSERT_TRUE(WaitUntil([&] { return !SavedString(G::GAME_CUR_TASTE).empty(); }, 2))
            << "the mould is chosen";
        auto parsed = game::ParseIntList(SavedString(G::GAME_CUR_TASTE));
        ASSERT_TRUE(parsed) << "flavour order \"" << SavedString(G::GAME_CUR_TASTE) << "\"";
        std::vector<int> order = *parsed;
        for (size_t pour = 0; pour < order.size(); ++pour) {
            auto anyButtonShown = [&] {
                engine::Transform* group = panel()->EmitterButtons->transform();
                for (int i = 0; i < group->childCount(); ++i)
                    if (Shown(group->GetChild(i)->gameObject())) return true;
                return false;
            };
            ASSERT_TRUE(WaitUntil(anyButtonShown, 3)) << "pour " << pour;
            host.RunSeconds(0.3f);  // the buttons pop in
            auto flavourRecord = G::dc().gd->popsiclesDict.Find(order[pour]);
            ASSERT_TRUE(flavourRecord) << "flavour " << order[pour];
            std::string wanted = flavourRecord->popsicleTasteName;
            int flavour = -1;
            engine::Transform* buttons = panel()->EmitterButtons->transform();
            for (int i = 0; i < buttons->childCount() && flavour < 0; ++i)
                if (Shown(buttons->GetChild(i)->gameObject()) &&
                    (SavedString((std::string(G::GAME_TASTE_WATER) + std::to_string(i)).c_str()) == wanted) ==
                        right)
                    flavour = i;
            ASSERT_GE(flavour, 0) << "pour " << pour << " wants " << wanted;
            ASSERT_TRUE(Click("TapPanel/EmitterButtons/" + std::to_string(flavour)));
            ASSERT_TRUE(WaitForPhase(GamePhase::PourWater, 2));
            Hold(ScenePoint(), gm()->EmitterTimes[pour] + 0.1f + STEP);
        }
        ASSERT_TRUE(WaitUntil([&] { return Shown(panel()->toAddSeasoningBtn->gameObject()); }, 3));
        host.RunSeconds(1.0f);
    }

    /// Plays a level up to its opening in the middle of the good part; toppings, where the level
    /// has them, are scattered by taps until the shaker is done.
    void OpenTheLevel(int level, bool right = true) {
        PourTheLevel(level, right);
        if (HasFatalFailure()) return;
        ASSERT_EQ(SavedInt(G::GAME_RESULT_STAR), right ? 2 : 0);
        gm()->openMouldMaxTimer = 4;  // a window long enough to open calmly in
        gm()->openMouldOriginValue = 0.3f;
        gm()->openMouldEndValue = 0.9f;
        ASSERT_TRUE(Click("TapPanel/toAddSeasoningBtn"));  // no toppings: the lid closes
        if (gm()->levelData->materialType != 0) {
            ASSERT_TRUE(WaitForPhase(GamePhase::AddSeasoning, 2));
            for (int tap = 0; tap < 60 && phase() == GamePhase::AddSeasoning; ++tap) {
                Tap(ScenePoint());
                host.RunFrames(1);
            }
        }
        ASSERT_TRUE(WaitForPhase(GamePhase::Freezing, 2.5f));
        ASSERT_TRUE(WaitUntil([&] { return gm()->openMouldTimer / gm()->openMouldMaxTimer >= 0.5f; }, 5));
        ASSERT_TRUE(Click("TapPanel/FinishOpenBtn"));
        ASSERT_EQ(phase(), GamePhase::FinishOpenMould);
    }

    /// Plays a dip level up to the lolly hanging over the chocolate.
    void PlayToTheDip(int level) {
        OpenTheLevel(level);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitForPhase(GamePhase::AddCuiPi, 6));
        ASSERT_NEAR(anchor()->localPosition().y, 10.38f, 1e-3);
        host.RunSeconds(0.5f);  // the chocolate settles in the bucket
    }

    /// Holds the finger down until the anchor has sunk to `height`, then lifts it.
    void DipTo(float height) {
        host.Press(ScenePoint());
        ASSERT_TRUE(WaitUntil([&] { return anchor()->localPosition().y <= height; }, 5));
        host.Release(ScenePoint());
        host.RunFrames(1);
    }

    /// The first configured level without toppings, with a dip or without.
    static int FirstLevelWithoutToppings(bool dip) {
        for (const auto& level : G::dc().gd->levelDatas)
            if ((level->sauceType != 0) == dip && level->materialType == 0) return level->id;
        ADD_FAILURE() << "the configuration has no level without toppings " << (dip ? "with" : "without")
                      << " a dip";
        return 1;
    }
    static int DipLevel() { return FirstLevelWithoutToppings(true); }
    static int PlainLevel() { return FirstLevelWithoutToppings(false); }

    bool LollyWhollyOnScreen() const { return WhollyOnScreen(lolly()->Body()); }

    float DipLine() const { return scene()->g1->position().y; }
    /// The anchor height at which the lolly's lowest point is `depth` under the dip line.
    float AnchorWithTipUnderTheLine(float depth) const {
        engine::GameObject* body = lolly()->Body();
        const engine::Matrix4x4 toWorld = body->transform()->localToWorldMatrix();
        float tip = 1e9f;
        for (const Vector3& v : body->GetComponent<engine::MeshRenderer>()->mesh->vertices)
            tip = std::min(tip, toWorld.MultiplyPoint3x4(v).y);
        return DipLine() - depth + (anchor()->position().y - tip);
    }
    float Mark() const { return lolly()->targetLine->transform()->position().y - 0.45f; }
};

TEST_F(PlayDipAndServe, ADeepEnoughDipEndsByItselfWithAGoodScoreAndACoatCutAtTheLine) {
    PlayToTheDip(DipLevel());
    if (HasFatalFailure()) return;
    EXPECT_TRUE(lolly()->targetLine->activeSelf());
    // The mark is reached once the lolly's anchor is 0.45 + (anchor to mark) below the line.
    const float markBelowAnchor = anchor()->position().y - lolly()->targetLine->transform()->position().y;
    const float deepEnough = DipLine() + 0.45f + markBelowAnchor;  // anchor height of the mark

    DipTo(deepEnough - 0.15f);
    ASSERT_EQ(SavedInt(G::GAME_SAUCE_TOUCH), 1) << "the chocolate touched the lolly";
    EXPECT_EQ(phase(), GamePhase::Waiting);
    EXPECT_TRUE(gm()->isFinshOpenMould);
    EXPECT_FALSE(lolly()->targetLine->activeSelf());
    EXPECT_FLOAT_EQ(SavedFloat(G::GAME_CUR_CUIPI_SCORE, -1), 0.0f) << "within the tolerance";
    EXPECT_EQ(panel()->toAddCuiPiBtn->transform()->localScale().x, 0.0f) << "no finish button";
    EXPECT_EQ(lolly()->Body()->GetComponent<engine::FluidColliderComponent>(), nullptr)
        << "off after the release";
    EXPECT_EQ(lolly()->Body()->tag, "test");

    // The coat: hidden whole, its piece below the line on the lolly.
    engine::GameObject* piece = scene()->extraSauce.Get();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->transform()->parent(), lolly()->transform());
    EXPECT_FALSE(Shown(scene()->sauce.Get()));
    EXPECT_TRUE(Shown(piece));
    const engine::Mesh& mesh = *piece->GetComponent<engine::MeshRenderer>()->mesh;
    ASSERT_GT(mesh.vertices.size(), 0u);
    // Since the cut the lolly has started to rise; take its rise off.
    const float rise = anchor()->localPosition().y - SavedFloat(G::GAME_SAUCE_HEIGHT);
    const engine::Matrix4x4 toWorld = piece->transform()->localToWorldMatrix();
    float top = -1e9f;
    for (const Vector3& v : mesh.vertices)
        top = std::max(top, toWorld.MultiplyPoint3x4(v).y - rise);
    EXPECT_LE(top, DipLine() + 1e-3f);
    EXPECT_GT(top, DipLine() - 0.02f) << "the piece reaches the line: it was cut there";

    // The lolly leaves the dip and reaches the customer 2.5 s after the finish.
    host.RunSeconds(2.3f);
    EXPECT_TRUE(Shown(gm()->bucket.Get())) << "the lolly is still turning away";
    host.RunSeconds(0.3f);
    EXPECT_FALSE(Shown(gm()->bucket.Get())) << "the bucket goes once the lolly has turned";
    EXPECT_EQ(scene()->sauce->transform()->parent(), lolly()->transform());
    ASSERT_TRUE(WaitUntil([&] { return lolly()->transform()->parent() == gm()->popsicleCenter.Get(); }, 1));
}

TEST_F(PlayDipAndServe, AShortDipBringsTheFinishButtonWhichScoresWhereTheLollyIs) {
    PlayToTheDip(DipLevel());
    if (HasFatalFailure()) return;
    const float markBelowAnchor = anchor()->position().y - lolly()->targetLine->transform()->position().y;
    const float deepEnough = DipLine() + 0.45f + markBelowAnchor;

    // Above the chocolate: no contact, nothing judged.
    DipTo(10.0f);
    EXPECT_EQ(SavedInt(G::GAME_SAUCE_TOUCH), 0);
    EXPECT_EQ(SavedFloat(G::GAME_SAUCE_HEIGHT), 1000.0f);
    host.RunSeconds(1.2f);

    // Into the chocolate, short of the mark: the finish button pops in, the dip goes on.
    const float shortDip = AnchorWithTipUnderTheLine(0.15f);
    ASSERT_GT(shortDip, deepEnough + 0.05f) << "the mark lies deeper";
    DipTo(shortDip);
    ASSERT_EQ(SavedInt(G::GAME_SAUCE_TOUCH), 1);
    const float lowest = SavedFloat(G::GAME_SAUCE_HEIGHT);
    EXPECT_LT(lowest, shortDip + 0.05f);
    EXPECT_EQ(phase(), GamePhase::AddCuiPi);
    ASSERT_NE(scene()->extraSauce.Get(), nullptr);
    host.RunSeconds(1.2f);  // the pop-in, and the rise back to the hanging height
    EXPECT_NEAR(panel()->toAddCuiPiBtn->transform()->localScale().x, 1.0f, 1e-3);
    EXPECT_NEAR(anchor()->localPosition().y, 10.38f, 1e-3);

    // A shallower dip changes nothing but the rise.
    engine::GameObject* piece = scene()->extraSauce.Get();
    DipTo(lowest + 0.3f);
    EXPECT_EQ(SavedFloat(G::GAME_SAUCE_HEIGHT), lowest);
    EXPECT_EQ(scene()->extraSauce.Get(), piece);
    host.RunSeconds(1.2f);

    const float d = std::fabs(DipLine() - Mark());
    ASSERT_TRUE(Click("TapPanel/toAddCuiPiBtn"));
    EXPECT_EQ(phase(), GamePhase::Waiting);
    EXPECT_NEAR(SavedFloat(G::GAME_CUR_CUIPI_SCORE), d / 3, 1e-4);
    EXPECT_GT(d, 0.4f);
    host.RunSeconds(0.5f);
    EXPECT_EQ(panel()->toAddCuiPiBtn->transform()->localScale().x, 0.0f) << "the button went away";
    EXPECT_FALSE(lolly()->targetLine->activeSelf());
    ASSERT_TRUE(
        WaitUntil([&] { return lolly()->transform()->parent() == gm()->popsicleCenter.Get(); }, 2.5f));
}

TEST_F(PlayDipAndServe, TheServingHandsTheLollyOverTheCustomerBeamsAndTheResultPanelOpens) {
    PlayToTheDip(DipLevel());
    if (HasFatalFailure()) return;
    const float markBelowAnchor = anchor()->position().y - lolly()->targetLine->transform()->position().y;
    DipTo(DipLine() + 0.45f + markBelowAnchor - 0.15f);
    ASSERT_EQ(phase(), GamePhase::Waiting);
    game::Guest* guest = gm()->curGuest.Get();
    ASSERT_NE(guest, nullptr);

    // ShowOffPopsicle 2.5 s after the finish: the lolly spins with the customer away.
    ASSERT_TRUE(WaitUntil([&] { return lolly()->transform()->parent() == gm()->popsicleCenter.Get(); }, 3));
    EXPECT_FALSE(Shown(scene()->mouldController->gameObject()));
    EXPECT_FALSE(Shown(gm()->guests->gameObject()));

    // From there to the reaction the whole lolly stays on screen. As it sets off for the hand
    // (2.1 s) the customer and the box come back and the camera swings round with it, so that the
    // customer is seen taking it (3.1 s).
    const Vector3 hand = gm()->guests->GetPopsicle();
    float elapsed = 0, customerBackAt = -1, inHandAt = -1;
    while (!Shown(gm()->emojiBox->gameObject()) && elapsed < 5) {
        host.RunFrames(1);
        elapsed += STEP;
        ASSERT_TRUE(LollyWhollyOnScreen()) << elapsed << " s into the serving";
        if (customerBackAt < 0 && Shown(gm()->guests->gameObject())) customerBackAt = elapsed;
        if (inHandAt < 0 && (anchor()->position() - hand).Magnitude() < 1e-3f) {
            inHandAt = elapsed;
            EXPECT_TRUE(Shown(gm()->guests->gameObject()));
            EXPECT_LT((engine::Camera::main()->transform()->position() - gm()->origCameraPos).Magnitude(),
                      0.05f)
                << "the camera arrives with the lolly";
        }
    }
    EXPECT_NEAR(customerBackAt, 2.1f, 0.05f);
    EXPECT_NEAR(inHandAt, 3.1f, 0.05f);
    EXPECT_TRUE(Shown(scene()->mouldController->gameObject()));
    EXPECT_EQ(scene()->mouldController->lid->transform()->localEulerAngles(), Vector3(0, 0, 0));
    EXPECT_TRUE(Shown(scene()->Environment.Get())) << "the room is back";
    EXPECT_NEAR((anchor()->position() - hand).Magnitude(), 0, 1e-3);
    const engine::Quaternion held = engine::Quaternion::Euler({-15, 90, -90});
    EXPECT_GT(std::fabs(engine::Quaternion::Dot(anchor()->localRotation(), held)), 0.9999f);

    // The reaction, 0.5 s after the hand-over: two stars so far (mould and flavours), so a happy
    // face and bubble.
    ASSERT_TRUE(Shown(gm()->emojiBox->gameObject()));
    EXPECT_NEAR(elapsed, 3.6f, 0.05f);
    EXPECT_EQ(guest->bodyRender->sharedMaterials[1]->mainTextureOffset(), engine::Vector2(0, 0));
    EXPECT_EQ(gm()->emojiBox->emojiImg->sprite, gm()->emojiBox->emojis[2]);
    host.RunSeconds(1.0f);
    EXPECT_NEAR((engine::Camera::main()->transform()->position() - gm()->origCameraPos).Magnitude(), 0, 1e-3);

    // The result, 3 s after the reaction.
    ASSERT_TRUE(WaitUntil([&] { return Shown(panel()->results.Get()); }, 2.5f));
    EXPECT_FALSE(Shown(gm()->emojiBox->gameObject()));
    EXPECT_TRUE(Shown(gm()->explosionsFx.Get()));
    EXPECT_TRUE(Shown(gm()->popsicleCamera.Get()));
    EXPECT_NEAR(lolly()->transform()->localScale().x, lolly()->cameraLensScale, 1e-5);

    // The result panel's replay: the same customer, standing at the counter at once.
    ASSERT_TRUE(
        WaitUntil([&] { return Shown(panel()->results->transform()->Find("resetBtn")->gameObject()); }, 8));
    host.RunSeconds(0.5f);
    ASSERT_TRUE(Click("TapPanel/results/resetBtn"));
    ASSERT_TRUE(WaitUntil([&] { return gm() && gm()->curGuest; }, 1));
    guest = gm()->curGuest.Get();
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->gameObject()->name, "Guest" + std::to_string((DipLevel() - 1) % 4));  // 4 variants
    EXPECT_EQ(SavedInt(G::GAME_LEVEL), DipLevel());
    EXPECT_EQ(guest->transform()->localPosition(), gm()->guests->targetPos->localPosition());
    EXPECT_EQ(guest->anim->GetFloat("MoveSpeed"), 0.0f);
    EXPECT_TRUE(Shown(gm()->guests->GuestTargerIcon->gameObject()));
}

TEST_F(PlayDipAndServe, APlainLollyGoesStraightToTheCustomerWhoIsSadWithNothingRight) {
    OpenTheLevel(PlainLevel(), false);
    if (HasFatalFailure()) return;
    game::Guest* guest = gm()->curGuest.Get();
    ASSERT_NE(guest, nullptr);
    // No dip: the bucket goes when the lid is open, the lolly reaches the customer 3.4 s after
    // the decision, and 3.1 s later it is in the hand, held as a dipped one is: front forward.
    ASSERT_TRUE(WaitUntil([&] { return lolly()->transform()->parent() == gm()->popsicleCenter.Get(); }, 4));
    EXPECT_FALSE(Shown(gm()->bucket.Get()));
    ASSERT_TRUE(WaitUntil([&] { return Shown(gm()->emojiBox->gameObject()); }, 4));
    EXPECT_NEAR((anchor()->position() - gm()->guests->GetPopsicle()).Magnitude(), 0, 1e-3);
    const engine::Quaternion held = engine::Quaternion::Euler({-15, 90, -90});
    EXPECT_GT(std::fabs(engine::Quaternion::Dot(anchor()->localRotation(), held)), 0.9999f);
    EXPECT_EQ(guest->bodyRender->sharedMaterials[1]->mainTextureOffset(), engine::Vector2(0.5f, 0.5f))
        << "Sad";
    EXPECT_EQ(gm()->emojiBox->emojiImg->sprite, gm()->emojiBox->emojis[0]);
    ASSERT_TRUE(WaitUntil([&] { return Shown(panel()->results.Get()); }, 3.5f));
}

TEST_F(PlayDipAndServe, ACoatThatCannotBeCutIsLoggedAndTheDipGoesOn) {
    PlayToTheDip(DipLevel());
    if (HasFatalFailure()) return;
    // Broken content: the coat's mesh holds nothing.
    scene()->sauce->GetComponent<engine::MeshRenderer>()->mesh = std::make_shared<engine::Mesh>();
    engine::LogCapture log;
    DipTo(AnchorWithTipUnderTheLine(0.15f));
    ASSERT_EQ(SavedInt(G::GAME_SAUCE_TOUCH), 1);
    EXPECT_TRUE(log.Contains("has no triangles to cut", engine::LogLevel::Error))
        << "the cut's failure is logged";
    EXPECT_EQ(scene()->extraSauce.Get(), nullptr);
    EXPECT_FALSE(scene()->sauce->GetComponent<engine::MeshRenderer>()->enabled) << "no coat shown whole";
    EXPECT_EQ(phase(), GamePhase::AddCuiPi) << "the dip goes on";
    host.RunSeconds(1.2f);
    ASSERT_TRUE(Click("TapPanel/toAddCuiPiBtn"));
    EXPECT_EQ(phase(), GamePhase::Waiting);
}

TEST_F(PlayDipAndServe, EachLevelBringsTheNextCustomerWalkingIn) {
    SetSavedLevel(6);
    Boot();
    game::Guest* guest = gm()->curGuest.Get();
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->gameObject()->name, "Guest1");  // level 6 of 4 variants
    EXPECT_EQ(SavedInt(G::GAME_GUEST_ID, -1), 1);
    EXPECT_EQ(guest->anim->GetFloat("MoveSpeed"), 1.0f) << "a new level's customer walks in";
    EXPECT_FALSE(Shown(gm()->guests->GuestTargerIcon->gameObject()));
    ASSERT_TRUE(WaitForPhase(GamePhase::StartOpenMould, 5));
    EXPECT_EQ(guest->transform()->localPosition(), gm()->guests->targetPos->localPosition());
    EXPECT_EQ(guest->anim->GetFloat("MoveSpeed"), 0.0f);
    EXPECT_TRUE(Shown(gm()->guests->GuestTargerIcon->gameObject()));
}

/// One case of the coat table: a mould's shape, and whether the lolly goes in only until the
/// chocolate first touches it or all the way down.
struct CoatCase {
    const char* shape;
    bool toTheFloor;
};

void PrintTo(const CoatCase& c, std::ostream* out) {
    *out << c.shape << (c.toTheFloor ? ", to the floor" : ", to the first touch");
}

class PlayDipEveryMould : public PlayDipAndServe, public ::testing::WithParamInterface<CoatCase> {
  protected:
    /// The first configured dip level whose mould has `shape`, or 0.
    static int FirstDipLevelOf(const std::string& shape) {
        for (const auto& level : G::dc().gd->levelDatas) {
            auto model = G::dc().gd->popsicleModelsDict.Find(level->modelId);
            if (level->sauceType != 0 && model &&
                content::LollyShapeName(content::LollyShapeForModel(model->modelName)) == shape)
                return level->id;
        }
        return 0;
    }
    /// The lowest and highest world heights of an object's mesh.
    static std::pair<float, float> HeightsOf(engine::GameObject* object) {
        const engine::Matrix4x4 toWorld = object->transform()->localToWorldMatrix();
        float low = 1e9f, high = -1e9f;
        for (const Vector3& v : object->GetComponent<engine::MeshRenderer>()->mesh->vertices) {
            float y = toWorld.MultiplyPoint3x4(v).y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        return {low, high};
    }
};

TEST_P(PlayDipEveryMould, TheCoatIsCutAtTheLineAndCoversWhereTheChocolateTouched) {
    const CoatCase c = GetParam();
    const int level = FirstDipLevelOf(c.shape);
    ASSERT_GT(level, 0) << "no dip level with a " << c.shape << " mould";
    PlayToTheDip(level);
    if (HasFatalFailure()) return;
    ASSERT_EQ(content::LollyShapeName(content::LollyShapeForModel(SavedString(G::GAME_MODEL_NAME))), c.shape);
    // A player who looks before dipping: the chocolate has spread, a particle heaped here and there.
    host.RunSeconds(6);

    // The highest point where the chocolate first touched the lolly's body.
    float touchedAt = -1e9f;
    const int token = gm()->os->SubscribeCollision(
        [&](engine::FluidSolverComponent& sender, const std::vector<engine::FluidContact>& contacts) {
            if (touchedAt > -1e9f) return;
            const engine::FluidSolver& solver = sender.solver();
            for (const engine::FluidContact& contact : contacts) {
                engine::FluidColliderComponent* collider = sender.FindCollider(contact.colliderId);
                if (contact.distance < 0.01f && collider && collider->gameObject() == lolly()->Body())
                    touchedAt =
                        std::max(touchedAt, solver.ParticlePosition(static_cast<size_t>(contact.particle)).y +
                                                solver.params().particleRadius);
            }
        });
    engine::LogCapture log;
    host.Press(ScenePoint());
    if (c.toTheFloor)
        ASSERT_TRUE(WaitUntil([&] { return anchor()->localPosition().y <= 7.15f + 1e-4f; }, 6));
    else
        ASSERT_TRUE(WaitUntil([&] { return SavedInt(G::GAME_SAUCE_TOUCH) == 1; }, 6));
    host.Release(ScenePoint());
    host.RunFrames(1);
    gm()->os->UnsubscribeCollision(token);

    ASSERT_EQ(SavedInt(G::GAME_SAUCE_TOUCH), 1);
    ASSERT_GT(touchedAt, -1e9f);
    EXPECT_FALSE(log.Contains("", engine::LogLevel::Error)) << "the cut went through";
    engine::GameObject* piece = scene()->extraSauce.Get();
    ASSERT_NE(piece, nullptr) << "no coat on the " << c.shape;
    EXPECT_TRUE(Shown(piece));
    EXPECT_FALSE(Shown(scene()->sauce.Get()));
    // The piece is the coat below the line: from the coat's lowest point up to the line, which lies
    // over every point the chocolate touched. (The lolly has begun to rise since the cut.)
    const float rise = anchor()->localPosition().y - SavedFloat(G::GAME_SAUCE_HEIGHT);
    auto [pieceLow, pieceHigh] = HeightsOf(piece);
    auto [coatLow, coatHigh] = HeightsOf(scene()->sauce.Get());
    EXPECT_NEAR(pieceLow, coatLow, 1e-3f);
    EXPECT_NEAR(pieceHigh - rise, DipLine(), 1e-3f);
    EXPECT_GT(coatHigh - rise, DipLine() + 0.1f) << "the coat reaches well above the line: a real cut";
    EXPECT_LE(touchedAt, DipLine()) << "chocolate touched the lolly above the cut";
}

INSTANTIATE_TEST_SUITE_P(
    Moulds, PlayDipEveryMould,
    ::testing::Values(CoatCase{"Heart", false}, CoatCase{"Star", false}, CoatCase{"Bear", false},
                      CoatCase{"RoundBar", false}, CoatCase{"Fish", false}, CoatCase{"Rocket", false},
                      CoatCase{"Heart", true}, CoatCase{"Star", true}, CoatCase{"Bear", true},
                      CoatCase{"RoundBar", true}, CoatCase{"Fish", true}, CoatCase{"Rocket", true}),
    [](const ::testing::TestParamInfo<CoatCase>& info) {
        return std::string(info.param.shape) + (info.param.toTheFloor ? "ToTheFloor" : "ToTheFirstTouch");
    });

}  // namespace playtest
