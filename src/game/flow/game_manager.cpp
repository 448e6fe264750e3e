/*
 * Runs one level from scene load to reload. Start resets the saved results, reads the level,
 * prepares the scene and customer, and creates the input interpreter last. From then on Update
 * polls that interpreter, whose callbacks reach the Control methods, and these pick a handler by
 * the current phase `gp`. What must survive the reload, such as the level number and the retry
 * flag, travels through SaveStore, because Reset loads the scene again and a new controller starts
 * from there.
 */
#include "game/flow/game_manager.hpp"

#include "engine/core/camera.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "engine/store/save_store.hpp"
#include "game/analytics/sdk_manager.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/customers/emoji.hpp"
#include "game/customers/guest.hpp"
#include "game/customers/guests.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/data/saved_progress.hpp"
#include "game/scene/game_scene.hpp"
#include "game/scene/wiring.hpp"
#include "game/ui/tap_panel.hpp"

namespace game {

using engine::Log;
using engine::SaveStore;
using engine::Str;

// The switch has no default, so a value outside the enum drops to the last line: 12 gives
// "GamePhase(12)".
std::string GamePhaseName(GamePhase phase) {
    switch (phase) {
        case GamePhase::Prepare:
            return "Prepare";
        case GamePhase::StartOpenMould:
            return "StartOpenMould";
        case GamePhase::ChooseModel:
            return "ChooseModel";
        case GamePhase::ChooseWater:
            return "ChooseWater";
        case GamePhase::Waiting:
            return "Waiting";
        case GamePhase::PourWater:
            return "PourWater";
        case GamePhase::AddSeasoning:
            return "AddSeasoning";
        case GamePhase::CloseMould:
            return "CloseMould";
        case GamePhase::Freezing:
            return "Freezing";
        case GamePhase::InsertWood:
            return "InsertWood";
        case GamePhase::FinishOpenMould:
            return "FinishOpenMould";
        case GamePhase::AddCuiPi:
            return "AddCuiPi";
    }
    return Str("GamePhase(", static_cast<int>(phase), ")");
}

// Setting the phase already in force logs nothing, so the log shows real transitions.
void GameManager::SetPhase(GamePhase phase) {
    if (phase != gp) Log::Info(Str("phase ", GamePhaseName(gp), " -> ", GamePhaseName(phase)));
    gp = phase;
}

// ---- Runtime hooks ----

void GameManager::CheckReferences() {
    // Many of these handles are used further down without a null check, for example tapPanel,
    // guests and MainLight, so a newly added field used that way belongs in this list too.
    RequireWired(*this, "GameManager",
                 {REQUIRED(MainLight),
                  REQUIRED(EmitterParent),
                  REQUIRED(EmitterOutlet),
                  REQUIRED(SeasoningParent),
                  REQUIRED(seasoningContainer),
                  REQUIRED(fixedSeasoning),
                  REQUIRED(TasteInstructionParent),
                  REQUIRED(bucket),
                  REQUIRED(chocolateEmitter),
                  REQUIRED(popsicleCamera),
                  REQUIRED(emitterTagPos),
                  REQUIRED(bottle),
                  REQUIRED(dianji1),
                  REQUIRED(dianji2),
                  REQUIRED(closeFx),
                  REQUIRED(guoZhaoHuoFx),
                  REQUIRED(douDongFx),
                  REQUIRED(perfectFx),
                  REQUIRED(explosionsFx),
                  REQUIRED(fogFx),
                  REQUIRED(EmitterColor),
                  REQUIRED(PopsicleColor),
                  REQUIRED(GrooveColor),
                  REQUIRED(quadEmitter),
                  REQUIRED(emojiBox),
                  REQUIRED(tapPanel),
                  REQUIRED(guests),
                  REQUIRED(MouldShakePos),
                  REQUIRED(popsicleCenter),
                  REQUIRED(os)});
}

void GameManager::Awake() {
    // A controller left from an unloaded scene reads as absent, so the new one takes over.
    if (!instance)
        instance = this;
    else if (instance.Get() != this)
        engine::GameObject::Destroy(gameObject());
    // Loading happens in Awake because Start reads the configuration, for example the global
    // opening ranges in SetOpeningWindow.
    G::dc().Load();
}

void GameManager::Start() {
    if (instance.Get() != this) return;  // a second controller, destroyed at the end of this frame
    GameDataInit();
    // Leaving here keeps userInput null, which is how Update knows that start-up did not finish.
    if (!levelData) {
        Log::Error("no level is configured: the level cannot start");
        return;
    }
    if (auto* scene = GameScene::instance.Get()) scene->OnInit();
    GameSceneInit();
    tapPanel->OnInit();
    Prepare();
    SDKManager::LogAchievedLevelEvent("level" + std::to_string(SavedLevel()));
    if (auto* audio = AudioManager::instance.Get())
        audio->PlayLoopSfx_gentleWave(audio->gentleWaveClip, audio->amibienceClip, 0.5f);
    // The callbacks capture `this`; the controller owns the interpreter, so they do not outlive
    // it.
    userInput = std::make_unique<UserInput>([this](float x, float y) { ControlStart(x, y); },
                                            [this](float x, float y) { ControlMove(x, y); },
                                            [this](float x, float y) { ControlStationary(x, y); },
                                            [this](float x, float y) { ControlEnd(x, y); });
    GameCameraAndLightInit();
    DisablePostProcess();
}

void GameManager::Update() {
    if (!userInput) return;  // start-up did not run (no level)
    switch (gp) {
        case GamePhase::FinishOpenMould:
            return;  // the lolly is being shown: input is not read
        // The phase was read before the input, so the freezing window still advances in this frame
        // even if a gesture changes the phase.
        case GamePhase::Freezing:
            userInput->UserControl();
            FreezingStart();
            return;
        default:
            userInput->UserControl();
            return;
    }
}

// ---- Start-up ----

void GameManager::GameDataInit() {
    SetPhase(GamePhase::Prepare);
    curEmitters.clear();
    OPRS.clear();
    beAddedColorLst.clear();
    pickedColors.clear();
    seasonings.clear();
    for (int i = 0; i < 3; ++i) {
        emitterColors[i] = engine::Color::clear();
        // Indexing is valid because the three lists are created with three entries; a mould chosen
        // later replaces them.
        emitterSpeeds[i] = emitterSizes[i] = EmitterTimes[i] = 0;
    }
    // The store outlives the scene, so without these writes the previous level's stars, mould,
    // taste and dip results would carry over into this one.
    SaveStore::SetInt(G::GAME_SAUCE_TOUCH, 0);
    SaveStore::SetInt(G::GAME_RESULT_STAR, 0);
    SaveStore::SetInt(G::GAME_RESULT_MODEL, 0);
    SaveStore::SetInt(G::Game_RESULT_TASTE, 0);
    SaveStore::SetFloat(G::GAME_SAUCE_HEIGHT, G::SAUCE_HEIGHT_NONE);
    SaveStore::SetFloat(G::GAME_CUR_CUIPI_SCORE, 0);
    LevelDataInit();
    AddSeasoningCount = 15;
    AddIceWaterMaxTime = 4;
    // SetOpeningWindow dereferences levelData, so it is skipped when no level was found; Start
    // then reports that.
    if (levelData) SetOpeningWindow();
}

namespace {

/// A uniform draw between the two entries of a range list, both ends included. A list without two
/// entries is a configuration error: it is logged and the entries it has are used.
float DrawFromRange(const std::vector<float>& range, const char* name) {
    if (range.size() >= 2) return engine::Random::Range(range[0], range[1]);
    // A list holding just 3 yields 3, and an empty one yields 0.
    Log::Error(Str("userControl.", name, " needs two entries (lowest, highest), has ", range.size()));
    return range.empty() ? 0.0f : range[0];
}

}  // namespace

void GameManager::SetOpeningWindow() {
    // A length of exactly 0 in the level record means the level has no window of its own, and all
    // three values are drawn from the global ranges.
    if (levelData->openMouldMaxTimer == 0) {
        const UserControl& uc = G::dc().gd->userControl;
        openMouldMaxTimer = DrawFromRange(uc.globalRandomOpenMouldMaxTime, "globalRandomOpenMouldMaxTime");
        openMouldOriginValue =
            DrawFromRange(uc.globalRandomOpenMouldOriginValue, "globalRandomOpenMouldOriginValue");
        openMouldEndValue = DrawFromRange(uc.globalRandomOpenMouldEndValue, "globalRandomOpenMouldEndValue");
        return;
    }
    openMouldMaxTimer = levelData->openMouldMaxTimer;
    const std::vector<float>& limit = levelData->openMouldLimit;
    if (limit.empty()) Log::Error(Str("level ", levelData->id, ": openMouldLimit needs at least one entry"));
    openMouldOriginValue = limit.empty() ? 0.0f : limit[0];
    // Without a second entry the good part runs to the end of the window: a length of 10 s with
    // the single limit 0.4 makes it last from 4 s to 10 s.
    openMouldEndValue = limit.size() >= 2 ? limit[1] : 1.0f;
}

void GameManager::GameSceneInit() {
    InitEmitter();
    explosionsFx->SetActive(false);
    // The fog object stays active and is merely shrunk to nothing, unlike the explosion and the
    // camera, which are switched off.
    fogFx->transform()->SetLocalScale({0, 0, 0});
    popsicleCamera->SetActive(false);
}

void GameManager::Prepare() {
    curGuest = guests->CreatGuest();
    StartCoroutine(SetExpression());
    // On a retry the customer already stands at the counter.
    bool retry = SaveStore::GetInt(G::GAME_RESET, 0) == 1;
    Invoke("AfterMove", retry ? 2.0f : 4.0f, &GameManager::AfterMove);
    // The flag is cleared once it has been read, so a later load counts as a retry only if Reset
    // sets it again.
    SaveStore::SetInt(G::GAME_RESET, 0);
}

// Until this runs the phase is Prepare, in which the Control methods drop every gesture.
void GameManager::AfterMove() {
    tapPanel->gameObject()->SetActive(true);
    SetPhase(GamePhase::StartOpenMould);
}

// Records the resting poses and light level. It has to run before MoveMainLight, which changes the
// light's rotation and intensity, or the turned light would be recorded as the original.
void GameManager::GameCameraAndLightInit() {
    if (auto* camera = engine::Camera::main()) {
        origCameraPos = camera->transform()->position();
        origCameraRot = camera->transform()->rotation();
    }
    origMainLightRot = MainLight->transform()->rotation();
    if (auto* lamp = MainLight->GetComponent<engine::Light>()) origLightIntensity = lamp->intensity;
    mouldOriginPos = MouldShakePos->position();
    if (auto* scene = GameScene::instance.Get()) popsicleOriginPos = scene->popsiclePos->position();
}

void GameManager::DisablePostProcess() {
    if (auto* camera = engine::Camera::main()) camera->postProcessing = false;
}

engine::Routine GameManager::MoveMainLight() {
    // The routine ends with its controller, and the light belongs to the same scene.
    engine::Transform* lightTransform = MainLight->transform();
    engine::Quaternion startRot = lightTransform->localRotation();
    engine::Quaternion targetRot = engine::Quaternion::Euler(G::MAKING_LIGHT_EULER);
    engine::Handle<engine::Light> light = MainLight->GetComponent<engine::Light>();
    float startIntensity = light ? light->intensity : 0.0f;
    const float targetIntensity = 0.8f;
    float elapsed = 0;
    const float turnDuration = 0.5f;
    while (elapsed < turnDuration) {
        elapsed += engine::Time::deltaTime();
        co_await engine::EndOfFrame();
        // The clamp makes the last step land exactly on the target even when a frame overshoots
        // 0.5 s. At 0.1 s t is 0.2, so an intensity that started at 1.0 has reached 0.96.
        float t = engine::Mathf::Clamp01(elapsed / turnDuration);
        lightTransform->SetLocalRotation(engine::Quaternion::Slerp(startRot, targetRot, t));
        // The handle is tested again after each suspension, since the light may have gone
        // meanwhile.
        if (light) light->intensity = engine::Mathf::Lerp(startIntensity, targetIntensity, t);
    }
}

// One wink per run, after which the routine starts itself again. isWinking is tested just at the
// top, so a wink under way still returns to Idle before the chain stops. The guest is looked up
// afresh after the wait because it may have left.
engine::Routine GameManager::SetExpression() {
    if (isWinking) co_return;
    if (auto* guest = curGuest.Get()) guest->SetExpression(Expression::Wink);
    co_await engine::Wait(0.1f);
    if (auto* guest = curGuest.Get()) guest->SetExpression(Expression::Idle);
    co_await engine::Wait(static_cast<float>(engine::Random::Range(3, 5)));
    StartCoroutine(SetExpression());
}

void GameManager::Reset(bool isNext) {
    SaveStore::Batch batch;
    SaveStore::SetInt(G::GAME_RESET, isNext ? 0 : 1);
    // With level 7 just won, outcomeSavedLevel is 7 and the store already holds 8: going on leaves
    // 8, a replay writes 7 back. With no outcome saved, going on moves 7 to 8 and a replay changes
    // nothing.
    if (outcomeSavedLevel > 0) {
        // The next level was saved with the reward; a replay goes back to the level just played.
        if (!isNext) SaveStore::SetInt(G::GAME_LEVEL, outcomeSavedLevel);
    } else if (isNext) {
        // The level number grows without bound, but a 32-bit counter must not wrap to negative.
        SaveStore::SetInt(G::GAME_LEVEL, SaturatingAdd(SavedLevel(), 1));
    }
    // Committed before the scene load, because the next controller reads the level and the retry
    // flag from the store.
    batch.Commit();
    engine::SceneManager::LoadScene(Scenes::INDEX_SCENE);
}

// ---- Gesture routing: each phase takes what it accepts, the others drop the gesture ----

void GameManager::ControlStart(float, float) {
    switch (gp) {
        case GamePhase::StartOpenMould:
            StartOpenMould();
            break;
        case GamePhase::PourWater: {
            // The tag marks the outlet's screen point from the first frame of pouring.
            if (auto* camera = engine::Camera::main())
                tapPanel->emitterTag->transform()->SetPosition(
                    camera->WorldToScreenPoint(emitterTagPos->transform()->position()));
            PourWaterStart();
            break;
        }
        case GamePhase::AddSeasoning:
            AddSeasoningStart();
            break;
        case GamePhase::AddCuiPi:
            AddCuiPiStart();
            break;
        default:
            break;
    }
}

void GameManager::ControlMove(float, float) {
    switch (gp) {
        case GamePhase::PourWater:
            PourWater();
            break;
        case GamePhase::AddSeasoning:
            // Despite its name, this runs on every held frame, not at the end of the gesture.
            AddSeasoningDone();
            break;
        case GamePhase::AddCuiPi:
            // Raised by holding, not by the first touch, and raised again on each held frame until
            // ControlEnd lowers it.
            isCuiPiMovingDown = true;
            AddCuiPi();
            break;
        default:
            break;
    }
}

void GameManager::ControlStationary(float x, float y) {
    // Holding still and moving are one gesture in every phase.
    ControlMove(x, y);
}

// The phase at the moment of release decides. If it changed while the finger was down, the handler
// of the earlier phase gets no release call: a press begun in PourWater that ends in another phase
// never reaches PourWaterUp.
void GameManager::ControlEnd(float, float) {
    switch (gp) {
        case GamePhase::PourWater:
            PourWaterUp();
            break;
        case GamePhase::AddSeasoning:
            AddSeasoningUp();
            break;
        case GamePhase::AddCuiPi:
            // Lowered before the handler is called, so whatever that starts already sees the
            // finger as lifted.
            isCuiPiMovingDown = false;
            AddCuiPiUp();
            break;
        default:
            break;
    }
}

}  // namespace game
