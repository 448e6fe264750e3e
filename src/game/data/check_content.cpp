#include "game/data/check_content.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "game/data/data_center.hpp"
#include "game/data/data_manager.hpp"
#include "game/data/region_record.hpp"

namespace game {

namespace {

using engine::Str;

class Checker {
  public:
    Checker(const GameData& gd, int historyLength) : gd_(gd), historyLength_(historyLength) {}

    std::vector<std::string> Run() {
        CheckDuplicateIds();
        CheckLevelIds();
        for (const auto& model : gd_.popsicleModels)
            CheckModel(*model);
        CheckFlavours();
        for (const auto& level : gd_.levelDatas)
            CheckLevel(*level);
        CheckUserControl();
        CheckOffers();
        CheckResourceNames();
        return std::move(problems_);
    }

  private:
    void Report(std::string line) { problems_.push_back(std::move(line)); }

    /// Names that the game appends to a resource folder ("ModelPrefab/" + modelName) must stay one
    /// plain name, or the path would lead out of its folder (the loader refuses such paths).
    void CheckResourceName(const std::string& who, const char* field, const std::string& name) {
        if (name.empty()) return;  // emptiness is reported where it matters
        std::string why;
        bool plain =
            name != "." && name.find('/') == std::string::npos && engine::Resources::IsSafePath(name, &why);
        if (!plain)
            Report(Str(who, field, ": \"", name,
                       "\" is not a plain resource name (no \"/\", \"\\\", \"..\" or absolute paths)"));
    }
    void CheckResourceNames() {
        for (const auto& m : gd_.popsicleModels)
            CheckResourceName(Str("model ", m->id, ": "), "modelName", m->modelName);
        for (const auto& f : gd_.popsicles)
            CheckResourceName(Str("flavour ", f->id, ": "), "popsicleTasteName", f->popsicleTasteName);
        for (const auto& l : gd_.levelDatas)
            CheckResourceName(Str("level ", l->id, ": "), "targetIconName", l->targetIconName);
        for (const auto& t : gd_.material_s) {
            const std::string who = Str("topping ", t->id, ": ");
            CheckResourceName(who, "materialName", t->materialName);
            CheckResourceName(who, "modelName", t->modelName);
            CheckResourceName(who, "materialIcon", t->materialIcon);
        }
        for (const auto& c : gd_.sauces) {
            const std::string who = Str("sauce ", c->id, ": ");
            CheckResourceName(who, "sauceName", c->sauceName);
            CheckResourceName(who, "sauceIcon", c->sauceIcon);
        }
        for (const auto& k : gd_.stickShapes) {
            const std::string who = Str("stick shape ", k->id, ": ");
            CheckResourceName(who, "stickName", k->stickName);
            CheckResourceName(who, "iconName", k->iconName);
            CheckResourceName(who, "modelName", k->modelName);
        }
    }

    template <typename Record>
    void DuplicatesIn(const std::vector<std::shared_ptr<Record>>& list, const char* list_name,
                      const char* kind) {
        std::set<int> seen;
        for (const auto& record : list)
            if (!seen.insert(record->id).second)
                Report(Str(kind, " ", record->id, ": id: appears more than once in ", list_name,
                           " (the later record replaces the earlier)"));
    }
    void CheckDuplicateIds() {
        DuplicatesIn(gd_.levelDatas, "levelDatas", "level");
        DuplicatesIn(gd_.popsicleModels, "popsicleModels", "model");
        DuplicatesIn(gd_.popsicles, "popsicles", "flavour");
        DuplicatesIn(gd_.material_s, "material_s", "topping");
        DuplicatesIn(gd_.sauces, "sauces", "sauce");
        DuplicatesIn(gd_.stickShapes, "stickShapes", "stick shape");
        DuplicatesIn(gd_.unlockOrders, "unlockOrders", "unlock order");
    }

    void CheckLevelIds() {
        int n = static_cast<int>(gd_.levelDatasDict.size());
        if (n == 0) {
            Report("levelDatas: no level is configured (level 1 is played first)");
            return;
        }
        for (int id = 1; id <= n; ++id)
            if (!gd_.levelDatasDict.Contains(id))
                Report(Str("levelDatas: id: level ", id, " is missing (level ids must run 1 to ", n,
                           " without gaps)"));
        for (const auto& [id, level] : gd_.levelDatasDict)
            if (id < 1 || id > n)
                Report(Str("level ", id, ": id: outside 1 to ", n, " (level ids run without gaps)"));
        if (n <= historyLength_ + 2)
            Report(Str("levelDatas: ", n, " levels are too few for a level history of ", historyLength_,
                       ": past the last level the draw needs more than ", historyLength_ + 2));
    }

