#pragma once
// The lolly that comes out of the mould: its body (which takes the baked texture or the flavour's
// tint), the dip mark, and the values its body material and the result screen need.

#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/texture2d.hpp"

namespace game {

class PopsicleSetting : public engine::Behaviour {
  public:
    PopsicleSetting() = default;
    explicit PopsicleSetting(engine::GameObject* lollyBody) : body(lollyBody) {}

    // Template data.
    /// The dip mark across the body; hidden when the lolly starts.
    engine::Handle<engine::GameObject> targetLine;
    /// For the body material's "_TextureScale" (0: the body's own texture coordinates).
    float TextureScale = 0;
    /// For the body material's "_ZScale".
    float ZScale = 1;
    /// Scale factor of the lolly on the result screen.
    float cameraLensScale = 1.2f;

    /// The body, whose renderer's material is coloured.
    engine::GameObject* Body() const { return body.Get(); }
    /// Writes TextureScale and ZScale into the body's material.
    void SetMaterialValue();

    void Start() override;
    /// Thaws the frost off the body over FROST_SECONDS after the lolly first shows.
    void Update() override;

    static constexpr float FROST_SECONDS = 1.0f;

  private:
    void SetFrost(float amount);

    engine::Handle<engine::GameObject> body;
    float frostLeft_ = 0;
};

/// Region numbers of a region map's red channel: 0-9 outside, 10-19 region 1, 20-29 region 2, ...
inline constexpr int REGION_STEP = 10;
inline constexpr int MAX_REGIONS = 25;

/// Bakes the lolly texture: a new bilinear RGB texture of the map's size in which every pixel of
/// region k (read from the map's red channel) has colors[k - 1] (white for a region beyond the
/// colours given). Along a band edge, where another region is among a pixel's eight neighbours,
/// the pixel takes the mean of its 3 x 3 window's region colours, so the edge is a ramp, not a
/// step. Pixels outside every region take the nearest region pixel's colour of their row (of the
/// nearest row with one), and are white in a map without regions.
std::shared_ptr<engine::Texture2D> BakeRegionTexture(const engine::Texture2D& regionMap,
                                                     const std::vector<engine::Color>& colors);

}  // namespace game
