#include "game/autoplay/auto_player.hpp"

#include "engine/core/time.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/gui.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/text.hpp"
#include "engine/platform/headless_host.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/result_panel_ui.hpp"
#include "game/ui/tap_panel.hpp"

namespace game {

namespace {

constexpr float STEP = engine::HeadlessHost::STEP;
/// The lowest the lolly's anchor sinks in the dip; holding on below it changes nothing.
constexpr float DIP_FLOOR_Y = 7.15f;
// (The dip is judged against the mark 0.45 below the drawn line; within 0.4 of it is a good dip.)
/// A point of the 3D view that no panel widget covers.
constexpr engine::Vector2 VIEW_POINT{540, 1100};

bool Shown(const engine::GameObject* object) {
    return object && object->activeInHierarchy();
}
template <typename T>
bool Shown(const engine::Handle<T>& widget) {
    return widget && widget->gameObject()->activeInHierarchy();
}
bool Shown(const engine::Handle<engine::GameObject>& object) {
    return object && object->activeInHierarchy();
}

/// A step button has popped in fully (it swells to 1.2 and settles back at 1).
bool InPlace(const engine::Handle<engine::Button>& button) {
    return Shown(button) && std::fabs(button->transform()->localScale().x - 1.0f) < 0.02f;
}

/// Whether the icon of button `index` of `group` shows the picture named `name`.
bool IconShows(engine::Transform* group, int index, const std::string& name) {
    std::string sprite = TapPanel::GetSpriteName(group, index);
    if (sprite == name) return true;
    return sprite.size() > name.size() &&
           sprite.compare(sprite.size() - name.size(), name.size(), name) == 0 &&
           sprite[sprite.size() - name.size() - 1] == '/';
}

/// Every button of a choice row is shown.
bool RowShown(const engine::Handle<engine::GameObject>& row) {
    if (!Shown(row)) return false;
    engine::Transform* t = row->transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (!t->GetChild(i)->gameObject()->activeInHierarchy()) return false;
    return t->childCount() > 0;
}

uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

std::optional<AutoSkill> ParseAutoSkill(std::string_view name) {
    if (name == "perfect") return AutoSkill::Perfect;
    if (name == "good") return AutoSkill::Good;
    if (name == "random") return AutoSkill::Random;
    return std::nullopt;
}

const char* AutoSkillName(AutoSkill skill) {
    switch (skill) {
        case AutoSkill::Perfect:
            return "perfect";
        case AutoSkill::Good:
            return "good";
        case AutoSkill::Random:
            return "random";
    }
    return "?";
}

std::string AutoLevelResult::ToJson() const {
    std::ostringstream out;
    out << "{\"level\":" << level << ",\"levelId\":" << levelId << ",\"stars\":" << stars
        << ",\"reward\":" << reward << ",\"coins\":" << coins << ",\"outcome\":\"" << outcome << "\"}";
    return out.str();
}

AutoPlayer::AutoPlayer(engine::HeadlessHost& host, AutoSkill skill, uint64_t seed)
    : host_(host), skill_(skill), rng_(SplitMix(seed)) {}

float AutoPlayer::Now() const {
    // The runtime's clock rather than the scripting host's frame count, so the player keeps time
    // whichever host runs the frames (the window runs them itself).
    return static_cast<float>(engine::Time::unscaledTime());
}
float AutoPlayer::Uniform(float a, float b) {
    return std::uniform_real_distribution<float>(a, b)(rng_);
}
int AutoPlayer::Index(int count) {
    return count <= 1 ? 0 : std::uniform_int_distribution<int>(0, count - 1)(rng_);
}
bool AutoPlayer::Chance(float p) {
    return Uniform(0, 1) < p;
}
engine::Vector2 AutoPlayer::ScenePoint() {
    if (skill_ != AutoSkill::Random) return VIEW_POINT;
    return {Uniform(300, 780), Uniform(1000, 1200)};
}

bool AutoPlayer::Reacted(const std::string& key, float minDelay, float maxDelay) {
    if (key != reactKey_) {
        reactKey_ = key;
        reactAt_ = Now() + (maxDelay > minDelay ? Uniform(minDelay, maxDelay) : minDelay);
    }
    return Now() >= reactAt_;
}

bool AutoPlayer::ClickWidget(const std::string& path) {
    if (host_.pressed()) return false;
    if (!engine::Gui::Click(path)) return false;
    busyUntil_ = Now() + 3 * STEP;  // the press lands next frame, the release the one after
    return true;
}

void AutoPlayer::Press(Hold kind, engine::Vector2 point) {
    host_.Press(point);
    hold_ = kind;
    holdStart_ = Now();
}

void AutoPlayer::ReleaseFinger() {
    if (host_.pressed()) host_.Release();
    hold_ = Hold::None;
    reactKey_.clear();
}

void AutoPlayer::BeginLevel(GameManager& gm) {
    ReleaseFinger();
    level_ = &gm;
    levelNumber_ = engine::SaveStore::GetInt(G::GAME_LEVEL, 1);
    coinsAtStart_ = engine::SaveStore::GetInt(G::GAME_COIN, 0);
    ended_ = false;
    busyUntil_ = 0;
    openPlanFor_ = -1;
    dipAttempts_ = 0;
    lastDipReleaseY_ = 1e9f;
}

void AutoPlayer::RecordEnd(GameManager& gm, const char* outcome, bool served) {
    AutoLevelResult r;
    r.level = levelNumber_;
    r.levelId = gm.levelData ? gm.levelData->id : 0;
    r.coins = engine::SaveStore::GetInt(G::GAME_COIN, 0);
    r.reward = served ? r.coins - coinsAtStart_ : 0;
    r.stars = served ? engine::SaveStore::GetInt(G::GAME_RESULT_STAR, 0) : 0;
    r.outcome = outcome;
    lastResult_ = r;
    ended_ = true;
}

void AutoPlayer::Act() {
    GameManager* gm = GameManager::instance.Get();
    // A controller whose start-up has not run yet shows nothing meaningful (its panel is not set).
    if (!gm || !gm->userInput) return;
    if (gm != level_.Get()) BeginLevel(*gm);
    UpdateHold(*gm);
    if (Now() < busyUntil_ || hold_ != Hold::None) return;
    if (ActOnEndPanels(*gm) || ended_) return;
    TapPanel* panel = gm->tapPanel.Get();
    if (!panel) return;
    switch (gm->gp) {
        case GamePhase::StartOpenMould:
            if (Shown(panel->gameObject()) && Reacted("open", skill_ == AutoSkill::Perfect ? 0.3f : 0.4f,
                                                      skill_ == AutoSkill::Random ? 3.0f : 1.0f)) {
                Press(Hold::Tap, ScenePoint());
                releaseAt_ = Now() + STEP;
            }
            break;
        case GamePhase::ChooseWater:
        case GamePhase::Waiting:
            ActChoices(*gm);
            break;
        case GamePhase::PourWater:
            ActPour(*gm);
            break;
        case GamePhase::AddSeasoning:
            ActScatter(*gm);
            break;
        case GamePhase::Freezing:
            ActFreezing(*gm);
            break;
        case GamePhase::AddCuiPi:
            ActDip(*gm);
            break;
        default:
            ActIdleRandomly();
            break;
    }
}

bool AutoPlayer::ActOnEndPanels(GameManager& gm) {
    TapPanel* panel = gm.tapPanel.Get();
    if (!panel) return false;
    if (Shown(panel->failPanel)) {
        if (!ended_) {
            // The lid opened on an unfinished lolly (too early), or stayed shut (too late).
            GameScene* scene = GameScene::instance.Get();
            RecordEnd(gm, scene && scene->isFail ? "early" : "late", false);
        }
        if (pressEndButtons_ && Reacted("replay", 0.5f, 1.5f)) ClickWidget("TapPanel/failPanel/replayBtn");
        return true;
    }
    auto* result = panel->results ? panel->results->GetComponent<ResultPanelUI>() : nullptr;
    if (Shown(panel->results) && result && Shown(result->continueBtn)) {
        // The continue button comes after the reward is paid, so the balance is final here.
        if (!ended_) RecordEnd(gm, "served", true);
        if (pressEndButtons_ && Reacted("continue", 0.6f, 1.5f)) ClickWidget("TapPanel/results/continueBtn");
        return true;
    }
    return false;
}

void AutoPlayer::ActChoices(GameManager& gm) {
    TapPanel& panel = *gm.tapPanel.Get();
    const GameData* gd = G::dc().gd.get();
    if (RowShown(panel.ModelButtons) && Shown(panel.modelTips)) {
        if (!Reacted("mould", 0.5f, skill_ == AutoSkill::Perfect ? 0.5f : 1.5f)) return;
        engine::Transform* row = panel.ModelButtons->transform();
        int count = std::min(row->childCount(), 3);
        int pick = -1;
        if (skill_ != AutoSkill::Random && gd && gm.levelData)
            if (auto target = gd->popsicleModelsDict.Find(gm.levelData->modelId))
                for (int i = 0; i < row->childCount() && pick < 0; ++i)
                    if (IconShows(row, i, target->modelName)) pick = i;
        if (pick < 0) pick = Index(count);
        ClickWidget("TapPanel/ModelButtons/" + std::to_string(pick));
        return;
    }
    if (RowShown(panel.EmitterButtons) && Shown(panel.tasteTips)) {
        if (!Reacted("flavour" + std::to_string(gm.curEmitterIndex), 0.5f,
                     skill_ == AutoSkill::Perfect ? 0.5f : 1.5f))
            return;
        engine::Transform* row = panel.EmitterButtons->transform();
        // The instruction icons over the regions show the flavour order of the chosen mould.
        std::string shownOrder = engine::SaveStore::GetString(G::GAME_CUR_TASTE, "");
        std::optional<std::vector<int>> order = ParseIntList(shownOrder);
        if (!order && gm.levelData) order = gm.levelData->TasteOrders();
        std::vector<int> right, wrong;
        size_t pour = static_cast<size_t>(std::max(gm.curEmitterIndex, 0));
        std::shared_ptr<Popsicle> wanted;
        if (gd && order && pour < order->size()) wanted = gd->popsiclesDict.Find((*order)[pour]);
        for (int i = 0; i < row->childCount(); ++i)
            (wanted && IconShows(row, i, wanted->popsicleTasteName) ? right : wrong).push_back(i);
        int pick = -1;
        bool slip = skill_ == AutoSkill::Good && !wrong.empty() && Chance(0.12f);
        if (skill_ == AutoSkill::Random || right.empty()) {
            pick = Index(row->childCount());
        } else if (slip) {
            pick = wrong[static_cast<size_t>(Index(static_cast<int>(wrong.size())))];
        } else {
            pick = right[static_cast<size_t>(Index(static_cast<int>(right.size())))];
        }
        ClickWidget("TapPanel/EmitterButtons/" + std::to_string(pick));
        return;
    }
    if (InPlace(panel.toAddSeasoningBtn) && gm.gp == GamePhase::Waiting) {
        if (Reacted("add-topping", 0.3f, skill_ == AutoSkill::Random ? 2.0f : 0.8f))
            ClickWidget("TapPanel/toAddSeasoningBtn");
        return;
    }
    ActIdleRandomly();
}

void AutoPlayer::ActPour(GameManager& gm) {
    if (!Reacted("pour" + std::to_string(gm.curEmitterIndex) + "@" + std::to_string(gm.pourTime), 0.3f,
                 skill_ == AutoSkill::Perfect ? 0.3f : 1.0f))
        return;
    Press(Hold::Pour, ScenePoint());
    pourLateBy_ = skill_ == AutoSkill::Good && Chance(0.3f) ? Uniform(0.05f, 0.35f) : 0.0f;
    releaseAt_ = Now() + Uniform(0.1f, 2.6f);  // the random player's hold
}

void AutoPlayer::ActScatter(GameManager& gm) {
    TapPanel& panel = *gm.tapPanel.Get();
    if (skill_ == AutoSkill::Random) {
        if (InPlace(panel.toNextBtn) && Chance(0.02f)) {
            ClickWidget("TapPanel/toNextBtn");
            return;
        }
        if (!Reacted("scatter@" + std::to_string(gm.curAddSeasonCount), 0.1f, 1.0f)) return;
        Press(Hold::Scatter, ScenePoint());
        releaseAt_ = Now() + (Chance(0.5f) ? STEP : Uniform(0.1f, 1.5f));
        return;
    }
    // Hold and sweep from side to side until the shaker has done its rounds and leaves.
    if (!Reacted("scatter", 0.3f, skill_ == AutoSkill::Perfect ? 0.3f : 0.8f)) return;
    scatterPhase_ = Uniform(0, 6.28f);
    Press(Hold::Scatter, VIEW_POINT);
    releaseAt_ = 1e9f;
}

void AutoPlayer::ActFreezing(GameManager& gm) {
    TapPanel& panel = *gm.tapPanel.Get();
    if (!Shown(panel.FinishOpenBtn) || gm.openMouldMaxTimer <= 0) {
        ActIdleRandomly();
        return;
    }
    // The slider: the cursor's place in the window, and the good part between the green band's
    // start and the red band's start (or the end of the window).
    float origin = gm.openMouldOriginValue;
    float end = gm.openMouldEndValue >= 1 ? 1.0f : gm.openMouldEndValue;
    if (openPlanFor_ != 1) {
        openPlanFor_ = 1;
        switch (skill_) {
            case AutoSkill::Perfect:
                openAt_ = (origin + end) / 2;
                break;
            case AutoSkill::Good:
                openAt_ = origin + (end - origin) * Uniform(0.25f, 0.75f);
                break;
            case AutoSkill::Random:
                openAt_ = Uniform(origin, 1.15f);
                break;  // past 1: never pressed
        }
    }
    float t = gm.openMouldTimer / gm.openMouldMaxTimer;
    if (t >= openAt_) ClickWidget("TapPanel/FinishOpenBtn");
}

void AutoPlayer::ActDip(GameManager& gm) {
    TapPanel& panel = *gm.tapPanel.Get();
    bool finishShown = InPlace(panel.toAddCuiPiBtn);
    if (finishShown) {
        // Short of the mark. The careful players dip again, deeper, unless the lolly already went
        // as low as it goes; the random one may just finish.
        bool atFloor = lastDipReleaseY_ <= DIP_FLOOR_Y + 1e-3f;
        bool finish = atFloor || dipAttempts_ >= 6 || (skill_ == AutoSkill::Random && Chance(0.05f)) ||
                      (skill_ == AutoSkill::Good && dipAttempts_ >= 2);
        if (finish) {
            if (Reacted("finish-dip", 0.3f, 1.0f)) ClickWidget("TapPanel/toAddCuiPiBtn");
            return;
        }
    }
    // The first dip waits for the chocolate to settle in the bucket; later ones for the rise.
    float wait = dipAttempts_ == 0 ? 0.8f : 1.1f;
    if (!Reacted("dip" + std::to_string(dipAttempts_), wait,
                 skill_ == AutoSkill::Perfect ? wait : wait + 0.6f))
        return;
    switch (skill_) {
        case AutoSkill::Perfect:
            dipAim_ = 0.25f;
            break;
        case AutoSkill::Good:
            dipAim_ = dipAttempts_ == 0 ? Uniform(-0.15f, 0.55f) : Uniform(0.0f, 0.4f);
            break;
        case AutoSkill::Random:
            dipAim_ = -10;
            break;  // the random player lets go by time
    }
    ++dipAttempts_;
    Press(Hold::Dip, ScenePoint());
    releaseAt_ = Now() + Uniform(0.2f, 3.0f);
}

void AutoPlayer::ActIdleRandomly() {
    if (skill_ != AutoSkill::Random || !Chance(1.0f / 90)) return;
    Press(Hold::Tap, ScenePoint());
    releaseAt_ = Now() + STEP;
}

void AutoPlayer::UpdateHold(GameManager& gm) {
    if (hold_ == Hold::None) return;
    if (!host_.pressed()) {
        hold_ = Hold::None;
        return;
    }
    switch (hold_) {
        case Hold::None:
            break;
        case Hold::Tap:
            if (Now() >= releaseAt_) ReleaseFinger();
            break;
        case Hold::Pour: {
            if (gm.gp != GamePhase::PourWater) {
                ReleaseFinger();  // the pour was ended by its time cap
                break;
            }
            if (skill_ == AutoSkill::Random) {
                if (Now() >= releaseAt_) ReleaseFinger();
                break;
            }
            size_t pour = static_cast<size_t>(std::max(gm.curEmitterIndex, 0));
            if (pour >= gm.EmitterTimes.size()) {
                ReleaseFinger();
                break;
            }
            // The flavour tip fills to 85 % at the region's mark: let go in the first frame past it
            // (or a little later, for the careful but human player, never into the time cap).
            float mark = gm.EmitterTimes[pour];
            float letGo = std::max(mark, std::min(mark + pourLateBy_, gm.AddIceWaterMaxTime - 2 * STEP));
            if (gm.pourTime > letGo) ReleaseFinger();
            break;
        }
        case Hold::Scatter: {
            if (gm.gp != GamePhase::AddSeasoning || Now() >= releaseAt_) {
                ReleaseFinger();
                break;
            }
            if (skill_ != AutoSkill::Random) {
                float s = std::sin(scatterPhase_ + (Now() - holdStart_) * 4.0f);
                host_.Move({VIEW_POINT.x + 260 * s, VIEW_POINT.y});
            }
            break;
        }
        case Hold::Dip: {
            if (gm.gp != GamePhase::AddCuiPi) {
                ReleaseFinger();
                break;
            }
            GameScene* scene = GameScene::instance.Get();
            PopsicleSetting* lolly = gm.popsicle.Get();
            engine::Transform* anchor = scene ? scene->popsiclePos.Get() : nullptr;
            float y = anchor ? anchor->localPosition().y : 0;
            bool letGo = Now() >= releaseAt_ && skill_ == AutoSkill::Random;
            if (anchor && y <= DIP_FLOOR_Y + 1e-3f) letGo = true;  // as deep as it goes
            if (skill_ != AutoSkill::Random && scene && scene->g1 && lolly && lolly->targetLine) {
                // The drawn mark should end `dipAim_` above the chocolate's line.
                float mark = lolly->targetLine->transform()->position().y;
                if (mark <= scene->g1->position().y + dipAim_) letGo = true;
            } else if (skill_ != AutoSkill::Random) {
                letGo = letGo || Now() >= releaseAt_;
            }
            if (letGo) {
                lastDipReleaseY_ = y;
                ReleaseFinger();
            }
            break;
        }
    }
}

std::optional<AutoLevelResult> AutoPlayer::PlayLevel(float maxSeconds) {
    error_.clear();
    const float start = Now();
    // The previous level's end is behind us once the next level's controller is up.
    if (GameManager* gm = GameManager::instance.Get(); gm && gm->userInput && gm != level_.Get())
        BeginLevel(*gm);
    while (true) {
        GameManager* now = GameManager::instance.Get();
        if (ended_ && now && now->userInput && now != level_.Get() && lastResult_) return lastResult_;
        if (ended_ && !pressEndButtons_ && lastResult_) return lastResult_;
        if (Now() - start > maxSeconds || engine::Runtime::quitRequested()) {
            std::ostringstream why;
            GameManager* gm = level_.Get();
            why << "level " << levelNumber_;
            if (gm && gm->levelData) why << " (record " << gm->levelData->id << ")";
            why << " did not finish within " << maxSeconds << " s of game time; phase "
                << (gm ? GamePhaseName(gm->gp) : std::string("none (no level controller)"));
            error_ = why.str();
            ReleaseFinger();
            return std::nullopt;
        }
        Act();
        host_.RunFrames(1);
    }
}

bool AutoPlayer::PlayUntil(const std::function<bool()>& stop, float maxSeconds) {
    const float start = Now();
    while (!stop()) {
        if (Now() - start > maxSeconds || engine::Runtime::quitRequested()) return false;
        Act();
        host_.RunFrames(1);
    }
    ReleaseFinger();
    return true;
}

}  // namespace game
