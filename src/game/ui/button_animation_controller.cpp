/*
 * Animates a row of button parts: they pop in one after another from zero size, then a swelling
 * wave passes along them and repeats after a pause. Enabling the object starts a new run, and each
 * tween callback carries its run number so that callbacks left over from an earlier run do
 * nothing. Disabling only sets a flag, which the wave checks before each swell.
 */
#include "game/ui/button_animation_controller.hpp"

#include "engine/tween/tweens.hpp"

namespace game {

using engine::Tweens;
using engine::Vector3;

// Returns null for an index outside the list, so PopIn can ask for part -1 at step 0.
engine::Transform* ButtonAnimationController::Part(int i) const {
    if (i < 0 || i >= static_cast<int>(subTransform.size())) return nullptr;
    return subTransform[static_cast<size_t>(i)].Get();
}

void ButtonAnimationController::OnEnable() {
    isStop = false;
    index = 0;
    ++run_;
    // The delayed repeat carries no run number, so a pending one has to be cancelled or it would
    // restart the wave during the new pop-in.
    CancelInvoke("NextTimeAnimation");
    for (const auto& part : subTransform)
        if (part) part->SetLocalScale(Vector3::zero());
    PopIn(0, run_);
}

void ButtonAnimationController::OnDisable() {
    isStop = true;
}

// Pop-in step `step`: part step - 1 shrinks back to rest while part `step` swells; after the
// third part has settled the wave begins. Steps whose part is missing are skipped.
void ButtonAnimationController::PopIn(int step, uint64_t run) {
    if (!Current(run)) return;
    constexpr int POP_PARTS = 3;
    // Step 0 swells part 0, steps 1 and 2 settle one part while swelling the next, step 3 settles
    // part 2, and step 4 starts the wave.
    if (step > POP_PARTS) {
        PlayButtonAni();
        return;
    }
    engine::Handle<ButtonAnimationController> self = this;
    auto next = [self, step, run] {
        if (auto* controller = self.Get()) controller->PopIn(step + 1, run);
    };
    engine::Transform* settling = Part(step - 1);
    engine::Transform* swelling = step < POP_PARTS ? Part(step) : nullptr;
    if (swelling) {
        if (settling) Tweens::Scale(settling, Vector3::one(), showDuration);
        // Only one of the two tweens continues the chain; if both did, every later step would run
        // twice.
        Tweens::Scale(swelling, Vector3::one() * SWOLLEN_SCALE, showDuration).OnComplete(next);
    } else if (settling) {
        Tweens::Scale(settling, Vector3::one(), showDuration).OnComplete(next);
    } else {
        next();
    }
}

void ButtonAnimationController::PlayButtonAni() {
    if (isStop) return;
    engine::Transform* part = Part(index);
    if (!part) return;
    engine::Handle<ButtonAnimationController> self = this;
    uint64_t run = run_;
    Tweens::Scale(part, Vector3::one() * SWOLLEN_SCALE, duration).OnComplete([self, run] {
        ButtonAnimationController* controller = self.Get();
        if (!controller || run != controller->run_) return;
        engine::Transform* swollen = controller->Part(controller->index);
        if (!swollen) return;
        // This shrink is not waited for: the next part begins to swell at the same time, which
        // makes the wave overlap.
        Tweens::Scale(swollen, Vector3::one(), controller->duration);
        controller->index += 1;
        if (controller->index < static_cast<int>(controller->subTransform.size()))
            controller->PlayButtonAni();
        else
            controller->Invoke("NextTimeAnimation", controller->interval,
                               &ButtonAnimationController::NextTimeAnimation);
    });
}

void ButtonAnimationController::NextTimeAnimation() {
    index = 0;
    PlayButtonAni();
}

}  // namespace game
