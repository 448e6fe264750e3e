// A level played with a finger (touch input, as on a phone) scores as one played with the mouse.

#include "game/autoplay/auto_player.hpp"
#include "play/play_fixture.hpp"

namespace playtest {
namespace {

class FingerPlay : public PlayTest {};

TEST_F(FingerPlay, APerfectLevelPlayedWithAFingerCountsEachPickOnce) {
    Boot();
    engine::HeadlessHost finger(true);
    game::AutoPlayer player(finger, game::AutoSkill::Perfect, 99);
    std::optional<game::AutoLevelResult> r = player.PlayLevel(120);
    ASSERT_TRUE(r) << player.error();
    EXPECT_EQ(r->outcome, "served");
    EXPECT_EQ(r->stars, 3);
    EXPECT_EQ(r->reward, 900);
}

}  // namespace
}  // namespace playtest
