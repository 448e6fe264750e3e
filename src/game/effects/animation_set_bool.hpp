#pragma once
// An animator state behaviour: when the animator enters the state that carries it, it sets the
// animator's boolean parameter `m_boolName` to false (a flag that asked for the state is spent).
//
// The engine's Animator keeps parameters only; the states are played by a driver that content
// attaches (Animator::driver). Content gives each state the behaviours it carries and its driver
// calls OnStateEnter(animator) on each of them in the frame it enters that state.

#include <string>

#include "engine/core/animator.hpp"

namespace game {

class AnimationSetBool {
  public:
    /// `boolName` is the parameter set in the animator.
    explicit AnimationSetBool(std::string boolName);

    void OnStateEnter(engine::Animator& animator);
    const std::string& boolName() const { return m_boolName; }

  private:
    std::string m_boolName;
};

}  // namespace game
