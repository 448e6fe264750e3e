#pragma once
// Trigger notifications, for behaviours that want them: a behaviour also inherits this interface
// and overrides the calls it cares about.
//
//   class Piece : public engine::Behaviour, public engine::TriggerListener {
//       void OnTriggerStay(engine::Collider& other) override { ... }
//   };
//
// For every pair of overlapping colliders of which at least one is a trigger, each physics step
// calls the listeners on both objects (each side hears about the other's collider):
//   OnTriggerEnter  in the step in which the pair starts to overlap
//   OnTriggerStay   in every step in which the pair overlaps, the first one included (after Enter)
//   OnTriggerExit   in the first step in which they no longer overlap, or one of the two colliders
//                   has been disabled or its object deactivated. A pair one of whose colliders has
//                   been destroyed ends without Exit: there is no collider left to name.
// Only enabled listeners on active objects are called.

namespace engine {

class Collider;

class TriggerListener {
  public:
    virtual ~TriggerListener() = default;
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
};

}  // namespace engine
