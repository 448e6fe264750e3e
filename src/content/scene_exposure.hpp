#pragma once
// One exposure for each of the game's three places, on the main camera: the shop (the customer
// orders, is served and the result shows), the mould box, and the chocolate corner. Each place
// has its own lights; its exposure is chosen so that a lolly's colours there come out as the
// flavours are configured. The camera eases from one to the next as it moves between places.

#include "engine/core/component.hpp"

namespace content {

class SceneExposure : public engine::Behaviour {
  public:
    static constexpr float SHOP = 1.06f;
    static constexpr float MOULD = 0.95f;
    static constexpr float DIP = 1.08f;
    /// Time constant of the easing, seconds.
    static constexpr float EASE_SECONDS = 0.35f;
    /// Nearer the wanted exposure than this, the camera takes it.
    static constexpr float SETTLED = 0.002f;

    /// The exposure of the place the level is at now.
    static float Wanted();

    void Start() override;
    void Update() override;
};

}  // namespace content
