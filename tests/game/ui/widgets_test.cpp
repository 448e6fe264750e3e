/*
 * Checks the moving parts of the tap panel: celebration badges, flying coins, spinning coins, the
 * swelling button and the choice buttons. Grades, paths and spin values come from static functions
 * and are tested without a scene. The other tests load the game scene through the shared fixture,
 * set a widget going and step the headless host by simulated time. Run times add up within a test,
 * so a changed or inserted step shifts the later checks.
 */
#include <cmath>

#include "engine/core/animator.hpp"
#include "engine/core/game_object.hpp"
#include "game/ui/button_animation_controller.hpp"
#include "game/ui/button_controller.hpp"
#include "game/ui/celebration_controller.hpp"
#include "game/ui/coin_controller.hpp"
#include "game/ui/fly_coin.hpp"
#include "game/ui/panel_animations.hpp"
#include "ui_fixture.hpp"

using engine::Vector3;
using game::CelebrationController;
using game::CelebrationType;

namespace uitest {

// The shown percentage mirrors the value, so a lower value is the better result: 85 shows as 100,
// 87 as 98 and 100 as 85. The grade limits are inclusive, with 86 the last Perfect and 94 the last
// Great.
TEST(CelebrationGradeTest, GradesAndPercentagesFrom85To100) {
    for (int value = 85; value <= 100; ++value) {
        CelebrationType want = value <= 86   ? CelebrationType::Perfect
                               : value <= 94 ? CelebrationType::Great
                                             : CelebrationType::Good;
        EXPECT_EQ(CelebrationController::GradeFor(value), want) << value;
        EXPECT_EQ(CelebrationController::ShownPercent(value), 185 - value);
    }
    EXPECT_EQ(CelebrationController::DigitFolder(CelebrationType::Great), "SpritePrefab/great-number/");
    EXPECT_EQ(CelebrationController::DigitFolder(CelebrationType::Good), "SpritePrefab/good-number/");
}

class CelebrationTest : public PanelTest {
  protected:
    // Fills the badge in the same frame it is created, before the host runs again, so callers can
    // inspect it at once.
    CelebrationController* Badge(int value) {
        engine::GameObject* badge =
            engine::Resources::Instantiate("SpritePrefab/CelebrationText", panel()->transform());
        auto* controller = badge->GetComponent<CelebrationController>();
        controller->CreatPictureByValue(value);
        return controller;
    }
    // Lists sprite names in child order, which is the reading order of the number. An image
    // without a sprite gives "?", keeping the count right; a child without an Image would crash
    // here.
    std::vector<std::string> Digits(CelebrationController* badge) {
        std::vector<std::string> names;
        for (engine::Transform* digit : badge->NumberParent->transform()->children()) {
            auto* image = digit->gameObject()->GetComponent<engine::Image>();
            names.push_back(image->sprite ? image->spriteName() : "?");
        }
        return names;
    }
};

TEST_F(CelebrationTest, BadgesShowTheirGradePictureDigitsAndEffect) {
    struct Row {
        int value;
        const char* picture;
        std::vector<std::string> digits;
        bool fx;
    };
    // The rows sit on both sides of the grade limits. Digits follow 185 - value: 94 gives 91, so
    // "9", "1" and the percent sign. Perfect badges carry no digits.
    const std::vector<Row> rows = {{85, "perfect", {}, true},
                                   {86, "perfect", {}, true},
                                   {87, "great", {"9", "8", "percent"}, false},
                                   {94, "great", {"9", "1", "percent"}, false},
                                   {95, "good", {"9", "0", "percent"}, false},
                                   {100, "good", {"8", "5", "percent"}, false}};
    for (const Row& row : rows) {
        CelebrationController* badge = Badge(row.value);
        const auto& want = std::string(row.picture) == "perfect" ? badge->perfectImage
                           : std::string(row.picture) == "great" ? badge->greatImage
                                                                 : badge->goodImage;
        EXPECT_EQ(badge->celebrateImg->sprite, want) << row.value;
        std::vector<std::string> digits = Digits(badge);
        ASSERT_EQ(digits.size(), row.digits.size()) << row.value;
        // Only digits that have a sprite are compared by name; for "?" the size check above is all
        // that applies.
        for (size_t i = 0; i < digits.size(); ++i)
            if (digits[i] != "?") {
                EXPECT_EQ(digits[i], row.digits[i]) << row.value;
            }
        // The effect belongs to the manager and is shared by all rows. The 87 row comes right
        // after 86 switched it on, so the false there also shows that a lesser grade switches it
        // off again.
        EXPECT_EQ(manager()->perfectFx->activeSelf(), row.fx) << row.value;
    }
}

TEST_F(CelebrationTest, BadgePopsUpRisesAndShrinksAway) {
    CelebrationController* badge = Badge(90);
    engine::Transform* t = badge->transform();
    float startY = t->localPosition().y;
    // Start height and rise are checked against ranges, so the test does not rest on one exact
    // value.
    EXPECT_GE(startY, 150);
    EXPECT_LT(startY, 250);
    host.RunSeconds(0.55f);
    EXPECT_NEAR(t->localScale().x, 1.0f, 1e-4f);
    float rise = t->localPosition().y - startY;
    EXPECT_GE(rise, 50 - 1e-3f);
    EXPECT_LT(rise, 100);
    // This makes 1.65 s in all, by which time the badge has shrunk to nothing while its object is
    // still active.
    host.RunSeconds(1.1f);
    EXPECT_NEAR(t->localScale().x, 0.0f, 1e-4f);
    EXPECT_TRUE(badge->gameObject()->activeSelf());  // stays until the scene reloads
}

TEST(FlyCoinPathTest, PathRunsFromStartToTarget) {
    // The third pair are both 5 from the origin and the last pair point in opposite directions,
    // which tells this path from a straight line.
    const Vector3 cases[][2] = {{{600, 300, 0}, {1000, 1800, 0}},
                                {{540, 700, 0}, {540, 1400, 0}},
                                {{-3, 4, 0}, {4, 3, 0}},
                                {{10, 0, 0}, {-20, 0, 0}}};
    for (const auto& c : cases) {
        Vector3 end = game::FlyCoin::PathPoint(c[0], c[1], 1);
        Vector3 begin = game::FlyCoin::PathPoint(c[0], c[1], 0);
        EXPECT_NEAR(Vector3::Distance(end, c[1]), 0, 1e-3f);
        EXPECT_NEAR(Vector3::Distance(begin, c[0]), 0, 1e-3f);
        Vector3 mid = game::FlyCoin::PathPoint(c[0], c[1], 0.5f);
        // The distance from the origin changes evenly along the path. From (-3, 4) to (4, 3) the
        // middle must stay 5 away, where a straight line would pass at about 3.5.
        EXPECT_NEAR(mid.Magnitude(), (c[0].Magnitude() + c[1].Magnitude()) / 2, 1e-2f);
    }
    // Same direction: the point slides straight along it.
    Vector3 along = game::FlyCoin::PathPoint({100, 100, 0}, {300, 300, 0}, 0.5f);
    EXPECT_NEAR(Vector3::Distance(along, {200, 200, 0}), 0, 0.1f);
}

TEST_F(PanelTest, FlyCoinLandsAtItsTargetAndIsRemoved) {
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    engine::GameObject* coin =
        engine::Resources::Instantiate("SpritePrefab/CoinRawImage", canvas->transform());
    auto* flight = coin->GetComponent<game::FlyCoin>();
    flight->startPos = {500, 500, 0};
    flight->targetPos = {900, 1800, 0};
    flight->duration = 0.8f;
    // The handle turns false once the coin is destroyed, whereas the raw pointer would be left
    // dangling.
    engine::Handle<engine::GameObject> handle = coin;
    Vector3 last = coin->transform()->position();
    float scale = coin->transform()->localScale().x;
    // Keeps the last position seen before removal. The 3 s limit leaves ample room for the 0.8 s
    // flight, so a coin that is not removed fails the check below.
    host.RunUntil(
        [&] {
            if (handle) last = handle->transform()->position();
            return !handle;
        },
        3.0f);
    EXPECT_FALSE(handle);
    // The last moving frame is within one frame's travel of the target.
    EXPECT_LT(Vector3::Distance(last, {900, 1800, 0}), 60.0f);
    EXPECT_GT(scale, 0);
}

TEST_F(PanelTest, FlyCoinWithoutFlightTimeIsRemovedWithoutMoving) {
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    engine::GameObject* coin =
        engine::Resources::Instantiate("SpritePrefab/CoinRawImage", canvas->transform());
    auto* flight = coin->GetComponent<game::FlyCoin>();
    flight->startPos = {100, 100, 0};
    flight->targetPos = {900, 1800, 0};
    flight->duration = 0;
    // This place is neither the start nor the target, so a jump to either would show.
    coin->transform()->SetPosition({300, 300, 0});
    engine::Handle<engine::GameObject> handle = coin;
    // The handle is tested first because flight points into the coin and must not be read after
    // its removal.
    host.RunUntil([&] { return !handle || flight->isFlying(); }, 1.0f);
    host.RunFrames(2);
    ASSERT_TRUE(handle);
    EXPECT_NEAR(Vector3::Distance(handle->transform()->position(), {300, 300, 0}), 0, 1e-3f);
    host.RunSeconds(0.3f);
    EXPECT_FALSE(handle);
}

TEST(CoinControllerTest, SpinAxesAndDirections) {
    struct Row {
        game::CoinAniType type;
        Vector3 axis;
        float rate;
    };
    // The diagonals share an axis and differ only in the sign of the rate. Type 9 is no listed
    // case and must give rate 0; its axis is not checked.
    for (Row row : {Row{game::CoinAniType::Horizontal, {0, 0, 1}, 360},
                    Row{game::CoinAniType::Vertical, {1, 0, 0}, 360},
                    Row{game::CoinAniType::DiagonalLeft, {1, 0, 1}, 360},
                    Row{game::CoinAniType::DiagonalRight, {1, 0, 1}, -360},
                    Row{static_cast<game::CoinAniType>(9), {}, 0}}) {
        Vector3 axis;
        // Starts at a value that no row expects, so a rate left unset fails.
        float rate = -1;
        game::CoinController::SpinFor(row.type, axis, rate);
        EXPECT_EQ(rate, row.rate);
        if (row.rate != 0) {
            EXPECT_EQ(axis, row.axis);
        }
    }
}

TEST_F(PanelTest, CoinControllerTurnsOncePerSecond) {
    engine::GameObject* coin = Widget("TapPanel/results/bottom/startCoinPos/coin");
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(coin->GetComponent<game::CoinController>(), nullptr);
    // The coin turns only while it is active in the hierarchy, so its parents are switched on
    // first.
    panel()->gameObject()->SetActive(true);
    panel()->results->SetActive(true);
    coin->transform()->parent()->gameObject()->SetActive(true);
    host.RunSeconds(0.25f);
    // A quarter turn about x: the coin's up axis now points along the world z axis.
    Vector3 up = coin->transform()->localRotation() * Vector3::up();
    // At 360 degrees a second, 0.25 s gives 90 degrees. The absolute value accepts either
    // direction, and the tolerance allows about 25 degrees of error.
    EXPECT_NEAR(std::fabs(up.z), 1.0f, 0.1f);
}

TEST_F(PanelTest, ButtonAnimationPopsItsPartsInThenRunsAWave) {
    engine::GameObject* button = Widget("TapPanel/results/continueBtn");
    auto* wave = button->GetComponent<game::ButtonAnimationController>();
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->subTransform.size(), 3u);
    panel()->gameObject()->SetActive(true);
    panel()->results->SetActive(true);
    // Switching off and on restarts the entrance now that the parents are active. The parts must
    // be at zero scale at once, before a frame runs.
    button->SetActive(false);
    button->SetActive(true);
    for (auto& part : wave->subTransform)
        EXPECT_EQ(part->localScale(), Vector3::zero());
    host.RunSeconds(0.05f);
    // The parts start one after another: at 0.05 s the first is growing and the third has not
    // begun.
    EXPECT_GT(wave->subTransform[0]->localScale().x, 0);
    EXPECT_EQ(wave->subTransform[2]->localScale().x, 0);
    // After the 0.4 s pop-in every part has been shown; the wave starts on part 0.
    host.RunSeconds(0.42f);
    EXPECT_EQ(wave->waveIndex(), 0);
    EXPECT_GT(wave->subTransform[0]->localScale().x, 1.0f);
    EXPECT_NEAR(wave->subTransform[2]->localScale().x, 1.0f, 1e-4f);
    // One wave over three parts takes 0.9 s, the next starts 3 s after the last part shrinks.
    host.RunSeconds(1.0f);
    EXPECT_EQ(wave->waveIndex(), 3);
    // The clock now reads 3.97 s. The wave ended at about 0.4 + 0.9 = 1.3 s, so the next is due
    // near 4.3 s: index 3, one past the last part, still holds here but not at 4.67 s.
    host.RunSeconds(2.5f);
    EXPECT_EQ(wave->waveIndex(), 3);
    host.RunSeconds(0.7f);
    EXPECT_LT(wave->waveIndex(), 3);

