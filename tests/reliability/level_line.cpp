/*
 * Turns one printed JSON line into a checked LevelLine, then tests whether a whole run of them
 * adds up. ParseLevelLine judges each line alone, from its shape through its field ranges to how
 * its fields agree; CheckFollowOn compares neighbours and reports the first break as text.
 */
#include "reliability/level_line.hpp"

#include <nlohmann/json.hpp>

namespace reliability {

namespace {
// On failure `out` keeps its old value and `why` names the field; on success `why` is left alone.
bool ReadInt(const nlohmann::json& j, const char* key, int low, int& out, std::string& why) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) {
        why = std::string("\"") + key + "\" is missing or not a whole number";
        return false;
    }
    // Read wider than int so the range check sees the real number: 2147483648 is refused here
    // instead of wrapping negative in the cast.
    long long value = it->get<long long>();
    if (value < low || value > INT32_MAX) {
        why = std::string("\"") + key + "\" is out of range: " + std::to_string(value);
        return false;
    }
    out = static_cast<int>(value);
    return true;
}
}  // namespace

std::optional<LevelLine> ParseLevelLine(const std::string& text, std::string& why) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    // With the six lookups below, an exact count means an extra field cannot slip through.
    if (j.size() != 6) {
        why = "expected 6 fields, got " + std::to_string(j.size());
        return std::nullopt;
    }
    LevelLine line;
    if (!ReadInt(j, "level", 1, line.level, why) || !ReadInt(j, "levelId", 0, line.levelId, why) ||
        !ReadInt(j, "stars", 0, line.stars, why) || !ReadInt(j, "reward", 0, line.reward, why) ||
        !ReadInt(j, "coins", 0, line.coins, why))
        return std::nullopt;
    if (line.stars > 3) {
        why = "more than 3 stars";
        return std::nullopt;
    }
    auto outcome = j.find("outcome");
    if (outcome == j.end() || !outcome->is_string()) {
        why = "\"outcome\" is missing or not a string";
        return std::nullopt;
    }
    line.outcome = outcome->get<std::string>();
    if (line.outcome != "served" && line.outcome != "early" && line.outcome != "late") {
        why = "unknown outcome \"" + line.outcome + "\"";
        return std::nullopt;
    }
    // Only this way round is checked: a served level with 0 stars still passes.
    if (!line.served() && (line.stars != 0 || line.reward != 0)) {
        why = "a failed level with stars or a reward";
        return std::nullopt;
    }
    return line;
}

// Lists of zero or one line pass, and the first line's own level and coins are left to the caller.
std::string CheckFollowOn(const std::vector<LevelLine>& lines) {
    for (size_t i = 1; i < lines.size(); ++i) {
        const LevelLine& before = lines[i - 1];
        const LevelLine& now = lines[i];
        // After level 4, "served" requires 5 next, while "early" or "late" requires 4 again.
        if (now.level != before.LevelAfter())
            return "line " + std::to_string(i + 1) + " plays level " + std::to_string(now.level) +
                   " after level " + std::to_string(before.level) + " ended " + before.outcome;
        if (now.coins != before.coins + now.reward)
            return "line " + std::to_string(i + 1) + " has " + std::to_string(now.coins) + " coins after " +
                   std::to_string(before.coins) + " and a reward of " + std::to_string(now.reward);
    }
    return "";
}

}  // namespace reliability
