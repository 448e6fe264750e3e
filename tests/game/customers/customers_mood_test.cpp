// The customer spawner, the customers' entrance, faces and animations, and the mood bubble, on
// the shipped customer variants.

#include <gtest/gtest.h>

#include <string>

#include "content/content.hpp"
#include "content/customer_prefabs.hpp"
#include "engine/core/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/gui/canvas.hpp"
#include "engine/gui/gui.hpp"
#include "engine/gui/image.hpp"
#include "engine/platform/headless_host.hpp"
#include "engine/store/save_store.hpp"
#include "game/customers/emoji.hpp"
#include "game/customers/guest.hpp"
#include "game/customers/guests.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "support/game_boot.hpp"

using namespace game;
using engine::SaveStore;
using engine::Vector2;
using engine::Vector3;

namespace {

/// The wanted lolly of the first configured level.
std::string TargetIcon() {
    return G::dc().gd->levelDatas.front()->targetIconName;
}

// Builds by hand the scene the spawner works with: the wish with its picture on a canvas, and a
// spawner with a counter spot and a popsicle spot as children. Tests then spawn a customer and
// advance time through the host.
class CustomersMoodTest : public testsupport::GameBoot {
  protected:
    // Set in the constructor, which GoogleTest runs before SetUp, so the seed is in place when
    // GameBoot::SetUp starts.
    CustomersMoodTest() { seed = 7; }
    void SetUp() override {
        GameBoot::SetUp();

        engine::Canvas* canvas = engine::Gui::CreateCanvas();
        wish =
            engine::Gui::CreateWidget("GuestTargerIcon", canvas->transform())->AddComponent<engine::Image>();
        wishPicture = engine::Gui::CreateWidget("picture", wish->transform())->AddComponent<engine::Image>();
        // Hidden at first, so a test that finds it active knows that spawning the customer showed
        // it.
        wish->gameObject()->SetActive(false);

        engine::GameObject* spawnerObject = engine::GameObject::Create("Guests");
        spawner = spawnerObject->AddComponent<Guests>();
        engine::GameObject* spot = engine::GameObject::Create("targetPos", spawnerObject->transform());
        spot->transform()->SetLocalPosition(COUNTER);
        spawner->targetPos = spot->transform();
        spawner->GuestTargerIcon = wish;
        spawner->popsiclePos =
            engine::GameObject::Create("popsiclePos", spawnerObject->transform())->transform();
    }

    // Level, retry flag and saved customer reach the spawner through SaveStore, not as arguments,
    // so they must be written before CreatGuest. The wish is the first level's lolly whatever
    // level is passed.
    Guest* Spawn(int level, bool retry, int savedGuestId = 0) {
        SaveStore::SetInt(G::GAME_LEVEL, level);
        SaveStore::SetInt(G::GAME_RESET, retry ? 1 : 0);
        SaveStore::SetInt(G::GAME_GUEST_ID, savedGuestId);
        return spawner->CreatGuest(content::CUSTOMER_VARIANTS, TargetIcon());
    }
    // Slot 1 of the body's two materials carries the face sheet.
    static engine::Material* Face(Guest* guest) { return guest->bodyRender->material(1); }

