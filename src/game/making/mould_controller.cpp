#include "game/making/mould_controller.hpp"

#include "engine/core/transform.hpp"

namespace game {

void MouldController::OnInit() {
    if (auto* l = lid.Get()) l->transform()->SetLocalEulerAngles({0, 0, 0});
    transform()->SetLocalEulerAngles({0, 50, 0});
}

}  // namespace game
