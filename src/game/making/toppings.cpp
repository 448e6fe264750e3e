// Toppings: the shaker comes over the open mould and, while the finger is down, follows it and
// scatters pieces on every touch and every shake, until the action limit closes the mould.

#include "engine/core/camera.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/text.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/store/save_store.hpp"
#include "engine/tween/tweens.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/seasoning_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"

namespace game {

using engine::Tweens;
using engine::Vector3;

namespace {

// Both shaker positions are local to its parent. The slide changes only x, from -10 to 0.38, and
// AddSeasoningDone reuses this same y and z to hold the shaker at its height.
const Vector3 SHAKER_START{-10, 7, 0.25f};
const Vector3 SHAKER_IN_PLACE{0.38f, 7, 0.25f};
constexpr float SHAKER_MIN_X = -0.5f, SHAKER_MAX_X = 0.7f;
// The z given to ScreenToWorldPoint. The y and z of the result are overwritten afterwards, so this
// depth only affects how far the shaker moves sideways for a given finger movement.
constexpr float POINTER_DEPTH = 2.1f;
constexpr float SHAKE_INTERVAL = 0.2f;
constexpr float SHAKE_DROP = 0.3f, SHAKE_TIME = 0.1f;
constexpr float LEAVE_DELAY = 0.5f;
const Vector3 SCATTER_PROMPT_POSITION{0, -479, 0};

/// The screen point of the finger (or the mouse) this frame.
Vector3 PointerPosition() {
    if (engine::Input::touchCount() > 0) {
        engine::Vector2 p = engine::Input::GetTouch(0).position;
        return {p.x, p.y, 0};
    }
    return engine::Input::mousePosition();
}

/// The topping named by the picture on the chosen topping button.
std::string ToppingName(const TapPanel& panel) {
    return TapPanel::GetSpriteName(panel.SeasoningButtons->transform(),
                                   engine::SaveStore::GetInt(G::GAME_SEASONING, 0));
}

void ShakeDown(engine::GameObject* part) {
    // The height is read at the moment of the call, so the drop is relative: a part at y 7 sinks
    // to 6.7 in 0.1 s. Auto-kill is off because a finished tween must survive for its completion
    // callback to play it backwards, by id, up to where it began.
    float y = part->transform()->position().y;
    Tweens::MoveY(part, y - SHAKE_DROP, SHAKE_TIME)
        .SetId(G::TWEEN_SEASON_SHAKE)
        .SetAutoKill(false)
        .OnComplete([] { Tweens::PlayBackwards(G::TWEEN_SEASON_SHAKE); });
}

}  // namespace

/// Drops `count` pieces of the chosen topping from the shaker.
static void SpawnSeasonings(GameManager& gm, int count) {
    engine::GameObject* shaker = gm.SeasoningParent.Get();
    std::string name = ToppingName(*gm.tapPanel);
    // Checked before the path is built, since an empty name would ask the loader for the bare
    // folder.
    if (name.empty()) {
        engine::Log::Error("no topping is shown on the chosen topping button");
        return;
    }
    auto prefab = engine::Resources::LoadPrefab("SeasoningPrefab/" + name);
    if (!prefab) return;  // the loader has logged the unknown path
    GameScene* scene = GameScene::instance.Get();
    for (int i = 0; i < count; ++i) {
        // The carrier shares the shaker's parent so that the pieces' offsets are in the shaker's
        // units; it stands exactly where the shaker is.
        engine::GameObject* carrier =
            engine::GameObject::Create("SeasoningCarrier", shaker->transform()->parent());
        carrier->transform()->SetPosition(shaker->transform()->position());
        engine::GameObject* piece = prefab->Instantiate(carrier->transform());
        // Recorded so that DestoryUnTriggerSeasoning can later go through the pieces and hide
        // those that missed the lolly.
        gm.seasonings.push_back(piece);
        // Each piece draws its own colour from the scene's background palette. An empty palette
        // must be ruled out first, because the random index is used without a further check; the
        // piece then keeps its prefab colour.
        if (scene && !scene->cameraBackground.empty())
            if (auto* renderer = piece->GetComponentInChildren<engine::MeshRenderer>(true))
                if (auto* material = renderer->material())
                    material->SetColor("_Color", scene->cameraBackground[engine::Random::Range(
                                                     0, static_cast<int>(scene->cameraBackground.size()))]);
        if (auto* controller = piece->GetComponent<SeasoningController>()) controller->OnInit();
    }
}

// Leaves the tasting step and begins the toppings. A level without data, or with material type 0,
// has no toppings and goes straight to CloseMould. Otherwise the phase becomes AddSeasoning only
// when the slide completes, so the shaker is in place before that phase begins.
void GameManager::AddSeasoning() {
    TasteInstructionParent->SetActive(false);
    Tweens::PlayBackwards(G::TWEEN_CHOOSE_WATER);
    tapPanel->toAddSeasoning(false);
    tapPanel->TasteTipsGroupShow(false);
    if (!levelData || levelData->materialType == 0) {
        CloseMould();
        return;
    }
    engine::GameObject* shaker = SeasoningParent.Get();
    shaker->transform()->SetLocalPosition(SHAKER_START);
    // The id and the disabled auto-kill belong together: InvokePlayBack finds this finished tween
    // by its id and runs it backwards to take the shaker away.
    Tweens::LocalMove(shaker, SHAKER_IN_PLACE, 0.8f)
        .SetId(G::TWEEN_ADD_SEASONING)
        .SetAutoKill(false)
        .OnComplete([this] {
            SetPhase(GamePhase::AddSeasoning);
            TapPanel* p = tapPanel.Get();
            p->HoldToOpen->SetActive(true);
            if (auto* text = p->HoldToOpenText()) text->SetText("HOLD TO SCATTER");
            p->HoldToOpen->transform()->SetLocalPosition(SCATTER_PROMPT_POSITION);
        });
}

// Switches topping by sending the shaker in again from the side. The index is saved first because
// ToppingName reads it back at every scatter. The phase stays Waiting for the two seconds of the
// slide. curAddSeasonCount is left alone, so a switch grants no extra actions.
void GameManager::ChooseSeasoningButtonOnClick(int index) {
    engine::SaveStore::SetInt(G::GAME_SEASONING, index);
    engine::GameObject* shaker = SeasoningParent.Get();
    shaker->transform()->SetLocalPosition(SHAKER_START);
    SetPhase(GamePhase::Waiting);
    Tweens::LocalMove(shaker, SHAKER_IN_PLACE, 2.0f)
        .SetId(G::TWEEN_ADD_SEASONING)
        .SetAutoKill(false)
        .OnComplete([this] { SetPhase(GamePhase::AddSeasoning); });
}

// A touch counts as one action, in the same counter as the shakes. The action that reaches the
// limit drops nothing: counting from 0 with a limit of 10, nine actions scatter and the tenth only
// schedules the closing.
void GameManager::AddSeasoningStart() {
    tapPanel->HoldToOpen->SetActive(false);
    curAddSeasonCount += 1;
    if (curAddSeasonCount >= AddSeasoningCount) {
        SetPhase(GamePhase::Waiting);
        Invoke("InvokePlayBack", LEAVE_DELAY, &GameManager::InvokePlayBack);
        return;
    }
    // The upper bound is exclusive, as the palette index in SpawnSeasonings relies on, so a touch
    // drops 8 to 11 pieces; a shake, with (4, 6), drops 4 or 5.
    SpawnSeasonings(*this, engine::Random::Range(8, 12));
}

// Expects to be called once per frame while the finger is down, since each call adds one frame's
// time to the shake interval.
void GameManager::AddSeasoningDone() {
    // The shaker follows the finger from side to side over the mould.
    engine::Camera* camera = engine::Camera::main();
    if (engine::GameObject* shaker = SeasoningParent.Get(); camera) {
        Vector3 pointer = PointerPosition();
        shaker->transform()->SetPosition(camera->ScreenToWorldPoint({pointer.x, pointer.y, POINTER_DEPTH}));
        // Only x is taken from the finger, and it is clamped in the parent's units: a finger that
        // maps to local x 1.5 leaves the shaker at 0.7.
        Vector3 local = shaker->transform()->localPosition();
        shaker->transform()->SetLocalPosition({engine::Mathf::Clamp(local.x, SHAKER_MIN_X, SHAKER_MAX_X),
                                               SHAKER_IN_PLACE.y, SHAKER_IN_PLACE.z});
    }
    // The call that fills the interval still returns, and the next one shakes. With frames of 0.03
    // s, the seventh call brings the sum to 0.21 and the eighth shakes.
    if (intervalSeasoning < SHAKE_INTERVAL) {
        intervalSeasoning += engine::Time::deltaTime();
        return;
    }
    ShakeDown(seasoningContainer.Get());
    ShakeDown(fixedSeasoning.Get());
    intervalSeasoning = 0;
    curAddSeasonCount += 1;
    if (curAddSeasonCount < AddSeasoningCount) {
        SpawnSeasonings(*this, engine::Random::Range(4, 6));
    } else {
        // Leaving the AddSeasoning phase at once keeps AddSeasoningUp from offering the next
        // button during the half second before the mould closes.
        SetPhase(GamePhase::Waiting);
        Invoke("InvokePlayBack", LEAVE_DELAY, &GameManager::InvokePlayBack);
    }
    if (!isShakeSeasoning) {
        isShakeSeasoning = true;
        if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(audio->shakeNut, 0, 1);
        timer += engine::Time::deltaTime();
        if (timer > duration) {
            engine::Haptics::Pulse(0.5f);
            timer = 0;
        }
    }
}

// The player may finish early, but only after at least four actions. At the limit the phase is
// already Waiting, so no button appears for a step that ends by itself.
void GameManager::AddSeasoningUp() {
    if (curAddSeasonCount > 3 && gp == GamePhase::AddSeasoning) tapPanel->toNext(true);
}

void GameManager::InvokePlayBack() {
    tapPanel->HoldToOpen->SetActive(false);
    Tweens::PlayBackwards(G::TWEEN_ADD_SEASONING);
    tapPanel->toNext(false);
    CloseMould();
}

// Hides the pieces rather than destroying them, including any without a controller. It reads
// isTrigger as it stands now, so it must run after the pieces have had time to land. Handles whose
// piece has gone are skipped.
void GameManager::DestoryUnTriggerSeasoning() {
    for (const auto& handle : seasonings) {
        engine::GameObject* piece = handle.Get();
        if (!piece) continue;
        auto* controller = piece->GetComponent<SeasoningController>();
        if (!controller || !controller->isTrigger) piece->SetActive(false);
    }
}

}  // namespace game