    // Disabled mid-wave: running tweens finish, nothing swells again.
    button->SetActive(false);
    EXPECT_TRUE(wave->stopped());
    // Parts caught in mid-swell must settle back to full size, not freeze where they were.
    host.RunSeconds(8);
    for (auto& part : wave->subTransform)
        EXPECT_NEAR(part->localScale().x, 1.0f, 1e-4f);
}

TEST_F(PanelTest, ChoiceButtonClickAnimationFadesThenRestsHidden) {
    engine::GameObject* group = panel()->ModelButtons.Get();
    panel()->gameObject()->SetActive(true);
    group->SetActive(true);
    host.RunFrames(1);
    engine::GameObject* button = group->transform()->GetChild(1)->gameObject();
    // Taken before the animator runs, as the position is later compared exactly.
    Vector3 rest = button->transform()->localPosition();
    auto* animator = button->GetComponent<engine::Animator>();
    animator->SetEnabled(true);
    host.RunSeconds(game::CHOICE_CLICK_DURATION / 2);
    EXPECT_GT(button->transform()->localPosition().y, rest.y);
    EXPECT_LT(button->GetComponent<engine::Image>()->color.a, 1.0f);
    // One and a half durations have now passed, so the animation is over. It must have hidden the
    // button, switched off its animator and put the position back for the next showing.
    host.RunSeconds(game::CHOICE_CLICK_DURATION);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_FALSE(animator->enabled());
    EXPECT_EQ(button->transform()->localPosition(), rest);
}

}  // namespace uitest

namespace uitest {

TEST_F(PanelTest, ChoiceButtonHiddenMidAnimationRestsAndStaysWhenShownAgain) {
    engine::GameObject* group = panel()->EmitterButtons.Get();
    panel()->gameObject()->SetActive(true);
    group->SetActive(true);
    host.RunFrames(1);
    engine::GameObject* button = group->transform()->GetChild(0)->gameObject();
    Vector3 rest = button->transform()->localPosition();
    button->GetComponent<engine::Animator>()->SetEnabled(true);
    host.RunSeconds(game::CHOICE_CLICK_DURATION / 3);
    // Hiding the parent must reset the button immediately; no frame runs before the checks.
    group->SetActive(false);
    EXPECT_FALSE(button->GetComponent<engine::Animator>()->enabled());
    EXPECT_EQ(button->transform()->localPosition(), rest);
    group->SetActive(true);
    // An animation that resumed and reached its end would hide the button, as in the test above.
    host.RunSeconds(1);
    EXPECT_TRUE(button->activeInHierarchy());
}

}  // namespace uitest
