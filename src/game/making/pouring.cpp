// Pouring: holding the finger squeezes the current flavour into its region. A region counts as
// full by pour time, not by particles: the first frame past its fill time fills it, a release
// after that grades the pour, and a time cap ends a pour that goes on too long.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/time.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/fluid/fluid_emitter_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/store/save_store.hpp"
#include "engine/tween/tweens.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/celebration_controller.hpp"
#include "game/ui/tap_panel.hpp"

namespace game {

using engine::Log;
using engine::Str;

namespace {

/// A region's fill time shows as 85 % of the flavour tip and grades as 85.
constexpr float FILL_RATIO = 85.0f / 100.0f;
/// Taken off the time cap the first time a colour is poured in the level.
constexpr float CAP_DECREASE = 0.15f;
/// Near the cap the add-topping button state is sent again.
constexpr float NEAR_CAP_MARGIN = 0.1f;
/// A bottle holds enough for this much squeezing beyond the time cap.
constexpr float CAP_STREAM_MARGIN = 0.1f;
/// Contacts at this distance or more do not count as touching.
constexpr float CONTACT_DISTANCE = 0.01f;

engine::FluidEmitterComponent* EmitterOf(engine::GameObject* object) {
    return object ? object->GetComponent<engine::FluidEmitterComponent>() : nullptr;
}

/// How many particles `emitter`, at its speed and disk, streams in `seconds` of squeezing (and
/// a margin for the frame in which the time cap is passed).
int ParticlesStreamedIn(const engine::FluidEmitterComponent& emitter, float seconds) {
    const engine::FluidSolverComponent* solver = emitter.joinedSolver();
    if (!solver) return 0;
    const float spacing = solver->solver().restSpacing();
    if (!(spacing > 0)) return 0;
    const float layers = std::ceil(emitter.speed() * (std::max(seconds, 0.0f) + CAP_STREAM_MARGIN) / spacing);
    return static_cast<int>(layers) * emitter.emitter()->ParticlesPerLayer(spacing);
}

void SetBottleAnimating(engine::GameObject* bottle, bool on) {
    if (auto* animator = bottle->GetComponent<engine::Animator>()) animator->SetEnabled(on);
}

}  // namespace

// ---- The contact watch ----

void GameManager::OnEnable() {
    engine::FluidSolverComponent* solver = os.Get();
    if (!solver || collisionToken_ != 0) return;
    collisionToken_ = solver->SubscribeCollision(
        [this](engine::FluidSolverComponent& sender, const std::vector<engine::FluidContact>& contacts) {
            Solve_OnCollision(sender, contacts);
        });
    subscribedSolver_ = solver;
}

void GameManager::OnDisable() {
    if (auto* solver = subscribedSolver_.Get()) solver->UnsubscribeCollision(collisionToken_);
    collisionToken_ = 0;
    subscribedSolver_ = {};
}

void GameManager::Solve_OnCollision(engine::FluidSolverComponent& sender,
                                    const std::vector<engine::FluidContact>& contacts) {
    for (const engine::FluidContact& contact : contacts) {
        if (contact.distance >= CONTACT_DISTANCE) continue;
        engine::FluidColliderComponent* collider = sender.FindCollider(contact.colliderId);
        if (!collider || collider->gameObject()->tag != G::DIPPED_LOLLY_TAG)
            continue;  // only the dipped lolly
        engine::SaveStore::SetInt(G::GAME_SAUCE_TOUCH, 1);
        if (isSqueeze) return;
        isSqueeze = true;
        if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(AudioEffectGroup::Squeeze, 0, 1);
    }
}

// ---- The squeeze ----

void GameManager::PourWaterStart() {
    SetBottleAnimating(bottle.Get(), true);
    tapPanel->HoldToOpen->SetActive(false);
    tapPanel->EmitterTagEnable(false);
    if (auto* highlight = curGaoLiang.Get()) highlight->SetActive(false);
    if (pourTime <= AddIceWaterMaxTime) {
        // A mould without per-pour speeds uses the global speed and size for every pour.
        const UserControl& uc = G::dc().gd->userControl;
        bool useGlobal = emitterSpeeds.empty();
        size_t pour = static_cast<size_t>(std::max(curEmitterIndex, 0));
        if (!useGlobal && (pour >= emitterSpeeds.size() || pour >= emitterSizes.size())) {
            // A wrong mould with more regions than the ordered one: normal play.
            Log::Debug(Str("the mould gives no emitter speed and size for pour ", pour + 1,
                           "; the global ones are used"));
            useGlobal = true;
        }
        if (auto* emitter = EmitterOf(curEmitter.Get())) {
            emitter->SetSpeed(useGlobal ? uc.globalEmitterSpeed : emitterSpeeds[pour]);
            emitter->SetEmissionRadius(useGlobal ? uc.globalEmitterSize : emitterSizes[pour]);
            // The bottle never runs dry: it streams for as long as the finger holds, up to the cap.
            emitter->SetParticleCount(
                std::max(emitter->particleCount(), ParticlesStreamedIn(*emitter, AddIceWaterMaxTime)));
        }
        if (auto* emitterObject = curEmitter.Get()) emitterObject->SetActive(true);
        isFirstPourWater = true;
    }
    Invoke("JudgeIsPlaySoundEffect", 0.1f, &GameManager::JudgeIsPlaySoundEffect);
}

void GameManager::JudgeIsPlaySoundEffect() {
    engine::FluidEmitterComponent* emitter = EmitterOf(curEmitter.Get());
    if (!emitter || emitter->speed() <= 0) return;
    if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(AudioEffectGroup::Squeeze, 0, 1);
}

void GameManager::PourWater() {
    if (curEmitterIndex < 0 || curEmitterIndex >= static_cast<int>(EmitterTimes.size())) {
        Log::Error(Str("the mould gives no fill time for pour ", curEmitterIndex + 1));
        return;
    }
    const float fillTime = EmitterTimes[curEmitterIndex];
    if (isFirstPourWater) {
        pourTime += engine::Time::deltaTime();
        tapPanel->SettingTastTipFillValue(pourTime / (fillTime / FILL_RATIO));
        timer += engine::Time::deltaTime();
        if (timer > duration) {
            engine::Haptics::Pulse(0.5f);
            timer = 0;
        }
    }
    const float cap = AddIceWaterMaxTime;
    if (cap > fillTime) {
        if (pourTime <= cap) {
            if (pourTime > fillTime) {
                if (isCanNextWater) return;
                isCanNextWater = true;
                if (!emitterPosX.empty()) emitterPosX.erase(emitterPosX.begin());
                tapPanel->toAddSeasoning(emitterPosX.empty());
            }
            // The colour of this pour. The buttons' colours already belong to the next pour once
            // the bottle is in place, so the colour is taken from the pick itself.
            const engine::Color colour =
                pickedColors.empty() ? emitterColors[std::clamp(curColorType, 0, 2)] : pickedColors.back();
            if (std::find(beAddedColorLst.begin(), beAddedColorLst.end(), colour) != beAddedColorLst.end())
                return;
            beAddedColorLst.push_back(colour);
            AddIceWaterMaxTime -= CAP_DECREASE;
            return;
        }
        if (isFinishPour) return;
        FinishPourByCap();
        return;
    }
    if (cap == fillTime) {
        if (pourTime > fillTime && !isFinishPour) {
            if (!emitterPosX.empty()) emitterPosX.erase(emitterPosX.begin());
            FinishPourByCap();
        }
        return;
    }
    Log::Error("配置时间的最大值小于最小值");
}

void GameManager::FinishPourByCap() {
    isFinishPour = true;
    if (auto* emitter = EmitterOf(curEmitter.Get())) emitter->SetSpeed(0);
    EnterCloseMould();
    if (!isFirstChooseWater) curEmitterIndex += 1;
}

void GameManager::PourWaterUp() {
    SetBottleAnimating(bottle.Get(), false);
    if (auto* emitter = EmitterOf(curEmitter.Get())) emitter->SetSpeed(0);
    if (curEmitterIndex < 0 || curEmitterIndex >= static_cast<int>(EmitterTimes.size())) {
        Log::Error(Str("the mould gives no fill time for pour ", curEmitterIndex + 1));
        return;
    }
    const float fillTime = EmitterTimes[curEmitterIndex];
    if (pourTime <= fillTime) {
        // Not full yet: the next touch goes on with the same pour.
        tapPanel->HoldToOpen->SetActive(true);
        return;
    }
    tapPanel->TasteTipsGroupShow(false);
    EnterCloseMould();
    int grade = std::min(static_cast<int>(pourTime / (fillTime / FILL_RATIO) * 100), 100);
    Log::Info(Str("pour ", curEmitterIndex + 1, " graded ", grade));
    if (engine::GameObject* celebration =
            engine::Resources::Instantiate("SpritePrefab/CelebrationText", tapPanel->transform()))
        if (auto* controller = celebration->GetComponent<CelebrationController>())
            controller->CreatPictureByValue(grade);
    if (!isFirstChooseWater) curEmitterIndex += 1;
}

void GameManager::EnterCloseMould() {
    SetPhase(GamePhase::Waiting);
    engine::Tweens::PlayBackwards(G::TWEEN_CHOOSE_WATER);
    if (auto* scene = GameScene::instance.Get()) scene->LoadSauce();
    Invoke("ShowEmitterButtons", 1.0f, &GameManager::ShowEmitterButtons);
    if (AddIceWaterMaxTime - pourTime < NEAR_CAP_MARGIN) tapPanel->toAddSeasoning(emitterPosX.empty());
}

}  // namespace game
