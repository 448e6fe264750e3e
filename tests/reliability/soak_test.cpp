// A short soak: the random player, whose presses land anywhere at any moment and whose levels
// often fail, plays many levels in one process. Every level must end (the program exits 0 with one
// line per level) and the lines must add up: each level starts where the one before left the
// saved level, and the coins grow by exactly each reward.
//
// Environment:
//   FROSTMILL_SOAK_LEVELS  levels to play (default 200 — about five minutes of one core in Release;
//                          30 in sanitizer builds, which run about four times slower)
// scripts/soak runs the long version (2000 levels under the sanitizers, watching memory).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reliability/child_process.hpp"
#include "reliability/level_line.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int DEFAULT_LEVELS = 30;
#else
constexpr int DEFAULT_LEVELS = 200;
#endif

int SoakLevels() {
    const char* text = std::getenv("FROSTMILL_SOAK_LEVELS");
    if (!text || !*text) return DEFAULT_LEVELS;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > 1000000) {
        ADD_FAILURE() << "FROSTMILL_SOAK_LEVELS must be a whole number from 1 to 1000000, got '" << text
                      << "'";
        return DEFAULT_LEVELS;
    }
    return static_cast<int>(value);
}

TEST(SoakTest, RandomPlayerEndsEveryLevel) {
    const int levels = SoakLevels();
    testsupport::TempDir temp("soak");
    ASSERT_FALSE(temp.path().empty());
    const fs::path& dir = temp.path();

    std::vector<std::string> args = {"--headless", "--autoplay", std::to_string(levels),
                                     "--skill",    "random",     "--seed",
                                     "7",          "--save-dir", (dir / "save").string()};
    std::vector<reliability::LevelLine> lines;
    reliability::ExitStatus status;
    std::string stderrText;
    {
        reliability::ChildProcess child(FROSTMILL_PROGRAM, args, dir / "stderr.txt");
        ASSERT_TRUE(child.started()) << child.error();
        // A level takes a second or two; a run that has not ended long after that is stuck.
        status = child.Wait(std::chrono::milliseconds(levels * 60000LL));
        stderrText = child.ReadStderr();
        for (const std::string& text : child.lines()) {
            std::string why;
            auto line = reliability::ParseLevelLine(text, why);
            EXPECT_TRUE(line) << "not a level line (" << why << "): " << text;
            if (line) lines.push_back(*line);
        }
    }

    EXPECT_TRUE(status.Succeeded()) << status.Describe() << "\n" << stderrText;
    ASSERT_EQ(lines.size(), static_cast<size_t>(levels)) << stderrText;
    EXPECT_EQ(lines.front().level, 1);
    EXPECT_EQ(lines.front().coins, lines.front().reward);
    EXPECT_EQ(reliability::CheckFollowOn(lines), "");
    int served = 0;
    for (const auto& line : lines)
        served += line.served() ? 1 : 0;
    std::cout << "[ soak     ] " << levels << " levels, " << served << " served, saved level "
              << lines.back().LevelAfter() << ", coins " << lines.back().coins << std::endl;
}

}  // namespace
