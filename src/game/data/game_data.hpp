#pragma once
// The configuration records read from "data/game_data": levels, moulds (models), flavours
// (popsicles), toppings (materials), dip sauces, stick shapes, unlock entries and a few global
// tuning values, with the lookup tables the root builds from them.
//
// Field names are the JSON keys. Each record type lists its fields once, in MapFields, which the
// JSON reader walks; keys missing from the file leave the field's default.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "game/data/id_table.hpp"
#include "game/data/region_record.hpp"
#include "game/data/sane_range.hpp"

namespace game {

/// A configured number turned into an int: truncated towards zero, saturated at the ends of int,
/// 0 for NaN. Every float-to-int conversion of a configured number goes through this.
int SaturatedInt(double value);

struct LevelData {
    int id = 0;
    int modelId = 0;
    int regionCount = 0;                // regions the level's mould pours
    std::string tasteOrder;             // the ordered flavour ids, one per region, separated by ","
    int sauceType = 0;                  // the dip, 0 for none
    int materialType = 0;               // the topping, 0 for none
    int stickId = 0;                    // the stick shape
    int keyType = 0;                    // read from the file, not used in play
    std::string targetIconName;         // the ordered lolly's picture
    float openMouldMaxTimer = 0;        // the opening window's length; 0 draws one at random
    std::vector<float> openMouldLimit;  // the window's good part: start and end fractions

    /// Length of an opening-time window (`openMouldMaxTimer` when not 0, and the random draw of
    /// `userControl.globalRandomOpenMouldMaxTime`). The mould shakes once per 0.075 s of it.
    static constexpr SaneRange OPEN_WINDOW_SECONDS{2.0f, 60.0f};
    /// `openMouldLimit[0]` and the random start fraction: where the good part begins.
    static constexpr SaneRange OPEN_START_FRACTION{0.0f, 1.0f};
    /// Opening becomes possible this long after the window starts (the stick slides in for 0.5 s,
    /// then 0.5 s pass); a good part that ends sooner, or within `MIN_GOOD_SECONDS` of it, cannot
    /// be hit.
    static constexpr float OPENING_POSSIBLE_AFTER_SECONDS = 1.0f;
    static constexpr float MIN_GOOD_SECONDS = 0.25f;

    /// Parsed `tasteOrder`; not read from the file.
    std::optional<std::vector<int>> tasteOrders;

    /// The flavour ids of `tasteOrder`, parsed once and cached; nothing when the text is empty
    /// (then nothing is cached and the next call looks again). A piece that is not a decimal
    /// integer is a configuration error: it is logged and nothing is returned or cached.
    std::optional<std::vector<int>> TasteOrders();
};

/// A mould (Model in the play code).
struct PopsicleModel {
    int id = 0;
    std::string modelName;
    std::string modelIcon;
    std::string param_;  // the region record (see `RegionRecord`)
    std::vector<float> emitterSpeeds;
    std::vector<float> emitterSizes;
    int unlockNum = 0;

    /// Parsed `param_` (by `GameData::Init`); not read from the file. Nothing when the record
    /// cannot be read, with the reason in `regionError`.
    std::optional<RegionRecord> region;
    std::string regionError;

    /// Emitter speed and disk radius of a pour (`emitterSpeeds`, `emitterSizes` and the global
    /// fallbacks `userControl.globalEmitterSpeed`, `globalEmitterSize`).
    static constexpr SaneRange EMITTER_SPEED{0.0f, 10.0f};
    static constexpr SaneRange EMITTER_SIZE{0.0f, 0.5f};

    /// One-line text form for logs.
    std::string ToString() const;
};

/// A flavour (Water, Taste in the play code).
struct Popsicle {
    int id = 0;
    std::string popsicleTasteName;  // the flavour's name, as its pictures are named
    std::string popsicleColor;
    std::string popsicleIcon;
    int unlockNum = 0;

    /// Parsed `popsicleColor`; not read from the file; (0, 0, 0, 0) until first asked for.
    engine::Color _color = engine::Color::clear();

    /// The flavour's colour with alpha 1, parsed from `popsicleColor` on first use.
    engine::Color GetColor();
};

/// A topping (Seasoning in the play code).
struct Material_ {
    int id = 0;
    std::string materialName;
    std::string modelName;  // the topping piece's model
    std::string materialIcon;
    int price = 0;
};

/// A chocolate dip (CuiPi in the play code).
struct Sauce {
    int id = 0;
    std::string sauceName;
    std::string sauceColor;
    std::string sauceIcon;
    int price = 0;
};

struct StickShape {
    int id = 0;
    std::string stickName;
    std::string modelName;
    std::string iconName;
    int unlockNum = 0;
};

struct UnlockOrder {
    int id = 0;
    // An unlock entry: read and indexed, not used in play.
    int type = 0;
    int typeId = 0;
    int unlockOrderData = 0;
};

struct UserControl {
    std::vector<float> globalRandomOpenMouldMaxTime;
    std::vector<float> globalRandomOpenMouldOriginValue;
    std::vector<float> globalRandomOpenMouldEndValue;
    float globalEmitterSpeed = 0;
    float globalEmitterSize = 0;
    float sauceFallSpeed = 0;

