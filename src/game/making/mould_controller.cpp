/*
 * Poses the mould box through local rotations only, leaving positions alone; an empty lid handle
 * is skipped and the box still turns.
 */
#include "game/making/mould_controller.hpp"

#include "engine/core/transform.hpp"
#include "game/scene/wiring.hpp"

namespace game {

void MouldController::OnInit() {
    if (auto* l = lid.Get()) l->transform()->SetLocalEulerAngles({0, 0, 0});
    transform()->SetLocalEulerAngles({0, 50, 0});
}

void MouldController::CheckReferences() {
    RequireWired(*this, "MouldController", {REQUIRED(lid), REQUIRED(bottom), REQUIRED(libModel)});
}

}  // namespace game
