#pragma once
// One line the built-in player prints per level:
//     {"level":n,"levelId":id,"stars":s,"reward":r,"coins":c,"outcome":"served"|"early"|"late"}

#include <optional>
#include <string>
#include <vector>

namespace reliability {

struct LevelLine {
    int level = 0;
    int levelId = 0;
    int stars = 0;
    int reward = 0;
    int coins = 0;
    std::string outcome;

    bool served() const { return outcome == "served"; }
    /// The saved level once this line is printed: the player has pressed the end panel's button
    /// and the next level is up, so a served lolly has already moved the level on.
    int LevelAfter() const { return served() ? level + 1 : level; }
};

/// Parses one printed line; nullopt with the reason in `why` when it is not a result line.
std::optional<LevelLine> ParseLevelLine(const std::string& text, std::string& why);

/// Checks that consecutive lines of one run follow on: each level starts where the one before
/// left the saved level, and the coins grow by exactly each level's reward. Empty when they do,
/// else the first mismatch.
std::string CheckFollowOn(const std::vector<LevelLine>& lines);

}  // namespace reliability
