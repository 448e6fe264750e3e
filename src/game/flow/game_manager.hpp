#pragma once
// The level controller: one per load of the game scene. It loads the configuration, chooses the
// level, sets up the scene, the panel and the customer, then runs the level as a phase machine:
// every frame it polls the input interpreter and routes its gestures to the handler of the
// current phase. Handlers of each step of play live in game/making/<step>.cpp.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/material.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/routine.hpp"
#include "game/data/game_data.hpp"
#include "game/flow/user_input.hpp"

namespace engine {
class FluidSolverComponent;
class ParticleRendererComponent;
struct FluidContact;
}  // namespace engine

namespace game {

class TapPanel;
class Guests;
class Guest;
class Emoji;
class GameScene;
class ModelController;
class PopsicleSetting;
class EmitterParentController;

/// The level's phase. The values are part of the saved-state contract of tests and tools.
enum class GamePhase : int {
    Prepare = 0,
    StartOpenMould = 1,
    ChooseModel = 2,
    ChooseWater = 3,
    Waiting = 4,
    PourWater = 5,
    AddSeasoning = 6,
    CloseMould = 7,
    Freezing = 8,
    InsertWood = 9,
    FinishOpenMould = 10,
    AddCuiPi = 11,
};

/// "Prepare", "StartOpenMould", …; "GamePhase(<n>)" for a value out of range.
std::string GamePhaseName(GamePhase phase);

class GameManager : public engine::Behaviour {
  public:
    /// The live level controller (empty once its scene is unloaded).
    static inline engine::Handle<GameManager> instance;

    // ---- Scene data (assigned by the scene; never by code) ----
    std::vector<std::shared_ptr<engine::Prefab>> guestPrefabs;  // only the count is read
    engine::Handle<engine::GameObject> MainLight;  // the room's sun; it turns over the box while making
    engine::Handle<engine::GameObject> EmitterParent,
        EmitterOutlet;  // the flavour bottle's rig and its nozzle
    /// The topping shaker, its loose contents and the pieces fixed inside it.
    engine::Handle<engine::GameObject> SeasoningParent, seasoningContainer, fixedSeasoning;
    engine::Handle<engine::GameObject> TasteInstructionParent;    // holds the flavour icons over the regions
    engine::Handle<engine::GameObject> bucket, chocolateEmitter;  // the chocolate dip's bucket and its pour
    engine::Handle<engine::GameObject> popsicleCamera;            // draws the finished lolly on the result
    engine::Handle<engine::GameObject> emitterTagPos;             // where the pour's flavour tag points
    engine::Handle<engine::GameObject> bottle;                    // the squeezed flavour bottle
    engine::Handle<engine::GameObject> dianji1, dianji2;  // (点击, "tap") the tap marks at the box's two ends
    /// Effects: the lid's puff, the too-late warning, the shake (抖动) of freezing, a perfect dip.
    engine::Handle<engine::GameObject> closeFx, guoZhaoHuoFx, douDongFx, perfectFx;
    /// Objects carrying the explosion and fog particle effects.
    engine::Handle<engine::GameObject> explosionsFx, fogFx;
    /// Materials tinted with the picked flavour (the liquid, the lolly, the mould's grooves) and the
    /// bottle's label.
    std::shared_ptr<engine::Material> EmitterColor, PopsicleColor, GrooveColor, quadEmitter;
    engine::Handle<Emoji> emojiBox;  // the customer's mood bubble
    engine::Handle<TapPanel> tapPanel;
    engine::Handle<Guests> guests;                     // the customers' spawner
    engine::Handle<engine::Transform> MouldShakePos;   // the mould box's shaking mount
    engine::Handle<engine::Transform> popsicleCenter;  // the lolly's middle, for the view on it
    /// The fluid solver the emitters join; its collision event feeds the contact watch.
    engine::Handle<engine::FluidSolverComponent> os;
    int previousLevelLength = 3;

    // ---- Phase, level and customer ----
    GamePhase gp = GamePhase::Prepare;  // the game phase
    std::shared_ptr<LevelData> levelData;
    std::unique_ptr<UserInput> userInput;
    engine::Handle<Guest> curGuest;  // the customer of this level
    bool isWinking = false;          // the customer has stopped winking (the mould choice began)
    /// The level whose outcome (its reward and the next level's number) the result panel has
    /// saved, 0 until then; `Reset` then only undoes the advance for a replay.
    int outcomeSavedLevel = 0;

