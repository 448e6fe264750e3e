#pragma once
// The main panel of the game scene: the canvas and every widget the interface uses, with the
// widget-making helpers that the panel's prefabs share.

#include <memory>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/texture2d.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/text.hpp"

namespace engine {
class Button;
}

namespace game {
class GameManager;
class TapPanel;
}  // namespace game

namespace content {

struct Panel {
    game::TapPanel* tapPanel;
    engine::Image* guestTargetIcon;
    engine::GameObject* tasteInstructionParent;
};

/// Builds the canvas with the main panel and binds its buttons to the level controller.
Panel BuildPanel(game::GameManager* manager);

/// Registers the panel's prefabs: "SpritePrefab/numberPrefab", "SpritePrefab/TasteInstruction",
/// "SpritePrefab/CoinRawImage" and "SpritePrefab/CelebrationText".
void RegisterUiPrefabs();

namespace ui {

/// The reference canvas: portrait, 1080 x 1920 units, origin at the centre, y up.
inline constexpr float WIDTH = 1080;
inline constexpr float HEIGHT = 1920;

/// A panel picture by its resource path, or nullptr when none is registered (the widget then
/// shows its plain colour), without an error line.
std::shared_ptr<engine::Sprite> Picture(const std::string& path);

/// A widget at `position` (canvas units from the parent's pivot) with a size.
engine::GameObject* Widget(const std::string& name, engine::Transform* parent, engine::Vector2 position,
                           engine::Vector2 size);
/// Makes a widget cover its parent whatever the parent's size.
void Cover(engine::GameObject* widget);
/// A new widget that covers its parent.
engine::GameObject* Stretch(const std::string& name, engine::Transform* parent);
/// Anchors a widget of a full-screen parent to a point of it (0..1 per axis; (0.5, 1) is the
/// top centre) and keeps its reference-layout position: on a taller screen it keeps its distance
/// from that point.
void Anchor(engine::GameObject* widget, engine::Vector2 anchor);

/// An image; decorations take no touches unless `hit` so that taps reach the 3D view.
engine::Image* ImageWidget(const std::string& name, engine::Transform* parent, engine::Vector2 position,
                           engine::Vector2 size, engine::Color color,
                           std::shared_ptr<engine::Sprite> sprite = nullptr, bool hit = false);
engine::Text* TextWidget(const std::string& name, engine::Transform* parent, engine::Vector2 position,
                         engine::Vector2 size, const std::string& text, int fontSize,
                         engine::Color color = engine::Color::white());
/// A button whose own image takes the touch.
engine::Button* ButtonWidget(const std::string& name, engine::Transform* parent, engine::Vector2 position,
                             engine::Vector2 size, engine::Color color,
                             std::shared_ptr<engine::Sprite> sprite = nullptr);

/// Gives an image the picture at `path` when one is registered (white tint, so the picture keeps
/// its own colours; nine-sliced when `sliced`); without one it keeps its plain colour.
engine::Image* Skin(engine::Image* image, const std::string& path, bool sliced);
/// A button skinned with the picture at `path` (nine-sliced), else the plain colour.
engine::Button* ButtonWidget(const std::string& name, engine::Transform* parent, engine::Vector2 position,
                             engine::Vector2 size, engine::Color color, const std::string& path);

}  // namespace ui

}  // namespace content
