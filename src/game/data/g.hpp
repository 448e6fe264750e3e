#pragma once
// Shared constants of the game: saved-state keys, tween ids and two numbers.

#include <string>

#include "engine/core/math.hpp"

namespace game {

class DataCenter;

struct G {
    // Progress
    static constexpr const char* GAME_LEVEL = "GameLevel";
    static constexpr const char* GAME_RESET = "GameReset";
    static constexpr const char* GAME_GUEST_ID = "GuestId";
    static constexpr const char* GAME_PREVIOUS_LEVEL = "GamePreviousLevel";
    static constexpr const char* GAME_COIN = "GameCoin";
    static constexpr const char* GAME_PRICE = "GamePrice";
    // Settings
    static constexpr const char* AUDIO = "Audio";
    static constexpr const char* Haptic = "Haptic";
    // Choices of the level in play ("GameModelId" and "GameTasteWater" get the decimal index appended)
    static constexpr const char* GAME_MODEL_ID = "GameModelId";
    static constexpr const char* GAME_MODEL_CUR_ID = "GameModelCurId";
    static constexpr const char* GAME_MODEL_NAME = "GameModelName";
    static constexpr const char* POPSICLE_PROCEPURAL_INDEX = "PopsicleProcepuralIndex";
    static constexpr const char* GAME_CUR_TASTE = "GameCurTaste";
    static constexpr const char* GAME_TASTE_WATER = "GameTasteWater";
    static constexpr const char* GAME_SEASONING = "GameSeasoning";
    // Results of the level in play
    static constexpr const char* GAME_RESULT_STAR = "GameResultStar";
    static constexpr const char* GAME_RESULT_MODEL = "GameResultModel";
    static constexpr const char* Game_RESULT_TASTE = "GameResultTaste";
    static constexpr const char* GAME_CUR_CUIPI_SCORE = "GameCurCuiPiScore";
    static constexpr const char* GAME_SAUCE_TOUCH = "GameSauceTouch";
    static constexpr const char* GAME_SAUCE_HEIGHT = "GameSauceHeight";

    // Tween ids
    static constexpr const char* TWEEN_CHOOSE_WATER = "TweenChooseWater";
    static constexpr const char* TWEEN_OPEN_MOULD = "TweenOpenMould";
    static constexpr const char* TWEEN_MAIN_CAMERA_MOVE = "TweenMainCameraMove";
    static constexpr const char* TWEEN_ADD_SEASONING = "TweenAddSeasoning";
    static constexpr const char* TWEEN_SEASON_SHAKE = "TweenSeasoningShake";
    static constexpr const char* TWEEN_MOULD_SHAKE_POSITION = "TweenMouldShakePosition";
    static constexpr const char* TWEEN_MOULD_SHAKE_ROTATE = "TweenMouldShakeRotate";

    /// Offset along x of the stick before it is inserted.
    static constexpr float STICK_X = 3.0f;

    /// The holder of the loaded configuration, created on first use.
    static DataCenter& dc();

    /// Coin amounts: 1000 and below as they are, then "1.00K", "1.00M", "1.00B".
    static std::string FormatNum(int num);
    /// "r,g,b" with numbers in 0..1 to a colour with alpha 1.
    static engine::Color ColorFromString(const std::string& colorS);
    /// True with the given probability.
    static bool Guess(float probability);
};

struct Scenes {
    static constexpr const char* INDEX_SCENE = "IndexScene";
};

}  // namespace game