    /// Units per second the lolly sinks into the dip while held: below 0, or it never reaches
    /// the chocolate.
    static constexpr SaneRange SAUCE_FALL_SPEED{-10.0f, -0.1f};
};

struct GameData {
    std::vector<std::shared_ptr<LevelData>> levelDatas;
    std::vector<std::shared_ptr<UnlockOrder>> unlockOrders;
    std::vector<std::shared_ptr<StickShape>> stickShapes;
    std::vector<std::shared_ptr<Sauce>> sauces;
    std::vector<std::shared_ptr<Material_>> material_s;
    std::vector<std::shared_ptr<Popsicle>> popsicles;
    std::vector<std::shared_ptr<PopsicleModel>> popsicleModels;
    UserControl userControl;

    // Lookup tables, built by Init(); not in the file.
    IdTable<int, LevelData> levelDatasDict;
    IdTable<int, UnlockOrder> unlockOrdersDict;
    IdTable<int, StickShape> stickShapesDict;
    IdTable<int, Sauce> saucesDict;
    IdTable<int, Material_> material_sDict;
    IdTable<int, Popsicle> popsiclesDict;
    IdTable<int, PopsicleModel> popsicleModelsDict;
    IdTable<std::string, Popsicle> popsiclesDictByName;

    /// Fills the lookup tables from the lists (in file order; a later record with the same key
    /// replaces the earlier one in its place) and parses each mould's region record.
    void Init();
};

// The JSON keys of each record, in file-format order. `m(key, field)` is called once per field.
template <typename M>
void MapFields(M& m, LevelData& d) {
    m("id", d.id);
    m("modelId", d.modelId);
    m("regionCount", d.regionCount);
    m("tasteOrder", d.tasteOrder);
    m("sauceType", d.sauceType);
    m("materialType", d.materialType);
    m("stickId", d.stickId);
    m("keyType", d.keyType);
    m("targetIconName", d.targetIconName);
    m("openMouldMaxTimer", d.openMouldMaxTimer);
    m("openMouldLimit", d.openMouldLimit);
}
template <typename M>
void MapFields(M& m, PopsicleModel& d) {
    m("id", d.id);
    m("modelName", d.modelName);
    m("modelIcon", d.modelIcon);
    m("param_", d.param_);
    m("emitterSpeeds", d.emitterSpeeds);
    m("emitterSizes", d.emitterSizes);
    m("unlockNum", d.unlockNum);
}
template <typename M>
void MapFields(M& m, Popsicle& d) {
    m("id", d.id);
    m("popsicleTasteName", d.popsicleTasteName);
    m("popsicleColor", d.popsicleColor);
    m("popsicleIcon", d.popsicleIcon);
    m("unlockNum", d.unlockNum);
}
template <typename M>
void MapFields(M& m, Material_& d) {
    m("id", d.id);
    m("materialName", d.materialName);
    m("modelName", d.modelName);
    m("materialIcon", d.materialIcon);
    m("price", d.price);
}
template <typename M>
void MapFields(M& m, Sauce& d) {
    m("id", d.id);
    m("sauceName", d.sauceName);
    m("sauceColor", d.sauceColor);
    m("sauceIcon", d.sauceIcon);
    m("price", d.price);
}
template <typename M>
void MapFields(M& m, StickShape& d) {
    m("id", d.id);
    m("stickName", d.stickName);
    m("modelName", d.modelName);
    m("iconName", d.iconName);
    m("unlockNum", d.unlockNum);
}
template <typename M>
void MapFields(M& m, UnlockOrder& d) {
    m("id", d.id);
    m("type", d.type);
    m("typeId", d.typeId);
    m("unlockOrderData", d.unlockOrderData);
}
template <typename M>
void MapFields(M& m, UserControl& d) {
    m("globalRandomOpenMouldMaxTime", d.globalRandomOpenMouldMaxTime);
    m("globalRandomOpenMouldOriginValue", d.globalRandomOpenMouldOriginValue);
    m("globalRandomOpenMouldEndValue", d.globalRandomOpenMouldEndValue);
    m("globalEmitterSpeed", d.globalEmitterSpeed);
    m("globalEmitterSize", d.globalEmitterSize);
    m("sauceFallSpeed", d.sauceFallSpeed);
}
template <typename M>
void MapFields(M& m, GameData& d) {
    m("levelDatas", d.levelDatas);
    m("unlockOrders", d.unlockOrders);
    m("stickShapes", d.stickShapes);
    m("sauces", d.sauces);
    m("material_s", d.material_s);
    m("popsicles", d.popsicles);
    m("popsicleModels", d.popsicleModels);
    m("userControl", d.userControl);
}

/// Splits at every `separator` (an empty text gives one empty piece).
std::vector<std::string> SplitText(const std::string& text, char separator);
/// A decimal integer, surrounding spaces allowed; nothing when the text is not one.
std::optional<int> ParseDecimalInt(const std::string& text);
/// A decimal number in JSON-like notation, surrounding spaces allowed; nothing when not one.
std::optional<float> ParseDecimalFloat(const std::string& text);
/// Comma-separated decimal integers; nothing when a piece is not one.
std::optional<std::vector<int>> ParseIntList(const std::string& text);
/// Comma-separated decimal numbers; nothing when a piece is not one.
std::optional<std::vector<float>> ParseFloatList(const std::string& text);

}  // namespace game
