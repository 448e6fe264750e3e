#pragma once
// The painters of the panel pictures. Each draws one picture from scratch on a canvas just as
// large as the picture is shown at the 1080 x 1920 reference, and returns it as a sprite named
// as the game expects (a sprite's name is what the panel reads back from a choice button).

#include <memory>
#include <string>
#include <vector>

#include "content/sprites/sprite_catalog.hpp"
#include "engine/core/texture2d.hpp"
#include "engine/procedural/canvas2d.hpp"

namespace content {

using engine::Canvas2D;
using engine::CoverageMask;

/// A sprite over the whole canvas; `border` (left, bottom, right, top) for nine-slice drawing.
std::shared_ptr<engine::Sprite> SpriteOf(const Canvas2D& canvas, const std::string& name,
                                         engine::Vector4 border = {});

// Flavours.
std::shared_ptr<engine::Sprite> PaintFlavourBadge(const FlavourArt& flavour);
std::shared_ptr<engine::Texture2D> PaintBottleLabel(const FlavourArt& flavour);
/// The flavour's sign, centred on `center`, about 2 * `radius` across, added to `mask`.
void AddFlavourGlyph(CoverageMask& mask, const FlavourArt& flavour, engine::Vector2 center, float radius);

// Moulds and ordered lollies.
std::shared_ptr<engine::Sprite> PaintMouldButton(const MouldArt& mould);
/// `colors` in filling order, one per region drawn.
std::shared_ptr<engine::Sprite> PaintTargetLolly(const std::string& name, const MouldArt& mould,
                                                 const std::vector<engine::Color>& colors);

// Toppings.
std::shared_ptr<engine::Sprite> PaintToppingIcon(const ToppingArt& topping);

// Numbers of the grade badge: "0".."9" and "percent".
enum class NumberStyle { Great, Good };
std::shared_ptr<engine::Sprite> PaintNumberGlyph(NumberStyle style, const std::string& key);

// Grade words of the grade badge.
enum class GradeWord { Good, Great, Perfect };
std::shared_ptr<engine::Sprite> PaintGradeWord(GradeWord word);

// Mood bubble pictures, by expression value: Sad 0, Idle 1, Happy 2, Wink 3, Shock 4, Angery 5.
inline constexpr int MOOD_COUNT = 6;
std::shared_ptr<engine::Sprite> PaintMood(int expression);

// Coins.
/// 2 x 2 frames of a spinning coin: front (top left), turning (top right), edge (bottom left),
/// turning back (bottom right); each frame is a quarter of the texture.
std::shared_ptr<engine::Texture2D> PaintCoinSheet();
std::shared_ptr<engine::Sprite> PaintCoinIcon();

// Widgets.
enum class ButtonColor { Green, Blue, Orange, Pink, Purple };
std::shared_ptr<engine::Sprite> PaintPillButton(ButtonColor color);
std::shared_ptr<engine::Sprite> PaintCard();
std::shared_ptr<engine::Sprite> PaintStar(bool filled);
std::shared_ptr<engine::Sprite> PaintLevelBadge();
std::shared_ptr<engine::Sprite> PaintFinger();
std::shared_ptr<engine::Sprite> PaintChoicePlate();
std::shared_ptr<engine::Sprite> PaintWishBubble();
std::shared_ptr<engine::Sprite> PaintTargetFrame();
std::shared_ptr<engine::Sprite> PaintOutletMarker();
std::shared_ptr<engine::Sprite> PaintInstructionPin();
enum class BarPart { Back, Fill, PourBack, FillVertical };
std::shared_ptr<engine::Sprite> PaintBar(BarPart part);
/// The target mark of the pour bar, POUR_MARK_WIDTH x POUR_MARK_HEIGHT, centred on the target.
inline constexpr int POUR_MARK_WIDTH = 128, POUR_MARK_HEIGHT = 52;
std::shared_ptr<engine::Sprite> PaintPourMark();
/// The plate behind a prompt's text (nine-sliced).
std::shared_ptr<engine::Sprite> PaintPromptPlate();
/// White-and-grey pictures meant to be tinted by the image colour: a raised pill button
/// ("PillButton") or a flat pill ("Pill"), and a star ("Star").
std::shared_ptr<engine::Sprite> PaintTintablePill(bool raised);
std::shared_ptr<engine::Sprite> PaintTintableStar();

// The opening-time slider.
enum class SliderPart { Track, GoodBand, LateBand, Elapsed, Handle, GoodMarker };
std::shared_ptr<engine::Sprite> PaintSliderPart(SliderPart part);

// The settings dialog.
enum class SettingsIcon { SoundOn, SoundOff, ShakeOn, ShakeOff, Gear, Close };
std::shared_ptr<engine::Sprite> PaintSettingsIcon(SettingsIcon icon);

}  // namespace content
