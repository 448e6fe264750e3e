/*
 * Turns the coin each frame by its rate times the frame time, so that the speed does not depend on
 * the frame rate; SpinFor picks the axis and the direction.
 */
#include "game/ui/coin_controller.hpp"

#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"

namespace game {

void CoinController::SpinFor(CoinAniType type, engine::Vector3& axis, float& degreesPerSecond) {
    degreesPerSecond = DEGREES_PER_SECOND;
    switch (type) {
        case CoinAniType::Horizontal:
            axis = {0, 0, 1};
            return;
        case CoinAniType::Vertical:
            axis = {1, 0, 0};
            return;
        // This axis is about 1.41 long, so Update normalises it before building the turn.
        case CoinAniType::DiagonalLeft:
            axis = {1, 0, 1};
            return;
        // Shares its axis with DiagonalLeft; only the sign of the rate tells them apart.
        case CoinAniType::DiagonalRight:
            axis = {1, 0, 1};
            degreesPerSecond = -DEGREES_PER_SECOND;
            return;
    }
    // The axis is still set to something valid, and the zero rate makes Update leave the rotation
    // alone.
    axis = {0, 0, 1};
    degreesPerSecond = 0;
}

void CoinController::Update() {
    engine::Vector3 axis;
    float rate = 0;
    SpinFor(coinAniType, axis, rate);
    if (rate == 0) return;
    // The axis is in the coin's own space: the turn is applied after its current rotation.
    engine::Quaternion turn =
        engine::Quaternion::AngleAxis(engine::Time::deltaTime() * rate, axis.Normalized());
    transform()->SetLocalRotation(transform()->localRotation() * turn);
}

}  // namespace game
