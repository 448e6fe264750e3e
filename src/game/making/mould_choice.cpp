// Mould choice: the first tap opens the box and moves the camera; the mould buttons appear.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/animator.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/text.hpp"
#include "engine/store/save_store.hpp"
#include "engine/tween/tweens.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/customers/guests.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/model_controller.hpp"
#include "game/making/mould_controller.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"
#include "game/ui/taste_instruction_controller.hpp"

namespace game {

using engine::Log;
using engine::SaveStore;
using engine::Str;
using engine::Tweens;

namespace {

/// Puts a freshly chosen mould body in its start pose under its parent (no turn, at the parent's
/// origin, a fifth of its size) and grows it to full size.
engine::Tween PlaceGrowingBody(engine::GameObject* body) {
    body->transform()->SetLocalEulerAngles({0, 0, 0});
    body->transform()->SetLocalPosition({0, 0, 0});
    body->transform()->SetLocalScale(engine::Vector3::one() * 0.2f);
    // The tween is returned so that the caller can wait for it: ShowMouldInvoke starts the flavour
    // step when the first body is full size and lets the second one simply grow.
    return Tweens::Scale(body, engine::Vector3::one(), 0.3f).SetEase(engine::Ease::OutCubic);
}

/// The mould configured with this id (the last one configured with it), or nothing.
const PopsicleModel* ModelWithId(int id) {
    // The search compares each model's own id, not the dictionary key, and runs to the end so that
    // a later match replaces an earlier one. The result is a plain pointer to a model the
    // dictionary owns, so it must not outlive that entry.
    const PopsicleModel* found = nullptr;
    for (const auto& [key, model] : G::dc().gd->popsicleModelsDict)
        if (model->id == id) found = model.get();
    return found;
}

}  // namespace

// Starts the camera move, the opening of the box and its turn together. The camera move carries
// the flow on: its completion calls ChooseMould, which shows the mould buttons.
void GameManager::StartOpenMould() {
    guests->GuestTargerIcon->gameObject()->SetActive(false);
    tapPanel->HoldToOpen->SetActive(false);
    if (auto* camera = engine::Camera::main()) {
        // Both camera tweens are relative, so the values are added to the pose the camera has now
        // and are not a fixed target.
        Tweens::LocalRotate(camera, {26, 0, 0}, 1.0f).SetRelative();
        Tweens::LocalMove(camera, {-0.05f, -1.2f, -2.88f}, 1.0f)
            .SetRelative()
            .SetId(G::TWEEN_MAIN_CAMERA_MOVE)
            .SetAutoKill(false)
            .OnComplete([this] { ChooseMould(); });
    }
    if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(audio->closeBox, 0, 1);
    if (auto* scene = GameScene::instance.Get()) {
        scene->OpenMouldBase().SetId(G::TWEEN_OPEN_MOULD).SetAutoKill(false);
        // The guests are hidden only when the box has finished its one-second turn, so they stay
        // in view while it moves.
        Tweens::LocalRotate(scene->mouldController.Get(), {0, -50, 0}, 1.0f).SetRelative().OnComplete([this] {
            guests->gameObject()->SetActive(false);
        });
    }
    SetPhase(GamePhase::ChooseModel);
    StartCoroutine(MoveMainLight());
}

// Swaps the level and coin displays for the mould buttons once the camera has arrived. The phase
// already becomes ChooseWater here, before a mould is tapped, so that phase alone does not tell
// that a mould exists.
void GameManager::ChooseMould() {
    isWinking = true;
    if (auto* scene = GameScene::instance.Get()) scene->EnterSoildColor();
    TapPanel& panel = *tapPanel;
    panel.targetPopsicleBg->SetActive(true);
    panel.ModelButtons->SetActive(true);
    panel.modelTips->gameObject()->SetActive(true);
    panel.Level->SetActive(false);
    panel.Coin->SetActive(false);
    if (auto* camera = engine::Camera::main()) camera->postProcessing = false;
    SetPhase(GamePhase::ChooseWater);
}

// Accepts one tap, starts the button animations and leaves the real work to ShowMouldInvoke. The
// flag is set before the coroutine starts, so a second tap during its wait cannot build a second
// mould.
void GameManager::ChooseModelButtonOnClick(int modelType) {
    // The buttons fade out after the first click; a tap on them meanwhile picks nothing.
    if (isModelChosen) {
        Log::Debug(Str("mould button ", modelType, " tapped after the mould was chosen: ignored"));
        return;
    }
    isModelChosen = true;
    if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(audio->buttonClick, 0, 1);
    tapPanel->modelTips->gameObject()->SetActive(false);
    for (engine::Transform* button : tapPanel->ModelButtons->transform()->children())
        if (auto* animator = button->gameObject()->GetComponent<engine::Animator>())
            animator->SetEnabled(true);
    StartCoroutine(ShowMouldInvoke(modelType));
}

// Builds the tapped mould and loads what pouring needs: it saves the choice, compares it with the
// level's mould, creates the two bodies, copies the pour settings and finally picks the flavour
// order for the icons. It runs as a coroutine so that the tapped buttons get 0.6 seconds to
// animate first.
engine::Routine GameManager::ShowMouldInvoke(int modelType) {
    co_await engine::Wait(0.6f);
    if (!levelData) co_return;  // no level was configured: start-up stopped before play
    std::string name = TapPanel::GetSpriteName(tapPanel->ModelButtons->transform(), modelType);
    SaveStore::SetString(G::GAME_MODEL_NAME, name);
    // This is the id stored for the tapped button, or 0 if none was stored; it is replaced by the
    // level's own id further down when the mould names match.
    SaveStore::SetInt(G::GAME_MODEL_CUR_ID,
                      SaveStore::GetInt(G::GAME_MODEL_ID + std::to_string(modelType), 0));

    const GameData& gd = *G::dc().gd;
    // The level's mould is needed even if another one was tapped: it is the yardstick for the
    // choice and the fallback for the region record.
    std::shared_ptr<PopsicleModel> target = gd.popsicleModelsDict.Find(levelData->modelId);
    if (!target) {
        Log::Error(Str("level ", levelData->id, ": its mould ", levelData->modelId, " is not configured"));
        co_return;
    }
    // The comparison is by name, not by id. A match earns a star and sets the flag that
    // ChooseWaterButtonOnClick requires before it scores any flavour.
    bool rightMould = name == target->modelName;
    if (rightMould) {
        SaveStore::SetInt(G::GAME_RESULT_STAR, SaveStore::GetInt(G::GAME_RESULT_STAR, 0) + 1);
        SaveStore::SetInt(G::GAME_RESULT_MODEL, 1);
    }
    if (auto* audio = AudioManager::instance.Get()) audio->PlaySfx(audio->showModel, 0, 1);

    GameScene* scene = GameScene::instance.Get();
    if (!scene) {
        Log::Error("there is no game scene to show the mould in");
        co_return;
    }
    MouldController* box = scene->mouldController.Get();
    // An unknown mould name is logged by Resources; without a body there is nothing to pour into.
    engine::GameObject* body = engine::Resources::Instantiate("ModelPrefab/" + name, box->transform());
    if (!body) co_return;
    // The flavour buttons wait for the growth: 0.3 seconds of scaling, then 0.5 seconds more, so
    // about 0.8 seconds after the body appears.
    PlaceGrowingBody(body).OnComplete(
        [this] { Invoke("SetInvokeEmitter", 0.5f, &GameManager::SetInvokeEmitter); });
    dianji1->SetActive(true);
    dianji2->SetActive(true);
    modelObj = body;
    if (engine::GameObject* second =
            engine::Resources::Instantiate("ModelBPrefab/" + name, box->libModel->transform()))
        PlaceGrowingBody(second);

    // Speeds and sizes come from the level's mould whichever mould was tapped, while pour times
    // and positions come from the record of recordModel below.
    emitterSpeeds = target->emitterSpeeds;
    emitterSizes = target->emitterSizes;
    // Starts as the level's mould and changes only if a different mould was tapped and its saved
    // id is configured.
    const PopsicleModel* recordModel = target.get();
    if (rightMould) {
        SaveStore::SetInt(G::GAME_MODEL_CUR_ID, levelData->modelId);
    } else if (const PopsicleModel* chosen = ModelWithId(SaveStore::GetInt(G::GAME_MODEL_CUR_ID, 0))) {
        recordModel = chosen;
    }
    // Null stands for a model without a usable region record. Otherwise the pointer refers to the
    // record inside the model, so it is valid only as long as that model is.
    const RegionRecord* record = recordModel->region ? &*recordModel->region : nullptr;
    curModelCtrl = body->GetComponent<ModelController>();
    if (auto* controller = curModelCtrl.Get()) {
        controller->CheckReferences();  // used at once, before its first frame
        if (record) {
            controller->SetRegion(*record);
            EmitterTimes = record->emitterTimes;
            AddIceWaterMaxTime = record->maxPourTime;
            emitterPosX = record->emitterPosX;
        } else {
            Log::Error(Str("mould ", recordModel->id, ": region record \"", recordModel->param_,
                           "\": ", recordModel->regionError));
            // An empty list makes ChooseWater return at once and ShowEmitterButtons hide its
            // buttons, so positions from an earlier mould cannot be used with this one.
            emitterPosX.clear();
        }
    } else {
        Log::Error(Str("mould ", name, " has no ModelController on its root"));
    }
    isFirstChooseWater = true;

    // Read again because the saved id may have been replaced by the level's id above.
    int chosenId = SaveStore::GetInt(G::GAME_MODEL_CUR_ID, 0);
    std::vector<std::string> candidates;
    for (const auto& [id, level] : gd.levelDatasDict)
        if (level->modelId == chosenId) candidates.push_back(level->tasteOrder);
    if (candidates.empty()) Log::Error(Str("没有在关卡配置中找到对应的模型id", chosenId));
    // The pick counts only in the branch that has checked that candidates is not empty; with no
    // candidates it is never used as an index.
    int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
    std::string order;
    // The level's own order wins when its mould was chosen. For example, if the level uses mould 3
    // and the player took mould 5, which two other levels use, one of those two orders is drawn.
    if (levelData->modelId == chosenId)
        order = levelData->tasteOrder;
    else if (!candidates.empty())
        order = candidates[pick];
    else
        co_return;  // no level is built on this mould: the previous order and no icons
    SaveStore::SetString(G::GAME_CUR_TASTE, order);
    ShowTasteInstructions(order, record);
}

// Puts one flavour icon at each region highlight. Highlight names, flavour ids and pour positions
// are matched by index, so with the order "4,2,7" the second name gets flavour 2 and the second
// position.
void GameManager::ShowTasteInstructions(const std::string& order, const RegionRecord* record) {
    ModelController* controller = curModelCtrl.Get();
    if (!controller || !record) return;
    std::vector<std::string> flavours = SplitText(order, ',');
    const std::vector<std::string>& names = record->highlightNames;
    const std::vector<float>& offsets = record->emitterPosX;
    engine::Camera* camera = engine::Camera::main();
    engine::Transform* iconParent = TasteInstructionParent->transform();
    const GameData& gd = *G::dc().gd;
    for (size_t i = 0; i < names.size(); ++i) {
        for (engine::Transform* child : controller->gaoliangParent->transform()->children()) {
            if (child->gameObject()->name != names[i]) continue;
            // A list that is too short or an entry that is not a number gives no value; that
            // region is then logged and skipped, and the others still get their icons.
            std::optional<int> flavourId = i < flavours.size() ? ParseDecimalInt(flavours[i]) : std::nullopt;
            std::shared_ptr<Popsicle> flavour = flavourId ? gd.popsiclesDict.Find(*flavourId) : nullptr;
            std::optional<float> offset =
                i < offsets.size() ? std::optional<float>(offsets[i]) : std::nullopt;
            if (!flavour || !offset) {
                Log::Error(Str("flavour order \"", order, "\" has no flavour or offset for region ", i + 1));
                continue;
            }
            engine::GameObject* icon =
                engine::Resources::Instantiate("SpritePrefab/TasteInstruction", iconParent);
            if (!icon) continue;
            if (auto* instruction = icon->GetComponent<TasteInstructionController>())
                instruction->SetIcon(flavour->popsicleTasteName);
            // The icon is first put on the highlight's screen point and then shifted in its
            // parent's local units, so this order matters. A pour position of 0.5 gives 0.5 *
            // 230.3 - 10 = 105.15 in x and -124 in y.
            if (camera) icon->transform()->SetPosition(camera->WorldToScreenPoint(child->position()));
            // The pour position is the region's mould x, and the mould's +x is the screen's right.
            icon->transform()->SetLocalPosition(icon->transform()->localPosition() +
                                                engine::Vector3{*offset * 230.3f - 10, -124, 0});
            // Zero scale is set before the tween so that the icon grows from nothing.
            icon->transform()->SetLocalScale({0, 0, 0});
            Tweens::Scale(icon, engine::Vector3::one(), 0.8f);
        }
    }
}

// Opens the first flavour choice once the mould has grown. It clears isWaterChosen, without which
// ChooseWaterButtonOnClick would ignore the tap; for later pours ShowEmitterButtons does the same.
void GameManager::SetInvokeEmitter() {
    isWaterChosen = false;
    tapPanel->EmitterButtons->SetActive(true);
    tapPanel->tasteTips->gameObject()->SetActive(true);
    tapPanel->InitPopsicleUI(0);
    isFirstChooseWater = false;
    SetEmitterTagPosition();
}

// Lights the highlight of the region that curEmitterIndex points to and turns its siblings off.
// The names come from the configured model with the saved id, the objects from the mould body in
// the scene.
void GameManager::SetEmitterTagPosition() {
    engine::GameObject* body = modelObj.Get();
    ModelController* controller = body ? body->GetComponent<ModelController>() : nullptr;
    engine::GameObject* highlights = controller ? controller->gaoliangParent.Get() : nullptr;
    int chosenId = SaveStore::GetInt(G::GAME_MODEL_CUR_ID, 0);
    bool matched = false;
    for (const auto& [id, model] : G::dc().gd->popsicleModelsDict) {
        if (model->id != chosenId) continue;
        // Set before the skips below, so the error at the end reports only an id that no model
        // has, not a missing highlight parent or region record.
        matched = true;
        if (!highlights || !model->region) continue;
        const std::vector<std::string>& names = model->region->highlightNames;
        // After the last region there is no name to look up, so the highlights stay as they are.
        if (curEmitterIndex >= static_cast<int>(names.size())) continue;
        for (engine::Transform* child : highlights->transform()->children()) {
            // With three names and index 1, only the child bearing the second name is switched on,
            // and curGaoLiang then refers to it.
            bool next = child->gameObject()->name == names[curEmitterIndex];
            child->gameObject()->SetActive(next);
            if (next) curGaoLiang = child->gameObject();
        }
    }
    if (!matched)
        Log::Error(Str("当前模具名字为", SaveStore::GetString(G::GAME_MODEL_NAME, ""), " 在配置中没有找到"));
}

}  // namespace game
