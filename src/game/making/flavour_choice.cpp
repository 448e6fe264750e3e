// Flavour emitters: every pour gets a new emitter in the colour of the picked flavour, and the
// bottle slides over the region to be filled.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/texture2d.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_emitter_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "engine/fluid/particle_renderer_component.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/text.hpp"
#include "engine/store/save_store.hpp"
#include "engine/tween/tweens.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/emitter_parent_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"

namespace game {

using engine::Log;
using engine::SaveStore;
using engine::Str;

namespace {

// Works through EmitterParentController::OnInit, which shows the bottle and the rig and moves the
// rig back to its first recorded position. A rig without that controller is left as it is, but the
// rig itself must not be null.
void ResetRig(engine::GameObject* rig) {
    if (auto* controller = rig->GetComponent<EmitterParentController>()) controller->OnInit();
}

/// Full alpha, same red, green and blue.
void MakeOpaque(engine::GameObject* object) {
    if (!object) return;
    if (auto* image = object->GetComponent<engine::Image>()) image->color.a = 1;
}

}  // namespace

void GameManager::InitEmitter() {
    ResetRig(EmitterParent.Get());
    // No flavour button is filled yet, so this first emitter has the cleared colour and only
    // stands in as the current emitter until the first pick.
    SetEmitterColor(emitterColors[0]);
}

// Each call adds a new emitter under EmitterOutlet and makes it the current one. Emitters of
// earlier pours are not removed here; they stay listed in curEmitters, and their renderers in
// OPRS.
void GameManager::SetEmitterColor(engine::Color color) {
    engine::GameObject* emitter =
        engine::Resources::Instantiate("EmitterPrefab/Emitter", EmitterOutlet->transform());
    // Without an emitter the function stops before any pour state changes, so curEmitter, pourTime
    // and the material colours keep their earlier values.
    if (!emitter) return;
    auto* fluidEmitter = emitter->GetComponent<engine::FluidEmitterComponent>();
    auto* particles = emitter->GetComponent<engine::ParticleRendererComponent>();
    if (!fluidEmitter || !particles)
        Log::Error("EmitterPrefab/Emitter needs a FluidEmitterComponent and a ParticleRendererComponent");
    if (fluidEmitter) {
        fluidEmitter->SetSolver(os.Get());
        // Three particle budgets, one per pour; a later pour keeps the last budget.
        size_t pour = static_cast<size_t>(std::max(curEmitterIndex, 0));
        // The index is held in range from both ends: -1 was raised to 0 before the cast, since as
        // a size_t it would turn into a huge number and pick the last budget, and with three
        // budgets pour index 5 becomes min(5, 2) = 2.
        fluidEmitter->SetParticleCount(EmitterNums[std::min(pour, std::size(EmitterNums) - 1)]);
    }
    // The camera receives the whole list rather than just the new renderer, so the liquid of
    // earlier pours is handed over again along with this one.
    if (particles) {
        OPRS.push_back(particles);
        if (auto* scene = GameScene::instance.Get()) scene->MainCameraAddParticle(OPRS);
        particles->particleColor = color;
    }
    curEmitter = emitter;
    curEmitters.push_back(emitter);
    pourTime = 0;
    isCanNextWater = false;
    for (const auto& material : {EmitterColor, PopsicleColor, GrooveColor})
        if (material) material->SetColor(color);
}

// Turns a tap into a pour: check the button's data, score the flavour, dress the bottle, create
// the emitter, then let ChooseWater slide the rig. The checks come before scoring and emitter
// creation, so a button with bad data neither scores nor adds an emitter.
void GameManager::ChooseWaterButtonOnClick(int colorType) {
    // The buttons fade out after the first click; a tap on them meanwhile picks nothing.
    if (isWaterChosen) {
        Log::Debug(Str("flavour button ", colorType, " tapped after the flavour of pour ",
                       curEmitterIndex + 1, " was chosen: ignored"));
        return;
    }
    // Blocks further taps until SetInvokeEmitter or ShowEmitterButtons clears it when the buttons
    // are offered again.
    isWaterChosen = true;
    TapPanel& panel = *tapPanel;
    panel.tasteTips->gameObject()->SetActive(false);
    for (engine::Transform* button : panel.EmitterButtons->transform()->children())
        if (auto* animator = button->gameObject()->GetComponent<engine::Animator>())
            animator->SetEnabled(true);
    // The flavour behind a button is read from the save store, under the key prefix followed by
    // the button number; an empty result means that nothing was stored.
    std::string name = SaveStore::GetString(G::GAME_TASTE_WATER + std::to_string(colorType), "");
    if (name.empty()) {
        Log::Error("没有保存该口味的名字");
        return;
    }
    // This guards the indexing of emitterColors further down.
    if (colorType < 0 || colorType >= static_cast<int>(std::size(emitterColors))) {
        Log::Error(Str("flavour button ", colorType, " has no colour slot"));
        return;
    }
    const GameData& gd = *G::dc().gd;
    std::shared_ptr<Popsicle> picked = gd.popsiclesDictByName.Find(name);
    if (!picked) {
        Log::Error(Str("flavour \"", name, "\" of button ", colorType, " is not configured"));
        return;
    }
    if (!levelData) return;  // no level was configured: start-up stopped before play
    std::optional<std::vector<int>> order = levelData->TasteOrders();
    pickedTasteColor = picked->popsicleColor;

    // Flavours score only if ShowMouldInvoke saved that the right mould was picked, and only while
    // the level's order has an entry for this pour.
    if (SaveStore::GetInt(G::GAME_RESULT_MODEL, 0) == 1 && order && curEmitterIndex >= 0 &&
        curEmitterIndex < static_cast<int>(order->size())) {
        std::shared_ptr<Popsicle> wanted = gd.popsiclesDict.Find((*order)[curEmitterIndex]);
        if (wanted && wanted->popsicleTasteName == name) {
            correctWaterCount += 1;
            SaveStore::SetInt(G::Game_RESULT_TASTE, SaveStore::GetInt(G::Game_RESULT_TASTE, 0) + 1);
            // The star needs a match on every pour. With an order of three flavours and a count
            // that starts at 0, three matches reach 3 and earn it; one wrong pick ends at 2 and
            // does not.
            if (correctWaterCount == static_cast<int>(order->size()))
                SaveStore::SetInt(G::GAME_RESULT_STAR, SaveStore::GetInt(G::GAME_RESULT_STAR, 0) + 1);
        }
    }

    if (auto* renderer = bottle->GetComponent<engine::MeshRenderer>())
        if (auto* material = renderer->material())
            material->SetTexture(
                "_MainTex", engine::Resources::Load<engine::Texture2D>("SpritePrefab/BottleTexture/" + name));
    if (auto sprite = engine::Resources::Load<engine::Sprite>("SpritePrefab/Taste/" + name))
        quadEmitter->SetTexture("_MainTex", sprite->texture);
    ResetRig(EmitterParent.Get());
    if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(audio->buttonClick, 0, 1);
    // Waiting holds while the rig slides; the end of the slide in ChooseWater switches to
    // PourWater.
    SetPhase(GamePhase::Waiting);

    SetEmitterColor(emitterColors[colorType]);
    pickedColors.push_back(emitterColors[colorType]);
    curColorType = colorType;
    // The slide in ChooseWater starts from wherever the rig stands, so it has to be back at its
    // start position first.
    ResetRig(EmitterParent.Get());
    ChooseWater();
    panel.TasteTipsGroupShow(true);
    panel.SettingTasteTipIcon(name);
    panel.SettingTastTipFillValue(0);
}

// Slides the rig along its local x to the front entry of emitterPosX, and opens pouring only when
// it has arrived. With an empty list nothing moves and the phase stays as it was.
void GameManager::ChooseWater() {
    if (emitterPosX.empty()) return;
    engine::Tweens::LocalMoveX(EmitterParent, emitterPosX[0], 0.3f)
        .SetId(G::TWEEN_CHOOSE_WATER)
        .SetAutoKill(false)
        .OnComplete([this] {
            TapPanel* panel = tapPanel.Get();
            // The pour index counts from 0 and the panel gets it plus one, so the first pour
            // passes 1; SetInvokeEmitter passes 0 before any flavour is picked.
            panel->InitPopsicleUI(curEmitterIndex + 1);
            isFirstPourWater = false;
            isFirstChooseWater = false;
            // After three colours the cap flag keeps its value.
            if (beAddedColorLst.size() != 3) isFinishPour = false;
            SetPhase(GamePhase::PourWater);
            panel->HoldToOpen->SetActive(true);
            if (auto* prompt = panel->HoldToOpenText()) prompt->SetText("HOLD TO SQUEEZE");
        });
}

// Offers the flavour buttons for the next pour while emitterPosX still holds a position, and moves
// the highlight to the region whose turn it is. Once the list is empty it hides the buttons and
// the tip instead.
void GameManager::ShowEmitterButtons() {
    if (!emitterPosX.empty()) SetEmitterTagPosition();
    bool regionsLeft = !emitterPosX.empty();
    engine::GameObject* buttons = tapPanel->EmitterButtons.Get();
    engine::GameObject* tips = tapPanel->tasteTips->gameObject();
    buttons->SetActive(regionsLeft);
    tips->SetActive(regionsLeft);
    if (!regionsLeft) return;
    isWaterChosen = false;  // the buttons are back for the next pour
    for (engine::Transform* button : buttons->transform()->children()) {
        button->gameObject()->SetActive(true);
        tips->SetActive(true);
        // Alpha is put back to 1 on the button and on its first child, because the fade after the
        // last pick affects how they are drawn.
        MakeOpaque(button->gameObject());
        if (button->childCount() > 0) MakeOpaque(button->GetChild(0)->gameObject());
    }
}

}  // namespace game
