/*
 * Spends a flag on state entry by writing false to the parameter named at construction.
 */
#include "game/effects/animation_set_bool.hpp"

#include <utility>

namespace game {

AnimationSetBool::AnimationSetBool(std::string boolName) : m_boolName(std::move(boolName)) {}

void AnimationSetBool::OnStateEnter(engine::Animator& animator) {
    animator.SetBool(m_boolName, false);
}

}  // namespace game
