/*
 * Turns the configuration's raw lists and texts into lookup tables and typed values. Init needs
 * the lists filled first; it indexes the records and parses each mould's region at once. Taste
 * orders and colours are parsed on first request instead and kept in their record, so a later
 * change to the source text goes unnoticed. The list parsers split at commas and pass each piece
 * to the decimal parsers, and one bad piece rejects the whole list.
 */
#include "game/data/game_data.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/float_text.hpp"
#include "engine/core/log.hpp"
#include "game/data/g.hpp"

namespace game {

namespace {

// The result points into `text` and must not outlive it. Only spaces and tabs are stripped, not
// line breaks.
std::string_view Trimmed(const std::string& text) {
    std::string_view view(text);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t'))
        view.remove_prefix(1);
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t'))
        view.remove_suffix(1);
    return view;
}

template <typename Record>
void Index(const std::vector<std::shared_ptr<Record>>& list, IdTable<int, Record>& table) {
    // Emptying the table first lets Init run again without keeping old entries; null records are
    // skipped below.
    table.Clear();
    for (const auto& record : list)
        if (record) table.Assign(record->id, record);
}

}  // namespace

int SaturatedInt(double value) {
    // NaN and out-of-range values are caught before the cast, where converting them would be
    // undefined: 2.9 gives 2, -2.9 gives -2, 1e12 the largest int.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            // The rest after the last separator is always added, so "1,,2" gives "1", "", "2" and
            // "1," ends with an empty piece.
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::optional<int> ParseDecimalInt(const std::string& text) {
    std::string_view view = Trimmed(text);
    // std::from_chars does not accept a leading plus sign.
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    // Requiring the parse to end at the end of the view rejects "12x"; `ec` catches numbers too
    // large for int.
    if (view.empty() || ec != std::errc() || end != view.data() + view.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseDecimalFloat(const std::string& text) {
    std::string_view view = Trimmed(text);
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    return engine::ParseFloat(view);
}

std::optional<std::vector<int>> ParseIntList(const std::string& text) {
    std::vector<int> values;
    // An empty text yields one empty piece, which is no number, so the result is nothing rather
    // than an empty list.
    for (const std::string& piece : SplitText(text, ',')) {
        std::optional<int> value = ParseDecimalInt(piece);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

std::optional<std::vector<float>> ParseFloatList(const std::string& text) {
    std::vector<float> values;
    for (const std::string& piece : SplitText(text, ',')) {
        std::optional<float> value = ParseDecimalFloat(piece);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

std::optional<std::vector<int>> LevelData::TasteOrders() {
    if (tasteOrders) return tasteOrders;
    if (tasteOrder.empty()) return std::nullopt;
    std::optional<std::vector<int>> parsed = ParseIntList(tasteOrder);
    if (!parsed) {
        engine::Log::Error(engine::Str("level ", id, ": tasteOrder \"", tasteOrder,
                                       "\" is not a list of flavour ids separated by \",\""));
        // Nothing is cached here, so each further call parses and logs again.
        return std::nullopt;
    }
    tasteOrders = std::move(parsed);
    return tasteOrders;
}

std::string PopsicleModel::ToString() const {
    // The float lists print as their kind, not their values; the text is a short log label.
    return engine::Str(" { id : ", id, " , modelName : ", modelName, "  modelIcon : ", modelIcon,
                       " param_ : ", param_, "  emitterSpeeds : List<float> emitterSizes : List<float>",
                       " unlockNum : ", unlockNum);
}

engine::Color Popsicle::GetColor() {
    // The clear colour marks "not parsed yet". ColorFromString sets alpha 1, so even black "0,0,0"
    // differs from it.
    if (_color == engine::Color::clear()) _color = G::ColorFromString(popsicleColor);
    return _color;
}

void GameData::Init() {
    Index(levelDatas, levelDatasDict);
    Index(unlockOrders, unlockOrdersDict);
    Index(stickShapes, stickShapesDict);
    Index(sauces, saucesDict);
    Index(material_s, material_sDict);
    Index(popsicles, popsiclesDict);
    popsiclesDictByName.Clear();
    for (const auto& popsicle : popsicles)
        if (popsicle) popsiclesDictByName.Assign(popsicle->popsicleTasteName, popsicle);
    Index(popsicleModels, popsicleModelsDict);
    // An unreadable `param_` does not stop Init: the model stays indexed, with the reason in
    // `regionError`.
    for (const auto& model : popsicleModels)
        if (model) model->region = RegionRecord::Parse(model->param_, &model->regionError);
}

}  // namespace game
