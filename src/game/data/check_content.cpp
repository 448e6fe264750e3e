/*
 * Examines the loaded game data and lists its faults as text, each marked as either stopping a
 * level or only spoiling something. The command at the end reads, parses, maps and initialises the
 * data, hands it to a single Checker run, prints the faults and turns the outcome into an exit
 * code. The checks share one fault list, and the model checks also record region counts that the
 * level checks read, so models have to be checked before levels. Whether a fault stops play often
 * depends on use: a mould nobody can pick, or a setting no level draws on, gives only a warning.
 */
#include "game/data/check_content.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "game/data/data_center.hpp"
#include "game/data/data_manager.hpp"
#include "game/data/region_record.hpp"

namespace game {

namespace {

using engine::Str;

// Holds a reference to the game data, so the data must outlive the checker. Run moves the fault
// list out, so one instance serves one run.
class Checker {
  public:
    Checker(const GameData& gd, int historyLength) : gd_(gd), historyLength_(historyLength) {}

    // CheckModel fills regions_ and CheckLevel reads it, so the model loop must stay ahead of the
    // level loop. Levels are taken from the list and not from the dictionary, so each record that
    // shares an id with another is checked as well.
    std::vector<ContentFault> Run() {
        CheckDuplicateIds();
        CheckLevelIds();
        for (const auto& [id, model] : gd_.popsicleModelsDict)
            CheckModel(*model);
        CheckFlavours();
        for (const auto& level : gd_.levelDatas)
            CheckLevel(*level);
        CheckUserControl();
        CheckOffers();
        CheckResourceNames();
        // A member is not moved implicitly on return; without std::move the whole list would be
        // copied.
        return std::move(faults_);
    }

  private:
    /// A fault with which a level cannot be finished.
    void Unplayable(std::string line) { faults_.push_back({true, std::move(line)}); }
    /// A fault that leaves play intact (a picture missing, a fallback taken, a record replaced).
    void Flaw(std::string line) { faults_.push_back({false, std::move(line)}); }
    // Lets a check choose the severity by a condition, such as whether the mould can be picked,
    // without writing the message twice.
    void Report(bool unplayable, std::string line) {
        unplayable ? Unplayable(std::move(line)) : Flaw(std::move(line));
    }
    /// `value` within `range`, else one fault "<who><field>: <value> is outside <lowest> to <highest><why>".
    bool InRange(bool unplayable, const std::string& who, const char* field, float value, SaneRange range,
                 const char* why = "") {
        // The result lets callers skip calculations with a value that has already been reported,
        // or leave a loop after the first bad entry.
        if (range.Holds(value)) return true;
        Report(unplayable,
               Str(who, field, ": ", value, " is outside ", range.lowest, " to ", range.highest, why));
        return false;
    }