    // ---- Captured at start-up ----
    engine::Vector3 origCameraPos{};
    engine::Quaternion origCameraRot{};
    engine::Quaternion origMainLightRot{};
    float origLightIntensity = 0;
    engine::Vector3 mouldOriginPos{};
    engine::Vector3 popsicleOriginPos{};

    // ---- Set at start-up from the level record ----
    /// The opening window: its length, where its good part starts and ends (fractions).
    float openMouldMaxTimer = 0, openMouldOriginValue = 0, openMouldEndValue = 0;
    int AddSeasoningCount = 15;           // shakes of toppings a level allows
    float AddIceWaterMaxTime = 4;         // the pour's time cap (seconds)
    engine::Color emitterColors[3] = {};  // the colours of the three flavour buttons
    /// Lists (three zeros at start-up) that the chosen mould replaces; empty speeds mean the
    /// global emitter speed and size serve every pour.
    std::vector<float> emitterSpeeds = std::vector<float>(3), emitterSizes = std::vector<float>(3),
                       EmitterTimes = std::vector<float>(3);
    std::vector<engine::Handle<engine::GameObject>> curEmitters;  // the flavour emitters made this level
    /// The particle renderers of every emitter made in the level, in creation order.
    std::vector<engine::Handle<engine::ParticleRendererComponent>> OPRS;
    /// The flavour colours poured so far (each new one once; every pick).
    std::vector<engine::Color> beAddedColorLst, pickedColors;
    std::vector<engine::Handle<engine::GameObject>> seasonings;  // the topping pieces dropped

    // ---- Fixed defaults ----
    float duration = 0.1f;
    int EmitterNums[3] = {280, 280, 280};  // particle budget of each pour

    // ---- Phase-handler state ----
    int curEmitterIndex = 0;                         // the pour (region) in hand, from 0
    int curColorType = 0;                            // the flavour button picked last
    int correctWaterCount = 0;                       // pours of the ordered flavour
    std::string pickedTasteColor;                    // the picked flavour's colour text
    engine::Handle<engine::GameObject> modelObj;     // the chosen mould's body
    engine::Handle<ModelController> curModelCtrl;    // the chosen mould's controller
    engine::Handle<engine::GameObject> curGaoLiang;  // (高亮) the highlight of the region poured next
    std::vector<float> emitterPosX;                  // the nozzle's x over each region still to pour
    bool isFirstChooseWater = false;                 // the first flavour of the mould is still to be picked
    /// One pick per choice: set by the first click on a mould (for the level) or on a flavour
    /// (until the flavour buttons come back for the next pour); later clicks meanwhile are ignored.
    bool isModelChosen = false, isWaterChosen = false;
    engine::Handle<engine::GameObject> curEmitter;  // the emitter of the pour in hand
    float pourTime = 0;                             // seconds squeezed in the pour in hand
    /// Pour state: its first squeeze, ended by the cap, the next pour may start, liquid reached the lolly.
    bool isFirstPourWater = false, isFinishPour = false, isCanNextWater = false, isSqueeze = false;
    float timer = 0;
    int curAddSeasonCount = 0;                         // topping shakes so far
    float intervalSeasoning = 0;                       // seconds since the last topping shake
    bool isShakeSeasoning = false;                     // the shaker's sound has played
    bool isCloseMoulding = false;                      // the lid is closing (once a level)
    float openMouldTimer = 0;                          // seconds of the opening window run
    bool isCanOpenMould = false, isFinishing = false;  // opening is possible; the decision is made
    bool isCuiPiMovingDown = false;  // (脆皮, the chocolate coat) the lolly sinks into the dip
    float cuiPiPopsicleTargetY = 0;  // the lolly's height to sink to in the dip
    bool isFinshOpenMould = false;   // the dip is finished (the lolly leaves for the customer)

    // ---- Runtime hooks ----
    void CheckReferences() override;
    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- Lifecycle and phase machine ----
    /// Every phase change goes through here; it logs "phase <Old> -> <New>" at info level.
    void SetPhase(GamePhase phase);
    void GameDataInit();
    void LevelDataInit();
    void GameSceneInit();
    void Prepare();
    void AfterMove();
    void GameCameraAndLightInit();
    void DisablePostProcess();
    engine::Routine MoveMainLight();
    engine::Routine SetExpression();
    /// Ends the level and loads the game scene again: the next level, or the same one again.
    void Reset(bool isNext);

    // ---- Gesture routing ----
    void ControlStart(float x, float y);
    void ControlMove(float x, float y);
    void ControlStationary(float x, float y);
    void ControlEnd(float x, float y);