    void CheckModel(const PopsicleModel& model) {
        std::string why;
        std::optional<RegionRecord> record = RegionRecord::Parse(model.param_, &why);
        if (!record) {
            Report(Str("model ", model.id, ": param_: ", why));
            return;
        }
        regions_[model.id] = record->regionCount();
        int regions = record->regionCount();
        if (record->type < 0 || record->type > 2)
            Report(Str("model ", model.id, ": param_: field 0 is ", record->type, ", must be 0, 1 or 2"));
        if (regions > MAX_POURS)
            Report(Str("model ", model.id, ": param_: field 1 has ", regions, " regions, at most ", MAX_POURS,
                       " can be poured"));
        if (static_cast<int>(record->emitterTimes.size()) != regions)
            Report(Str("model ", model.id, ": param_: field 2 has ", record->emitterTimes.size(),
                       " pour times for ", regions, " regions"));
        if (static_cast<int>(record->highlightNames.size()) != regions)
            Report(Str("model ", model.id, ": param_: field 4 has ", record->highlightNames.size(),
                       " highlight names for ", regions, " regions"));
        for (float minimum : record->emitterTimes)
            if (record->maxPourTime < minimum) {
                Report(Str("model ", model.id, ": param_: field 3 (", record->maxPourTime,
                           ") is below the pour time ", minimum, " of field 2"));
                break;
            }
        if (!model.emitterSpeeds.empty()) {
            if (static_cast<int>(model.emitterSpeeds.size()) != regions)
                Report(Str("model ", model.id, ": emitterSpeeds: has ", model.emitterSpeeds.size(),
                           " entries for ", regions, " regions (empty uses the global speed)"));
            if (static_cast<int>(model.emitterSizes.size()) != regions)
                Report(Str("model ", model.id, ": emitterSizes: has ", model.emitterSizes.size(),
                           " entries for ", regions, " regions"));
        }
        if (model.modelName.empty()) Report(Str("model ", model.id, ": modelName: is empty"));
    }

    void CheckFlavours() {
        std::map<std::string, int> firstWithName;
        for (const auto& flavour : gd_.popsicles) {
            std::vector<std::string> pieces = SplitText(flavour->popsicleColor, ',');
            bool numeric = pieces.size() >= 3;
            for (size_t i = 0; numeric && i < 3; ++i)
                numeric = ParseDecimalFloat(pieces[i]).has_value();
            if (!numeric)
                Report(Str("flavour ", flavour->id, ": popsicleColor: \"", flavour->popsicleColor,
                           "\" is not three numbers separated by \",\""));
            if (flavour->popsicleTasteName.empty())
                Report(Str("flavour ", flavour->id, ": popsicleTasteName: is empty"));
            auto [at, fresh] = firstWithName.emplace(flavour->popsicleTasteName, flavour->id);
            if (!fresh && at->second != flavour->id)
                Report(Str("flavour ", flavour->id, ": popsicleTasteName: \"", flavour->popsicleTasteName,
                           "\" is also the name of flavour ", at->second));
        }
    }

    void CheckLevel(const LevelData& level) {
        std::string who = Str("level ", level.id, ": ");
        auto mould = gd_.popsicleModelsDict.Find(level.modelId);
        if (!mould) Report(Str(who, "modelId: ", level.modelId, " names no mould"));
        std::optional<std::vector<int>> order = ParseIntList(level.tasteOrder);
        if (level.tasteOrder.empty()) {
            Report(who + "tasteOrder: is empty");
        } else if (!order) {
            Report(Str(who, "tasteOrder: \"", level.tasteOrder, "\" is not flavour ids separated by \",\""));
        } else {
            for (int flavourId : *order)
                if (!gd_.popsiclesDict.Contains(flavourId))
                    Report(Str(who, "tasteOrder: flavour ", flavourId, " does not exist"));
            if (static_cast<int>(order->size()) > FLAVOUR_BUTTON_COUNT)
                Report(Str(who, "tasteOrder: ", order->size(), " flavours, more than the ",
                           FLAVOUR_BUTTON_COUNT, " flavour buttons"));
            auto regions = mould ? regions_.find(mould->id) : regions_.end();
            if (regions != regions_.end() && static_cast<int>(order->size()) < regions->second)
                Report(Str(who, "tasteOrder: ", order->size(), " flavours for the ", regions->second,
                           " regions of model ", mould->id));
        }
        if (level.openMouldMaxTimer < 0)
            Report(Str(who, "openMouldMaxTimer: ", level.openMouldMaxTimer, " is negative"));
        if (level.openMouldMaxTimer != 0 && level.openMouldLimit.empty())
            Report(who + "openMouldLimit: needs at least one entry when openMouldMaxTimer is not 0");
        if (level.targetIconName.empty()) Report(who + "targetIconName: is empty");
        bool anyMould = std::any_of(gd_.popsicleModelsDict.begin(), gd_.popsicleModelsDict.end(),
                                    [&](const auto& entry) { return entry.second->unlockNum <= level.id; });
        if (!anyMould)
            Report(Str(who, "id: no mould has unlockNum at most ", level.id, ", so none can be offered"));
        bool anyFlavour = std::any_of(gd_.popsiclesDict.begin(), gd_.popsiclesDict.end(),
                                      [&](const auto& entry) { return entry.second->unlockNum <= level.id; });
        if (!anyFlavour)
            Report(Str(who, "id: no flavour has unlockNum at most ", level.id, ", so none can be offered"));
    }