    /// Names that the game appends to a resource folder ("ModelPrefab/" + modelName) must stay one
    /// plain name, or the path would lead out of its folder (the loader refuses such paths).
    void CheckResourceName(const std::string& who, const char* field, const std::string& name,
                           bool unplayable = false) {
        if (name.empty()) return;  // emptiness is reported where it matters
        std::string why;
        // All three conditions must hold. A name like "Ice/Big" already fails at the slash, so
        // IsSafePath is not asked about it.
        bool plain =
            name != "." && name.find('/') == std::string::npos && engine::Resources::IsSafePath(name, &why);
        if (!plain)
            Report(unplayable,
                   Str(who, field, ": \"", name,
                       "\" is not a plain resource name (no \"/\", \"\\\", \"..\" or absolute paths)"));
    }
    // Only a mould's modelName can count as unplayable here, and only when the mould can be
    // picked; the other names use the default and give flaws. The lists are walked instead of the
    // dictionaries, so a record whose id appears again later is checked too.
    void CheckResourceNames() {
        for (const auto& m : gd_.popsicleModels)
            CheckResourceName(Str("model ", m->id, ": "), "modelName", m->modelName, Reachable(*m));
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

    // insert reports false in its second member when the id is already in the set. The first
    // record with an id therefore passes and each further one gives a fault: ids 4, 4, 4 give two.
    template <typename Record>
    void DuplicatesIn(const std::vector<std::shared_ptr<Record>>& list, const char* list_name,
                      const char* kind) {
        std::set<int> seen;
        for (const auto& record : list)
            if (!seen.insert(record->id).second)
                Flaw(Str(kind, " ", record->id, ": id: appears more than once in ", list_name,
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

    // n counts distinct ids, not the highest one. Ids 1, 2 and 4 give n = 3, so the first loop
    // reports 3 as missing and the second reports 4 as outside 1 to 3. Gaps are flaws; only having
    // no level at all is unplayable.
    void CheckLevelIds() {
        int n = static_cast<int>(gd_.levelDatasDict.size());
        if (n == 0) {
            Unplayable("levelDatas: no level is configured (level 1 is played first)");
            return;
        }
        for (int id = 1; id <= n; ++id)
            if (!gd_.levelDatasDict.Contains(id))
                Flaw(Str("levelDatas: id: level ", id, " is missing (level ids must run 1 to ", n,
                         " without gaps)"));
        for (const auto& [id, level] : gd_.levelDatasDict)
            if (id < 1 || id > n)
                Flaw(Str("level ", id, ": id: outside 1 to ", n, " (level ids run without gaps)"));
        // With a historyLength_ of 5, 7 levels are still reported and 8 pass.
        if (n <= historyLength_ + 2)
            Flaw(Str("levelDatas: ", n, " levels are too few for a level history of ", historyLength_,
                     ": past the last level the draw needs more than ", historyLength_ + 2));
    }

    /// Whether a player can pick the mould: some level is built on it, or it is offered on the
    /// mould buttons of some level. A fault of a mould no one can pick leaves play intact.
    bool Reachable(const PopsicleModel& model) const {
        // The offer test compares unlockNum with each level id, so a mould with unlockNum 10
        // counts as soon as a level 10 or higher exists. This result decides the severity of many
        // model faults, so loosening it turns warnings into errors.
        return std::any_of(gd_.levelDatasDict.begin(), gd_.levelDatasDict.end(), [&](const auto& entry) {
            return entry.second->modelId == model.id || entry.second->id >= model.unlockNum;
        });
    }
    // The parameter is a plain function pointer, so only lambdas without captures can be passed.
    // With no levels the answer is false.
    bool AnyLevel(bool (*test)(const LevelData&)) const {
        return std::any_of(gd_.levelDatasDict.begin(), gd_.levelDatasDict.end(),
                           [&](const auto& entry) { return test(*entry.second); });
    }

    void CheckModel(const PopsicleModel& model) {
        const std::string who = Str("model ", model.id, ": ");
        const bool reachable = Reachable(model);
        const std::optional<RegionRecord>& record = model.region;
        // Without a record there is no region count to compare with, and regions_ gets no entry
        // for this model; CheckLevel takes the missing entry as a sign to skip its own comparison.
        if (!record) {
            Report(reachable, Str(who, "param_: ", model.regionError));
            return;
        }
        // Stored before the remaining checks, so that levels can be compared with the region count
        // even when other fields of the record are faulty.
        regions_[model.id] = record->regionCount();
        int regions = record->regionCount();
        if (record->type < 0 || record->type > 2)
            Flaw(Str(who, "param_: field 0 is ", record->type, ", must be 0, 1 or 2"));
        if (regions > MAX_POURS)
            Report(reachable, Str(who, "param_: field 1 has ", regions, " regions, at most ", MAX_POURS,
                                  " can be poured"));
        // The break limits this to one report per model, however many positions are out of range.
        for (float x : record->emitterPosX)
            if (!InRange(false, who, "param_: field 1", x, RegionRecord::EMITTER_X,
                         " (the emitter's local x)"))
                break;
        int times = static_cast<int>(record->emitterTimes.size());
        // Too few times are worse than too many: 2 times for 3 regions stop a mould that can be
        // picked, while 4 times for 3 regions are only a flaw.
        if (times != regions)
            Report(reachable && times < regions,
                   Str(who, "param_: field 2 has ", times, " pour times for ", regions, " regions"));
        if (static_cast<int>(record->highlightNames.size()) != regions)
            Flaw(Str(who, "param_: field 4 has ", record->highlightNames.size(), " highlight names for ",
                     regions, " regions"));
        CheckPourTimes(who, reachable, *record);
        // An empty speed list is allowed and selects the global speed, so the counts are compared
        // only when speeds are given.
        if (!model.emitterSpeeds.empty()) {
            if (static_cast<int>(model.emitterSpeeds.size()) != regions)
                Flaw(Str(who, "emitterSpeeds: has ", model.emitterSpeeds.size(), " entries for ", regions,
                         " regions (empty uses the global speed)"));
            if (static_cast<int>(model.emitterSizes.size()) != regions)
                Flaw(Str(who, "emitterSizes: has ", model.emitterSizes.size(), " entries for ", regions,
                         " regions"));
        }
        // A wrong number of entries is only a flaw, but a value out of range is unplayable when
        // the mould can be picked. Each list reports its first bad value and stops there.
        for (float speed : model.emitterSpeeds)
            if (!InRange(reachable, who, "emitterSpeeds", speed, PopsicleModel::EMITTER_SPEED)) break;
        for (float size : model.emitterSizes)
            if (!InRange(reachable, who, "emitterSizes", size, PopsicleModel::EMITTER_SIZE)) break;
        if (model.modelName.empty()) Report(reachable, who + "modelName: is empty");
    }

    /// The pour times of a region record, as the pouring step reads them: each region counts as
    /// full in the first frame whose pour time lies past its fill time T and not past the cap M;
    /// M drops in the first pour of each new colour, so with every pour a new colour, pour i
    /// (from 0) sees M − (i + 1) × the drop. Only while M has not dropped may it equal T (the pour
    /// then ends by itself at the mark).
    void CheckPourTimes(const std::string& who, bool reachable, const RegionRecord& record) {
        bool inRange = InRange(reachable, who, "param_: field 3", record.maxPourTime,
                               RegionRecord::POUR_SECONDS, " (the pour's time cap in seconds)");
        // InRange stands to the left of && on purpose of order: it runs for each fill time, so a
        // second bad time is reported even when an earlier value has already failed.
        for (float fill : record.emitterTimes)
            inRange = InRange(reachable, who, "param_: field 2", fill, RegionRecord::POUR_SECONDS,
                              " (a region's fill time in seconds)") &&
                      inRange;
        // The walk through the caps below subtracts and compares these times, so it runs only when
        // all of them are within range.
        if (!inRange) return;
        float cap = record.maxPourTime;
        // Follows the cap from pour to pour, assuming the worst case of a new colour each time. If
        // the drop were 0.5 and the required gap 0.1, a maximum of 3 with fill times 2 and 2.2
        // would give caps of 2.5 and 2.0; the second lies below 2.2, so pour 2 would be reported.
        for (size_t i = 0; i < record.emitterTimes.size(); ++i) {
            float fill = record.emitterTimes[i];
            // Such a region also skips the drop, so the next one is still measured from the full
            // maximum. The exact float comparison works because cap is a plain copy of maxPourTime
            // until the first subtraction.
            if (cap == fill && cap == record.maxPourTime) continue;
            float dropped = cap - RegionRecord::CAP_DECREASE_SECONDS;
            if (dropped - fill < RegionRecord::MIN_FILL_TO_CAP_SECONDS) {
                Report(
                    reachable,
                    Str(who, "param_: field 3 (", record.maxPourTime, ") leaves pour ", i + 1, " a cap of ",
                        dropped, " s for its fill time ", fill, " s of field 2: the cap", " must stay ",
                        RegionRecord::MIN_FILL_TO_CAP_SECONDS, " s past the fill time after dropping ",
                        RegionRecord::CAP_DECREASE_SECONDS, " s for each new colour"));
                // Stops at the first shortfall, so a record gives at most one fault of this kind.
                return;
            }
            cap = dropped;
        }
    }

    void CheckFlavours() {
        std::map<std::string, int> firstWithName;
        for (const auto& flavour : gd_.popsicles) {
            std::vector<std::string> pieces = SplitText(flavour->popsicleColor, ',');
            bool numeric = pieces.size() >= 3;
            // Only the first three pieces have to parse as numbers. "1,0.5,0,1" passes and its
            // fourth piece is not looked at, while "1,0.5" already fails on the count.
            for (size_t i = 0; numeric && i < 3; ++i)
                numeric = ParseDecimalFloat(pieces[i]).has_value();
            if (!numeric)
                Flaw(Str("flavour ", flavour->id, ": popsicleColor: \"", flavour->popsicleColor,
                         "\" is not three numbers separated by \",\""));
            if (flavour->popsicleTasteName.empty())
                Flaw(Str("flavour ", flavour->id, ": popsicleTasteName: is empty"));
            // emplace leaves an existing entry alone, so each repeat is reported against the first
            // flavour that had the name. Records with the same id are passed over here, because
            // CheckDuplicateIds already reports them.
            auto [at, fresh] = firstWithName.emplace(flavour->popsicleTasteName, flavour->id);
            if (!fresh && at->second != flavour->id)
                Flaw(Str("flavour ", flavour->id, ": popsicleTasteName: \"", flavour->popsicleTasteName,
                         "\" is also the name of flavour ", at->second));
        }
    }

    // Three things make a level unplayable here: a modelId without a mould, no mould or flavour to
    // offer, and an opening window that cannot be hit. Faults of the flavour order and the picture
    // name remain flaws.
    void CheckLevel(const LevelData& level) {
        std::string who = Str("level ", level.id, ": ");
        auto mould = gd_.popsicleModelsDict.Find(level.modelId);
        if (!mould) Unplayable(Str(who, "modelId: ", level.modelId, " names no mould"));
        // Without a usable flavour order the flavour buttons carry drawn flavours only: the level
        // plays on, but its flavour score cannot be earned.
        std::optional<std::vector<int>> order = ParseIntList(level.tasteOrder);
        // Emptiness is tested before the parse result, so an empty order gets its own message
        // whatever ParseIntList returned for it.
        if (level.tasteOrder.empty()) {
            Flaw(who + "tasteOrder: is empty");
        } else if (!order) {
            Flaw(Str(who, "tasteOrder: \"", level.tasteOrder, "\" is not flavour ids separated by \",\""));
        } else {
            for (int flavourId : *order)
                if (!gd_.popsiclesDict.Contains(flavourId))
                    Flaw(Str(who, "tasteOrder: flavour ", flavourId, " does not exist"));
            if (static_cast<int>(order->size()) > FLAVOUR_BUTTON_COUNT)
                Flaw(Str(who, "tasteOrder: ", order->size(), " flavours, more than the ",
                         FLAVOUR_BUTTON_COUNT, " flavour buttons"));
            // The comparison is skipped when the mould is missing or had no region record, since
            // both leave nothing to look up. Only a shortage counts: 2 flavours for 3 regions are
            // reported, 4 for 3 are not.
            auto regions = mould ? regions_.find(mould->id) : regions_.end();
            if (regions != regions_.end() && static_cast<int>(order->size()) < regions->second)
                Flaw(Str(who, "tasteOrder: ", order->size(), " flavours for the ", regions->second,
                         " regions of model ", mould->id));
        }
        CheckOpeningWindow(level);
        if (level.targetIconName.empty()) Flaw(who + "targetIconName: is empty");
        // The buttons without an offered mould or flavour carry no choice, and a pick of one stalls.
        bool anyMould = std::any_of(gd_.popsicleModelsDict.begin(), gd_.popsicleModelsDict.end(),
                                    [&](const auto& entry) { return entry.second->unlockNum <= level.id; });
        // On level 3 a mould with unlockNum 3 is enough, one with 4 is not. Flavours get the same
        // test separately, so a level lacking both gives two faults.
        if (!anyMould)
            Unplayable(Str(who, "id: no mould has unlockNum at most ", level.id, ", so none can be offered"));
        bool anyFlavour = std::any_of(gd_.popsiclesDict.begin(), gd_.popsiclesDict.end(),
                                      [&](const auto& entry) { return entry.second->unlockNum <= level.id; });
        if (!anyFlavour)
            Unplayable(
                Str(who, "id: no flavour has unlockNum at most ", level.id, ", so none can be offered"));
    }

    /// A window of `seconds` whose good part ends at the fraction `end` (to the window's end from
    /// 1 on) must leave the good part open for a while once opening has become possible.
    static bool GoodPartCanBeHit(float seconds, float end) {
        // An end of 1 or more passes whatever the window's length. Otherwise a window of 4 s with
        // end 0.5 closes its good part after 2 s, and those 2 s must cover both the wait until
        // opening is possible and the shortest good part.
        return end >= 1 ||
               seconds * end >= LevelData::OPENING_POSSIBLE_AFTER_SECONDS + LevelData::MIN_GOOD_SECONDS;
    }

    void CheckOpeningWindow(const LevelData& level) {
        std::string who = Str("level ", level.id, ": ");
        if (level.openMouldMaxTimer == 0) return;  // drawn from userControl, checked there
        // Comes before the limits, because the later test multiplies this length by the end
        // fraction and would mean little with an absurd length.
        if (!InRange(true, who, "openMouldMaxTimer", level.openMouldMaxTimer, LevelData::OPEN_WINDOW_SECONDS,
                     " (seconds; 0 draws the window from userControl)"))
            return;
        // Without an entry there is no start to test, so the check ends here with a flaw.
        if (level.openMouldLimit.empty()) {
            Flaw(who + "openMouldLimit: needs at least one entry when openMouldMaxTimer is not 0");
            return;
        }
        // A single entry is the start, and the good part then runs to the window's end: {0.3} is
        // read as 0.3 to 1.
        float start = level.openMouldLimit[0];
        float end = level.openMouldLimit.size() >= 2 ? level.openMouldLimit[1] : 1.0f;
        if (!InRange(true, who, "openMouldLimit[0]", start, LevelData::OPEN_START_FRACTION)) return;
        // Equality counts as a fault, since a start and end of 0.4 leave no good part at all. The
        // timing test sits in the else branch, so an empty good part is not reported a second time
        // as one that ends too soon.
        if (end < 1 && end <= start)
            Unplayable(Str(who, "openMouldLimit: the good part ends (", end, ") where or before it begins (",
                           start, "), so no opening is in time"));
        else if (!GoodPartCanBeHit(level.openMouldMaxTimer, end))
            Unplayable(Str(who, "openMouldLimit: the good part ends ", level.openMouldMaxTimer * end,
                           " s into the window, too soon after opening becomes possible (",
                           LevelData::OPENING_POSSIBLE_AFTER_SECONDS, " s)"));
    }

    void CheckUserControl() {
        // The value of drawn below sets the severity for the window lists: when each level brings
        // its own window, the same faults are only flaws.
        const UserControl& uc = gd_.userControl;
        // The random window is drawn on every level whose openMouldMaxTimer is 0.
        const bool drawn = AnyLevel([](const LevelData& l) { return l.openMouldMaxTimer == 0; });
        // The lowest and highest value a draw from the list can give (the game draws between the
        // first two entries, and uses the only one when there is one); nothing when a value is
        // out of range or the list is empty.
        struct Span {
            float lowest, highest;
        };
        // Reports the faults of one list and returns its span if the values can be used. {2, 1} is
        // flagged as reversed but still gives 1 to 2, and with three entries the count is flagged
        // and the third is ignored. A wrong count is unplayable only when the list is empty and
        // some level draws from it.
        auto range = [&](const std::vector<float>& list, const char* name,
                         SaneRange sane) -> std::optional<Span> {
            const std::string who = "userControl: ";
            if (list.size() != 2)
                Report(drawn && list.empty(),
                       Str(who, name, ": has ", list.size(), " entries, needs 2 (lowest, highest)"));
            if (list.empty()) return std::nullopt;
            float first = list[0], second = list.size() >= 2 ? list[1] : list[0];
            if (first > second) Flaw(Str(who, name, ": lowest ", first, " is above highest ", second));
            bool inRange = InRange(drawn, who, name, first, sane);
            // The call comes before &&, so the second value is tested even if the first was out of
            // range.
            inRange = InRange(drawn, who, name, second, sane) && inRange;
            if (!inRange) return std::nullopt;
            // The order was only reported above, not enforced, so the span sorts the two values
            // itself.
            return Span{std::min(first, second), std::max(first, second)};
        };
        std::optional<Span> length = range(uc.globalRandomOpenMouldMaxTime, "globalRandomOpenMouldMaxTime",
                                           LevelData::OPEN_WINDOW_SECONDS);
        std::optional<Span> start = range(uc.globalRandomOpenMouldOriginValue,
                                          "globalRandomOpenMouldOriginValue", LevelData::OPEN_START_FRACTION);
        // The range is in effect just a floor of 0, because an end of 1 or more is legal and
        // stands for the end of the window.
        std::optional<Span> end = range(uc.globalRandomOpenMouldEndValue, "globalRandomOpenMouldEndValue",
                                        {0.0f, std::numeric_limits<float>::max()});
        // The worst possible draw decides. Starts of 0.2 to 0.5 with ends of 0.4 to 0.9 can pair
        // start 0.5 with end 0.4, so they are reported although other draws leave a good part. If
        // the fractions pass, the shortest window is combined with the lowest end, which gives the
        // earliest close. A span that could not be formed skips the tests that need it.
        if (start && end && end->lowest < 1 && end->lowest <= start->highest)
            Report(drawn, Str("userControl: globalRandomOpenMouldEndValue: the lowest end ", end->lowest,
                              " is not above the highest start ", start->highest,
                              ", so a drawn window may have no good part"));
        else if (length && end && !GoodPartCanBeHit(length->lowest, end->lowest))
            Report(drawn, Str("userControl: globalRandomOpenMouldEndValue: a drawn good part may end ",
                              length->lowest * end->lowest,
                              " s into the window, too soon after opening becomes possible (",
                              LevelData::OPENING_POSSIBLE_AFTER_SECONDS, " s)"));
        // The global emitter settings serve every pour a mould gives no settings for.
        InRange(true, "userControl: ", "globalEmitterSpeed", uc.globalEmitterSpeed,
                PopsicleModel::EMITTER_SPEED);
        InRange(true, "userControl: ", "globalEmitterSize", uc.globalEmitterSize,
                PopsicleModel::EMITTER_SIZE);
        // The fall speed matters only where a level has a sauceType other than 0; with no such
        // level a bad value is just a flaw.
        const bool dips = AnyLevel([](const LevelData& l) { return l.sauceType != 0; });
        InRange(dips, "userControl: ", "sauceFallSpeed", uc.sauceFallSpeed, UserControl::SAUCE_FALL_SPEED,
                " (units per second; the lolly must sink into the dip)");
    }

    void CheckOffers() {
        // Nothing writes "GamePrice", so it stays 0 and only toppings priced 0 or less are offered.
        bool anyTopping = std::any_of(gd_.material_sDict.begin(), gd_.material_sDict.end(),
                                      [](const auto& entry) { return entry.second->price <= 0; });
        if (!anyTopping) Flaw("material_s: price: no topping has price 0 or less, so none can be offered");
        // A mould offered on a level but used by no level leaves a player who picks it without
        // flavour instructions.
        int lastLevel = static_cast<int>(gd_.levelDatasDict.size());
        for (const auto& [id, model] : gd_.popsicleModelsDict) {
            // A mould that unlocks after the last level is not offered on any, so it may go
            // unused.
            if (model->unlockNum > lastLevel) continue;
            // The copy id = id is needed because C++17 does not let a lambda capture a structured
            // binding by itself.
            bool used = std::any_of(gd_.levelDatasDict.begin(), gd_.levelDatasDict.end(),
                                    [&, id = id](const auto& entry) { return entry.second->modelId == id; });
            // An unlockNum of 0 or less is shown as level 1, the lowest level id.
            if (!used)
                Flaw(Str("model ", id, ": unlockNum: offered from level ", std::max(model->unlockNum, 1),
                         " but no level has modelId ", id));
        }
    }

    const GameData& gd_;
    int historyLength_;
    std::map<int, int> regions_;  // model id -> region count of its region record
    // Faults stay in the order in which Run makes its checks, and the command prints them in that
    // order.
    std::vector<ContentFault> faults_;
};

}  // namespace

// Each call builds a new Checker, so no faults or region counts carry over from earlier data.
std::vector<ContentFault> CheckGameData(const GameData& gd, int historyLength) {
    return Checker(gd, historyLength).Run();
}

// Keeps the order of the faults and drops the flaws, so an empty result means that nothing found
// stops play.
std::vector<std::string> UnplayableFaults(const std::vector<ContentFault>& faults) {
    std::vector<std::string> lines;
    for (const ContentFault& fault : faults)
        if (fault.unplayable) lines.push_back(fault.text);
    return lines;
}

// Returns 0 when there is no fault, 1 when there is at least one, and 2 when the data could not be
// read, parsed or mapped. Findings go to out, while a failure to get that far goes to err.
int RunCheckContent(const std::string& fileOrEmpty, std::ostream& out, std::ostream& err) {
    std::string source = fileOrEmpty;
    std::string error;
    std::optional<std::string> text;
    // An empty name selects the game's own data file, and source then becomes the path it was
    // found at, so that the printed lines name a real file. A given file is read directly, with a
    // limit on its size.
    if (fileOrEmpty.empty()) {
        std::filesystem::path resolved;
        text = engine::Resources::ReadText(DataCenter::GAME_DATA_FILE, &error, &resolved);
        if (text) source = resolved.string();
    } else {
        text = engine::Resources::ReadRegularFile(fileOrEmpty, MAX_CONFIGURATION_BYTES, &error);
    }
    std::optional<nlohmann::json> document;
    // When reading failed, parsing is skipped and document stays empty, so the single test below
    // covers both failures and error still holds the message of the step that failed.
    if (text) document = DataManager::ParseJson(*text, source, &error);
    if (!document) {
        err << "check-content: " << error << "\n";
        return 2;
    }
    std::shared_ptr<GameData> gd = DataManager::MapDocument<GameData>(*document, source, &error);
    if (!gd) {
        err << "check-content: " << error << "\n";
        return 2;
    }
    // Must come before the check, which works on the initialised data and reads its dictionaries
    // as well as its lists.
    gd->Init();
    std::vector<ContentFault> faults = CheckGameData(*gd);
    // This count only feeds the summary line; the exit code depends on whether there are faults of
    // either kind.
    size_t unplayable = UnplayableFaults(faults).size();
    for (const ContentFault& fault : faults)
        out << source << (fault.unplayable ? ": error: " : ": warning: ") << fault.text << "\n";
    if (!faults.empty()) {
        // Warnings alone also lead to exit code 1, so a script that calls this sees flaws as a
        // failure too.
        out << source << ": " << faults.size() << (faults.size() == 1 ? " problem" : " problems") << ", "
            << unplayable << " of which the game cannot play\n";
        return 1;
    }
    // The totals are dictionary sizes, so they count distinct ids.
    out << source << ": OK (" << gd->levelDatasDict.size() << " levels, " << gd->popsicleModelsDict.size()
        << " moulds, " << gd->popsiclesDict.size() << " flavours, " << gd->material_sDict.size()
        << " toppings)\n";
    return 0;
}

}  // namespace game
