#pragma once
// The built-in player. It plays levels the way a person does: it looks at the screen (the phase
// the level is in, which panel widgets are shown, the ordered lolly and the flavour icons, the
// flavour tip's fill, the opening-time slider, the dip mark) and answers only with the real
// input path — presses, moves and releases of the pointer through the headless host, and clicks
// on panel widgets through the hit test. It never calls a handler of the game nor changes its
// state.
//
// Drive it one frame at a time (Act, then run a frame), or let PlayLevel / PlayUntil run the
// frames. Its own random generator is seeded by the caller, so that a run is reproducible and the
// game's draws are the same whether or not the player draws too.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {
class HeadlessHost;
class GameObject;
}  // namespace engine

namespace game {

class GameManager;

enum class AutoSkill {
    Perfect,  // the ordered mould and flavours, each pour released just past its mark, opening
              // in the middle of the good part, the dip to the mark: three stars every level
    Good,     // as a careful person: now and then a late release, a wrong flavour, an uneven dip
    Random,   // anything at any moment, failures included
};

/// "perfect", "good", "random"; nullopt for anything else.
std::optional<AutoSkill> ParseAutoSkill(std::string_view name);
const char* AutoSkillName(AutoSkill skill);

/// How one played level ended, as the end panel showed it.
struct AutoLevelResult {
    int level = 0;        // the saved level number the level was played under
    int levelId = 0;      // the level record played
    int stars = 0;        // stars of the result panel (0 after a failure)
    int reward = 0;       // coins the level paid
    int coins = 0;        // the coin balance after the reward
    std::string outcome;  // "served", "early" (opened before the good part), "late"

    /// One line of JSON: {"level":n,"levelId":id,"stars":s,"reward":r,"coins":c,"outcome":"…"}.
    std::string ToJson() const;
};

class AutoPlayer {
  public:
    AutoPlayer(engine::HeadlessHost& host, AutoSkill skill, uint64_t seed);

    /// Plays the level on screen to its end panel, presses the panel's button (continue after a
    /// served lolly, replay after a failure) and runs on until the next level's controller is up.
    /// nullopt when `maxSeconds` of game time pass first; error() then says where play stood.
    std::optional<AutoLevelResult> PlayLevel(float maxSeconds);

    /// Plays frame by frame until `stop` holds (checked before every frame); false when
    /// `maxSeconds` of game time pass first. A finger still down is lifted when it stops, so a
    /// test can take over with its own input.
    bool PlayUntil(const std::function<bool()>& stop, float maxSeconds);

    /// Looks at the screen and queues this frame's input; the caller then runs one frame.
    void Act();

    /// Whether the player presses the end panels' buttons (on by default). Off, it stops acting
    /// once an end panel is shown, and the result stays in lastResult().
    void SetPressEndButtons(bool press) { pressEndButtons_ = press; }

    /// The end of the last level seen to end (its end panel shown), if any.
    const std::optional<AutoLevelResult>& lastResult() const { return lastResult_; }
    const std::string& error() const { return error_; }
    AutoSkill skill() const { return skill_; }

  private:
    enum class Hold { None, Tap, Pour, Scatter, Dip };

    void BeginLevel(GameManager& gm);
    bool ActOnEndPanels(GameManager& gm);
    void ActChoices(GameManager& gm);
    void ActPour(GameManager& gm);
    void ActScatter(GameManager& gm);
    void ActFreezing(GameManager& gm);
    void ActDip(GameManager& gm);
    void ActIdleRandomly();
    void UpdateHold(GameManager& gm);

    /// True once the condition named `key` has been seen for a reaction time drawn for it.
    bool Reacted(const std::string& key, float minDelay, float maxDelay);
    bool ClickWidget(const std::string& path);
    void Press(Hold kind, engine::Vector2 point);
    void ReleaseFinger();
    void RecordEnd(GameManager& gm, const char* outcome, bool served);

    float Now() const;
    float Uniform(float a, float b);
    int Index(int count);
    bool Chance(float p);
    engine::Vector2 ScenePoint();

    engine::HeadlessHost& host_;
    AutoSkill skill_;
    std::mt19937_64 rng_;
    bool pressEndButtons_ = true;

    // The level being played and what the player noted at its start.
    engine::Handle<GameManager> level_;
    int levelNumber_ = 0;
    int coinsAtStart_ = 0;
    bool ended_ = false;
    std::optional<AutoLevelResult> lastResult_;
    std::string error_;

    // Reaction to the condition on screen.
    std::string reactKey_;
    float reactAt_ = 0;
    float busyUntil_ = 0;  // no new action before this (a click takes two frames to land)

    // The finger.
    Hold hold_ = Hold::None;
    float holdStart_ = 0;
    float releaseAt_ = 0;  // for taps and random holds
    float pourLateBy_ = 0;
    float scatterPhase_ = 0;

    // Decisions drawn once per occasion.
    int openPlanFor_ = -1;  // the frame count of the window's start the plan was drawn for
    float openAt_ = 0;      // window fraction at which to press the open button
    float dipAim_ = 0;      // how far above the dip line the mark should end (negative: below)
    int dipAttempts_ = 0;
    float lastDipReleaseY_ = 1e9f;
};

}  // namespace game