    // ---- Mould choice (making/mould_choice.cpp) ----
    void StartOpenMould();
    void ChooseMould();
    /// Click of mould button `modelType` (0, 1, 2).
    void ChooseModelButtonOnClick(int modelType);
    engine::Routine ShowMouldInvoke(int modelType);
    void SetInvokeEmitter();
    /// Shows the highlight of the region poured next (it becomes `curGaoLiang`).
    void SetEmitterTagPosition();

    // ---- Flavour emitters (making/flavour_choice.cpp) ----
    void InitEmitter();
    void SetEmitterColor(engine::Color color);
    /// Click of flavour button `colorType` (0, 1, 2).
    void ChooseWaterButtonOnClick(int colorType);
    /// Slides the bottle over the next region and opens the pour.
    void ChooseWater();
    void ShowEmitterButtons();

    // ---- Pouring (making/pouring.cpp) ----
    /// Subscribe / unsubscribe the contact watch to the solver's collision event.
    void OnEnable() override;
    void OnDisable() override;
    void PourWaterStart();
    void PourWater();
    void PourWaterUp();
    void JudgeIsPlaySoundEffect();
    /// Ends a pour: the bottle slides home and the flavour buttons come back after 1 s.
    void EnterCloseMould();
    /// The contact watch: a contact with the dipped lolly (`G::DIPPED_LOLLY_TAG`) raises "GameSauceTouch".
    void Solve_OnCollision(engine::FluidSolverComponent& sender,
                           const std::vector<engine::FluidContact>& contacts);

    // ---- Toppings (making/toppings.cpp) ----
    /// Click of the add-topping button: the shaker comes in (or, without toppings, the lid closes).
    void AddSeasoning();
    /// Click of topping button `index`.
    void ChooseSeasoningButtonOnClick(int index);
    void AddSeasoningStart();
    void AddSeasoningDone();
    void AddSeasoningUp();
    /// Scheduled end of the topping step: the shaker leaves and the lid closes.
    void InvokePlayBack();
    /// Hides every topping piece that never touched the lolly.
    void DestoryUnTriggerSeasoning();

    // ---- Closing and freezing (making/closing.cpp) ----
    /// Closes the lid and starts the freezing; a second call in the same level does nothing.
    void CloseMould();
    void HideToNextBtn();
    void EnterFreezing();
    void InsertWood();
    void PlayCloseFx();
    /// Once the lid has shut: the liquid under it is not drawn until the lid opens again.
    void SealLiquid();
    /// Every frame in Freezing: advances the opening-time window.
    void FreezingStart();
    engine::Routine ShakeHaptics();

    // ---- Opening the mould (making/opening.cpp) ----
    /// The window ran out while opening was not yet possible (a window of 1 s or less): the
    /// decision waits for `EnterFinishOpenMould`.
    bool isOpenMouldWindowOver = false;
    void EnterFinishOpenMould();
    void MouldShakeAni();
    /// The decision: a click of the open button, or the end of the opening-time window.
    void FreezingClick();
    void FogFxAppear();
    void DestoryEmitters();
    void FinishOpenMould();

    // ---- Lolly texture baking (making/baking.cpp) ----
    /// The lolly made at a successful opening (hidden until the lid opens).
    engine::Handle<PopsicleSetting> popsicle;
    /// Creates the lolly of the chosen mould under the anchor and colours it from the pours.
    void CreateTexture();

    // ---- Dip (making/dip.cpp) ----
    void AddCuiPiStart();
    void AddCuiPi();
    void AddCuiPiUp();
    /// The lolly rises back to the hanging height over 1 s, or until the finger comes down again.
    engine::Routine CuiPiGoUp();
    /// Ends the dip: scores it and carries the lolly on to the customer. Bound to the finish button.
    void AddCuiPiFinish();

    // ---- Serving (making/serving.cpp) ----
    /// The finished lolly spins, travels to the customer's hand; the customer reacts; the result follows.
    void ShowOffPopsicle();
    void ResultPanelShow();
    /// Serving steps: the lolly is in the hand (victory sound), then the customer reacts.
    void HandOverPopsicle();
    void ReactToPopsicle();

  private:
    void SetOpeningWindow();
    // Mould choice (making/mould_choice.cpp).
    /// One flavour icon over each named highlight of the chosen mould.
    void ShowTasteInstructions(const std::string& order, const RegionRecord* record);
    // Pouring (making/pouring.cpp).
    void FinishPourByCap();
    int collisionToken_ = 0;
    engine::Handle<engine::FluidSolverComponent> subscribedSolver_;
};

}  // namespace game
