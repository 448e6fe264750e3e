#pragma once
// Registers every picture of the panels as a resource, drawn on first load and kept for the
// life of the process.
//
// Families named by the configuration (moulds, flavours, ordered lollies, toppings) are served
// by prefix makers that draw any name the catalog knows and refuse (nullptr, logged by the
// resource loader) every other one. Fixed pictures have exact paths, listed below. Sprites are
// named as the game reads them back: a mould's picture is named after the mould, a topping's
// after the topping, a digit after the digit ("7", "percent").

#include <string>
#include <vector>

#include "content/sprites/sprite_catalog.hpp"

namespace content {

namespace sprite_paths {
// Families: prefix + the configured name. engine::Sprite except BOTTLE_TEXTURE (engine::Texture2D).
inline constexpr const char* MODEL = "SpritePrefab/Model/";
inline constexpr const char* TASTE = "SpritePrefab/Taste/";
inline constexpr const char* TARGET_POPSICLE = "SpritePrefab/TargetPopsicle/";
inline constexpr const char* SEASONING = "SpritePrefab/Seasoning/";
inline constexpr const char* BOTTLE_TEXTURE = "SpritePrefab/BottleTexture/";
// Grade badge digits: prefix + "0".."9" or "percent".
inline constexpr const char* GREAT_NUMBER = "SpritePrefab/great-number/";
inline constexpr const char* GOOD_NUMBER = "SpritePrefab/good-number/";
// The coin sheet of "SpritePrefab/CoinRawImage" (engine::Texture2D, four 0.5 x 0.5 frames).
inline constexpr const char* COIN_SHEET = "SpritePrefab/CoinSheet";
// The grade pictures of the grade badge (goodImage, greatImage, perfectImage).
inline constexpr const char* GRADE_GOOD = "SpritePrefab/Celebration/good";
inline constexpr const char* GRADE_GREAT = "SpritePrefab/Celebration/great";
inline constexpr const char* GRADE_PERFECT = "SpritePrefab/Celebration/perfect";
// Mood bubble pictures: prefix + "Sad", "Idle", "Happy", "Wink", "Shock", "Angery".
inline constexpr const char* EMOJI = "SpritePrefab/Emoji/";
// Settings dialog.
inline constexpr const char* SOUND_ON = "SpritePrefab/UI/SoundOn";
inline constexpr const char* SOUND_OFF = "SpritePrefab/UI/SoundOff";
inline constexpr const char* SHAKE_ON = "SpritePrefab/UI/ShakeOn";
inline constexpr const char* SHAKE_OFF = "SpritePrefab/UI/ShakeOff";
inline constexpr const char* GEAR = "SpritePrefab/UI/Gear";
inline constexpr const char* CLOSE_BUTTON = "SpritePrefab/UI/CloseButton";
// Buttons (nine-slice: draw them Sliced at any width). The coloured ones are finished pictures
// (draw them with a white image colour); PILL_BUTTON and PILL are white and grey, to be tinted by
// the image colour.
inline constexpr const char* BUTTON_GREEN = "SpritePrefab/UI/ButtonGreen";
inline constexpr const char* BUTTON_BLUE = "SpritePrefab/UI/ButtonBlue";
inline constexpr const char* BUTTON_ORANGE = "SpritePrefab/UI/ButtonOrange";
inline constexpr const char* BUTTON_PINK = "SpritePrefab/UI/ButtonPink";
inline constexpr const char* BUTTON_PURPLE = "SpritePrefab/UI/ButtonPurple";
inline constexpr const char* PILL_BUTTON = "SpritePrefab/UI/PillButton";
inline constexpr const char* PILL = "SpritePrefab/UI/Pill";
// Cards and frames (nine-slice), plates behind choice icons, bubbles.
inline constexpr const char* CARD = "SpritePrefab/UI/Card";
inline constexpr const char* TARGET_FRAME = "SpritePrefab/UI/TargetFrame";
inline constexpr const char* CHOICE_PLATE = "SpritePrefab/UI/ChoicePlate";
inline constexpr const char* WISH_BUBBLE = "SpritePrefab/UI/WishBubble";
inline constexpr const char* LEVEL_BADGE = "SpritePrefab/UI/LevelBadge";
// Stars of the result panel: the empty slot, the lit star in gold, and a white star to tint.
inline constexpr const char* STAR_FILLED = "SpritePrefab/UI/StarFilled";
inline constexpr const char* STAR_EMPTY = "SpritePrefab/UI/StarEmpty";
inline constexpr const char* STAR = "SpritePrefab/UI/Star";
// Bars, edge to edge so that fill amounts cut them true: the score bar (400 x 48) and its fill, and
// the upright pour bar (64 x 400) and its fill; the pour bar's "stop here" mark, drawn over the
// fill at 85 % of its height; the plate behind a prompt's text.
inline constexpr const char* BAR_BACK = "SpritePrefab/UI/BarBack";
inline constexpr const char* BAR_FILL = "SpritePrefab/UI/BarFill";
inline constexpr const char* POUR_BAR_BACK = "SpritePrefab/UI/BarPourBack";
inline constexpr const char* BAR_FILL_VERTICAL = "SpritePrefab/UI/BarFillVertical";
inline constexpr const char* POUR_MARK = "SpritePrefab/UI/PourMark";
inline constexpr const char* PROMPT_PLATE = "SpritePrefab/UI/PromptPlate";
// The opening-time slider: the track is 520 x 56, the three bands (good part, late part, elapsed
// time) are 500 x 40 edge to edge, the handle 44 x 104, the "GOOD" marker 176 x 84.
inline constexpr const char* SLIDER_TRACK = "SpritePrefab/UI/SliderTrack";
inline constexpr const char* SLIDER_GOOD = "SpritePrefab/UI/SliderGood";
inline constexpr const char* SLIDER_LATE = "SpritePrefab/UI/SliderLate";
inline constexpr const char* SLIDER_ELAPSED = "SpritePrefab/UI/SliderElapsed";
inline constexpr const char* SLIDER_HANDLE = "SpritePrefab/UI/SliderHandle";
inline constexpr const char* SLIDER_GOOD_MARKER = "SpritePrefab/UI/SliderGoodMarker";
// Hints and markers.
inline constexpr const char* FINGER = "SpritePrefab/UI/Finger";
inline constexpr const char* OUTLET_MARKER = "SpritePrefab/UI/OutletMarker";
inline constexpr const char* INSTRUCTION_PIN = "SpritePrefab/UI/InstructionPin";
inline constexpr const char* COIN_ICON = "SpritePrefab/UI/CoinIcon";
}  // namespace sprite_paths

/// Registers all panel pictures. Problems of the catalog (see SpriteCatalog::Problem) are logged
/// and returned; the pictures they concern are refused when loaded, every other one is served.
std::vector<std::string> RegisterPanelSprites(const SpriteCatalog& catalog);

/// Every exact sprite path registered, and every family path the catalog's names make.
std::vector<std::string> PanelSpritePaths(const SpriteCatalog& catalog);
/// Every texture path (bottle labels of the catalog's flavours and the coin sheet).
std::vector<std::string> PanelTexturePaths(const SpriteCatalog& catalog);

}  // namespace content