    void CheckUserControl() {
        const UserControl& uc = gd_.userControl;
        auto range = [this](const std::vector<float>& list, const char* name) {
            if (list.size() != 2)
                Report(
                    Str("userControl: ", name, ": has ", list.size(), " entries, needs 2 (lowest, highest)"));
            else if (list[0] > list[1])
                Report(Str("userControl: ", name, ": lowest ", list[0], " is above highest ", list[1]));
        };
        range(uc.globalRandomOpenMouldMaxTime, "globalRandomOpenMouldMaxTime");
        range(uc.globalRandomOpenMouldOriginValue, "globalRandomOpenMouldOriginValue");
        range(uc.globalRandomOpenMouldEndValue, "globalRandomOpenMouldEndValue");
    }

    void CheckOffers() {
        // Nothing writes "GamePrice", so it stays 0 and only toppings priced 0 or less are offered.
        bool anyTopping = std::any_of(gd_.material_sDict.begin(), gd_.material_sDict.end(),
                                      [](const auto& entry) { return entry.second->price <= 0; });
        if (!anyTopping) Report("material_s: price: no topping has price 0 or less, so none can be offered");
        // A mould offered on a level but used by no level leaves a player who picks it without
        // flavour instructions.
        int lastLevel = static_cast<int>(gd_.levelDatasDict.size());
        for (const auto& [id, model] : gd_.popsicleModelsDict) {
            if (model->unlockNum > lastLevel) continue;
            bool used = std::any_of(gd_.levelDatasDict.begin(), gd_.levelDatasDict.end(),
                                    [&, id = id](const auto& entry) { return entry.second->modelId == id; });
            if (!used)
                Report(Str("model ", id, ": unlockNum: offered from level ", std::max(model->unlockNum, 1),
                           " but no level has modelId ", id));
        }
    }

    const GameData& gd_;
    int historyLength_;
    std::map<int, int> regions_;  // model id -> region count of its region record
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckGameData(const GameData& gd, int historyLength) {
    return Checker(gd, historyLength).Run();
}

int RunCheckContent(const std::string& fileOrEmpty, std::ostream& out, std::ostream& err) {
    std::string source = fileOrEmpty;
    std::string error;
    std::optional<nlohmann::json> document;
    if (fileOrEmpty.empty()) {
        std::filesystem::path resolved;
        std::optional<std::string> text =
            engine::Resources::ReadText(DataCenter::GAME_DATA_FILE, &error, &resolved);
        if (text) {
            source = resolved.string();
            document = DataManager::ParseJson(*text, source, &error);
        }
    } else {
        std::ifstream in(fileOrEmpty, std::ios::binary);
        std::error_code ec;
        if (!in || std::filesystem::is_directory(fileOrEmpty, ec)) {
            error = fileOrEmpty + ": cannot be read";
        } else {
            std::ostringstream text;
            text << in.rdbuf();
            document = DataManager::ParseJson(text.str(), source, &error);
        }
    }
    if (!document) {
        err << "check-content: " << error << "\n";
        return 2;
    }
    std::shared_ptr<GameData> gd = DataManager::MapDocument<GameData>(*document, source, &error);
    if (!gd) {
        err << "check-content: " << error << "\n";
        return 2;
    }
    gd->Init();
    std::vector<std::string> problems = CheckGameData(*gd);
    for (const std::string& line : problems)
        out << source << ": " << line << "\n";
    if (!problems.empty()) {
        out << source << ": " << problems.size() << (problems.size() == 1 ? " problem" : " problems") << "\n";
        return 1;
    }
    out << source << ": OK (" << gd->levelDatasDict.size() << " levels, " << gd->popsicleModelsDict.size()
        << " moulds, " << gd->popsiclesDict.size() << " flavours, " << gd->material_sDict.size()
        << " toppings)\n";
    return 0;
}

}  // namespace game
