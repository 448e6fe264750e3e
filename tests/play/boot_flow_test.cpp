/*
 * Checks that a fresh boot stays in Prepare for 3.5 s and reaches StartOpenMould within one more
 * second.
 */
#include "play_fixture.hpp"

namespace playtest {

TEST_F(PlayTest, FreshInstallReachesTapToPlayAfterTheCustomerArrives) {
    Boot();
    EXPECT_EQ(phase(), game::GamePhase::Prepare);
    host.RunSeconds(3.5f);
    EXPECT_EQ(phase(), game::GamePhase::Prepare);
    ASSERT_TRUE(WaitForPhase(game::GamePhase::StartOpenMould, 1.0f));
    EXPECT_EQ(SavedInt(game::G::GAME_LEVEL, 1), 1);
}

}  // namespace playtest
