#pragma once
// Grows a fog effect on demand: at start the particle effect on this object shrinks to nothing,
// and each press of the L key tweens it up to full size over 1.5 s. A press while it is still
// growing starts a second tween towards the same size, which takes over from where the fog
// stands; either way the fog ends at full size.
//
// An effect's size is its object's local scale (ParticleEffect scales everything it makes by its
// transform), so the tween is a scale tween of the effect's transform.

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/fx/particle_effect.hpp"

namespace game {

class fogController : public engine::Behaviour {
  public:
    static constexpr int GROW_KEY = 'l';
    static constexpr float GROW_SECONDS = 1.5f;

    void Start() override;
    void Update() override;

  private:
    engine::Handle<engine::ParticleEffect> fogFx;
};

}  // namespace game