    const Vector3 COUNTER{3.0f, 0, 0.5f};
    engine::HeadlessHost host{false};
    Guests* spawner = nullptr;
    engine::Image* wish = nullptr;
    engine::Image* wishPicture = nullptr;
};

TEST(CustomersVariantIndex, TakesTurnsByLevelAndKeepsTheSavedOneOnARetry) {
    struct Case {
        bool retry;
        int savedGuestId, level, variants, expected;
    };
    // A new level takes (level - 1) modulo the variant count: level 4 of 3 gives 3 % 3 = 0, and
    // level 0 wraps from -1 to 2. A retry ignores the level and clamps the saved id to the valid
    // range, so 5 of 3 gives 2 and -4 gives 0. With no variants the answer is -1.
    const Case cases[] = {
        {false, 0, 1, 3, 0}, {false, 0, 2, 3, 1},  {false, 2, 4, 3, 0},  // turns, whatever was saved
        {true, 1, 9, 3, 1},  {true, 5, 1, 3, 2},    // a retry keeps the saved one, bounded
        {true, -4, 1, 3, 0},                        // a bad saved id still names a variant
        {false, 0, 0, 3, 2}, {false, 0, 1, 0, -1},  // level 0; no variants at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(Guests::VariantIndex(c.retry, c.savedGuestId, c.level, c.variants), c.expected)
            << "retry " << c.retry << " saved " << c.savedGuestId << " level " << c.level << " of "
            << c.variants;
}

TEST_F(CustomersMoodTest, ANewLevelsCustomerWalksToTheCounterThenShowsTheWish) {
    Guest* guest = Spawn(6, false);
    ASSERT_NE(guest, nullptr);
    // (6 - 1) % 4 = 1.
    EXPECT_EQ(guest->gameObject()->name, "Guest1");  // level 6 of 4 variants
    // The chosen index is saved, so that a retry can bring the same customer back.
    EXPECT_EQ(SaveStore::GetInt(G::GAME_GUEST_ID, -1), 1);
    EXPECT_EQ(guest->transform()->localScale(), Vector3(8, 8, 8));
    EXPECT_EQ(guest->targetPos, COUNTER);
    ASSERT_TRUE(guest->anim);
    EXPECT_EQ(guest->anim->GetFloat("MoveSpeed"), 1.0f);

    // A sample taken during the walk. The bounds are wide, from 0.5 to the counter's 3.0, so the
    // test does not depend on the exact speed curve.
    host.RunSeconds(0.7f);
    Vector3 halfway = guest->transform()->localPosition();
    EXPECT_GT(halfway.x, 0.5f);
    EXPECT_LT(halfway.x, COUNTER.x);
    EXPECT_FALSE(wish->gameObject()->activeSelf());

    // 1.7 s after spawning. The wish must still be hidden here: arriving alone does not show it.
    host.RunSeconds(1.0f);  // arrived: standing, turning to the player
    EXPECT_EQ(guest->transform()->localPosition(), COUNTER);
    EXPECT_EQ(guest->anim->GetFloat("MoveSpeed"), 0.0f);
    EXPECT_FALSE(wish->gameObject()->activeSelf());

    host.RunSeconds(1.2f);  // 1 s after the turn began
    EXPECT_TRUE(wish->gameObject()->activeSelf());
    // The picture must be set before its name is read below; ASSERT stops the test instead of
    // following a null sprite.
    ASSERT_TRUE(wishPicture->sprite);
    EXPECT_EQ(wishPicture->sprite->name, TargetIcon());
    EXPECT_NEAR(guest->transform()->eulerAngles().y, 0.0f, 0.5f);
}

TEST_F(CustomersMoodTest, ARetryShowsTheSavedCustomerAtTheCounterAtOnce) {
    Guest* guest = Spawn(2, true, 5);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->gameObject()->name, "Guest3");  // 5 is past the last of 4 variants
    // The clamped index replaces the saved 5, so the store names an existing variant again.
    EXPECT_EQ(SaveStore::GetInt(G::GAME_GUEST_ID, -1), 3);
    // No frame has run since Spawn: the customer is placed at the counter and the wish shown
    // within the call itself, with no walk.
    EXPECT_EQ(guest->transform()->localPosition(), COUNTER);
    EXPECT_EQ(guest->anim->GetFloat("MoveSpeed"), 0.0f);
    EXPECT_TRUE(wish->gameObject()->activeSelf());
}

TEST_F(CustomersMoodTest, AGreetingFiresOnceAndRaisesAnArmOrTalks) {
    Guest* guest = Spawn(1, true);
    ASSERT_NE(guest, nullptr);
    // Read before any frame runs, because the animation driver clears the trigger. Either greeting
    // is accepted, and the result decides which arm movement to expect below.
    const bool waved = guest->anim->IsTriggerSet("Wave");
    EXPECT_NE(waved, guest->anim->IsTriggerSet("Conversation"));  // exactly one of the two
    host.RunFrames(2);
    EXPECT_FALSE(guest->anim->IsTriggerSet("Wave"));  // the driver consumed it
    EXPECT_FALSE(guest->anim->IsTriggerSet("Conversation"));
    // Long enough for the arm to have moved, but still within the greeting.
    host.RunSeconds(0.6f);
    engine::Transform* arm = guest->body->transform()->Find("armPosX");
    ASSERT_NE(arm, nullptr);
    if (waved) {
        EXPECT_GT(arm->localEulerAngles().z, 100.0f);  // raised high
    } else {
        // The absolute value accepts a swing in either direction.
        EXPECT_GT(std::abs(arm->localEulerAngles().x), 10.0f);  // gesturing forward
    }
    host.RunSeconds(2.0f);  // the greeting has ended: the arm hangs again
    EXPECT_LT(arm->localEulerAngles().z, 20.0f);
}

TEST_F(CustomersMoodTest, FacesPickTheirQuarterOfTheSheetAndOnlyOnThisCustomer) {
    Guest* guest = Spawn(1, true);
    ASSERT_NE(guest, nullptr);
    ASSERT_TRUE(guest->bodyRender);
    ASSERT_EQ(guest->bodyRender->sharedMaterials.size(), 2u);
    EXPECT_EQ(Face(guest)->mainTexture(), content::FaceSheet());
    // Wink depends on this: its offset has y = 1, which repeating wraps to 0, the quarter at (1,
    // 0) of the sheet. Clamping would stretch the edge row instead.
    EXPECT_EQ(content::FaceSheet()->wrapMode, engine::WrapMode::Repeat);

    struct Case {
        Expression expression;
        Vector2 offset;
    };
    // The order matters. Shock and Angery have no face on the sheet and keep the offset set before
    // them, so they expect Wink's values only because they follow it.
    const Case faces[] = {{Expression::Sad, {0.5f, 0.5f}}, {Expression::Idle, {0, 0.5f}},
                          {Expression::Happy, {0, 0}},     {Expression::Wink, {0.5f, 1}},
                          {Expression::Shock, {0.5f, 1}},  // no face: the last one stays
                          {Expression::Angery, {0.5f, 1}}};
    for (const Case& c : faces) {
        guest->SetExpression(c.expression);
        EXPECT_EQ(Face(guest)->mainTextureOffset(), c.offset) << static_cast<int>(c.expression);
    }

    // Level 1 with saved id 0 also spawned Guest0, so this is a second copy of the same prefab.
    // Its offset is still (0, 0), which shows that the changes above went to the first customer's
    // own material.
    engine::GameObject* other = engine::Resources::Instantiate("GuestPrefab/Guest0");
    auto* otherFace = other->GetComponent<Guest>()->bodyRender->sharedMaterials[1].get();
    EXPECT_EQ(otherFace->mainTextureOffset(), Vector2(0, 0));
}

TEST(CustomersFaceSheet, EachQuarterHoldsADifferentFaceOnAClearBackground) {
    auto sheet = content::FaceSheet();
    // The sheet must be square, since q below serves as both the width and the height of a
    // quarter.
    ASSERT_EQ(sheet->width(), sheet->height());
    const int q = sheet->width() / 2;
    // Count the drawn pixels of each quarter, and compare the quarters pixel by pixel.
    auto drawn = [&](int qx, int qy) {
        // Each comparison adds 1 or 0, and a pixel counts as drawn when its alpha is above 128 of
        // 255.
        int count = 0;
        for (int y = 0; y < q; ++y)
            for (int x = 0; x < q; ++x)
                count += sheet->GetPixel32(qx * q + x, qy * q + y).a > 128;
        return count;
    };
    // Compares only which pixels are drawn, so two faces that differ in colour alone would count
    // as equal.
    auto differing = [&](int ax, int ay, int bx, int by) {
        int count = 0;
        for (int y = 0; y < q; ++y)
            for (int x = 0; x < q; ++x)
                count += (sheet->GetPixel32(ax * q + x, ay * q + y).a > 128) !=
                         (sheet->GetPixel32(bx * q + x, by * q + y).a > 128);
        return count;
    };
    // Each quarter needs more than one percent of its pixels drawn: with q = 128, more than 16384
    // / 100 = 163. The pairs below must differ in more than half a percent, 81 pixels at that
    // size.
    for (int qx = 0; qx < 2; ++qx)
        for (int qy = 0; qy < 2; ++qy)
            EXPECT_GT(drawn(qx, qy), q * q / 100) << qx << "," << qy;
    EXPECT_EQ(sheet->GetPixel32(2, 2).a, 0);        // the corners are clear: the head shows
    EXPECT_GT(differing(0, 0, 0, 1), q * q / 200);  // Happy and Idle
    EXPECT_GT(differing(0, 1, 1, 1), q * q / 200);  // Idle and Sad
    EXPECT_GT(differing(0, 1, 1, 0), q * q / 200);  // Idle and Wink
}

TEST_F(CustomersMoodTest, TheMoodBubbleShowsThePictureOfTheExpressionAndHides) {
    engine::GameObject* bubbleObject = engine::GameObject::Create("emojiBox");
    auto* bubble = bubbleObject->AddComponent<Emoji>();
    bubble->emojiImg =
        engine::GameObject::Create("emoji", bubbleObject->transform())->AddComponent<engine::Image>();
    // Each sprite is named after its expression, so the checks can read from the name which
    // picture was chosen.
    for (const char* name : {"Sad", "Idle", "Happy", "Wink", "Shock", "Angery"})
        bubble->emojis.push_back(std::make_shared<engine::Sprite>(engine::Sprite{name, nullptr, {}, {}, {}}));
    // Starts hidden, to show that SetExpression itself turns the bubble on.
    bubbleObject->SetActive(false);

    bubble->SetExpression(Expression::Angery);
    EXPECT_TRUE(bubbleObject->activeSelf());
    EXPECT_EQ(bubble->emojiImg->sprite->name, "Angery");
    bubble->SetExpression(Expression::Sad);
    EXPECT_EQ(bubble->emojiImg->sprite->name, "Sad");
    bubble->Hide();
    EXPECT_FALSE(bubbleObject->activeSelf());

    engine::LogCapture log;
    // Only six pictures were added, so 9 has none. The call must log this and leave the picture
    // alone rather than read past the list.
    bubble->SetExpression(static_cast<Expression>(9));
    EXPECT_TRUE(log.Contains("no picture for expression 9", engine::LogLevel::Error));
    EXPECT_EQ(bubble->emojiImg->sprite->name, "Sad");  // unchanged
}

// With a count of 0 there is no index to pick, as the -1 in the VariantIndex cases shows.
// CreatGuest then returns null, so its callers have to check the result.
TEST_F(CustomersMoodTest, WithoutVariantsNoCustomerIsMadeAndTheErrorIsLogged) {
    engine::LogCapture log;
    EXPECT_EQ(spawner->CreatGuest(0, TargetIcon()), nullptr);
    EXPECT_TRUE(log.Contains("no customer variant", engine::LogLevel::Error));
}

}  // namespace
