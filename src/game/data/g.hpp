#pragma once
// Shared constants of the game: saved-state keys, tween ids and the numbers several steps share.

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
    /// The chosen mould's region layout type ("procedural" in the design's spelling).
    static constexpr const char* POPSICLE_PROCEPURAL_INDEX = "PopsicleProcepuralIndex";
    static constexpr const char* GAME_CUR_TASTE = "GameCurTaste";
    static constexpr const char* GAME_TASTE_WATER = "GameTasteWater";  // the flavour on flavour button N
    static constexpr const char* GAME_SEASONING = "GameSeasoning";     // the topping button picked
    // Results of the level in play
    static constexpr const char* GAME_RESULT_STAR = "GameResultStar";
    static constexpr const char* GAME_RESULT_MODEL = "GameResultModel";
    static constexpr const char* Game_RESULT_TASTE = "GameResultTaste";  // pours of the ordered flavour
    static constexpr const char* GAME_CUR_CUIPI_SCORE =
        "GameCurCuiPiScore";  // the dip's error score (0: good)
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
    /// "GameSauceHeight" while the level has no chocolate line yet: above any lolly, so that the
    /// first line measured in the dip replaces it.
    static constexpr float SAUCE_HEIGHT_NONE = 1000.0f;
    /// Tag of the lolly's body while it is dipped; the fluid's contact watch counts only contacts
    /// with it.
    static constexpr const char* DIPPED_LOLLY_TAG = "test";
    /// The main light's local pose (Euler degrees) over the mould box and on the result: it turns
    /// there when the box opens, and stands there when the result shows.
    static constexpr engine::Vector3 MAKING_LIGHT_EULER{98.16f, 12.2569f, 16.8129f};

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
