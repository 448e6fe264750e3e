/*
 * Turns a mould's text record into typed values in one pass: split at semicolons, then convert the
 * fields in order, with the first failure ending the parse. Callers get a complete record or
 * nothing, so a half-filled one never escapes. For example "0;-0.5,0.5;1,2;4;a,b" gives type 0,
 * two regions, fill times 1 and 2, a cap of 4 and two highlight names.
 */
#include "game/data/region_record.hpp"

#include "game/data/game_data.hpp"

namespace game {

std::optional<RegionRecord> RegionRecord::Parse(const std::string& param_, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<RegionRecord> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::vector<std::string> fields = SplitText(param_, ';');
    // The count is checked first because the code below indexes fields 0 to 4 directly.
    if (fields.size() < 5)
        return fail("has " + std::to_string(fields.size()) + " fields separated by \";\", needs 5");
    RegionRecord record;
    std::optional<int> type = ParseDecimalInt(fields[0]);
    if (!type) return fail("field 0 \"" + fields[0] + "\" is not an integer");
    record.type = *type;
    std::optional<std::vector<float>> posX = ParseFloatList(fields[1]);
    if (!posX) return fail("field 1 \"" + fields[1] + "\" is not a list of numbers");
    record.emitterPosX = std::move(*posX);
    std::optional<std::vector<float>> times = ParseFloatList(fields[2]);
    if (!times) return fail("field 2 \"" + fields[2] + "\" is not a list of numbers");
    record.emitterTimes = std::move(*times);
    std::optional<float> maxTime = ParseDecimalFloat(fields[3]);
    if (!maxTime) return fail("field 3 \"" + fields[3] + "\" is not a number");
    record.maxPourTime = *maxTime;
    record.highlightNames = SplitText(fields[4], ',');
    return record;
}

}  // namespace game
