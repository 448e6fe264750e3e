#pragma once
// The curtain: two panel images, a left and a right leaf, that slide apart off the screen (Open)
// or together over it (Close, then a call back). A reusable transition that scene content can
// trigger; the level itself never does.
//
// Positions are the leaves' anchored x in canvas units, with the anchored y held at 0: closed
// both leaves are at 0, open the left one is at -400 and the right one at 400. A slide speeds
// up as it goes (its step is the frame time × (progress + 1)), so a 1 s slide is over after
// about ln 2 ≈ 0.69 s of game time.
//
// A new Open or Close takes over from slides still running: they stop where they are, so an
// earlier Open cannot hide the doors halfway through a later Close, and an earlier Close does not
// call the new callback a second time.

#include <cstdint>
#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/gui/image.hpp"

namespace game {

class Doors : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    static constexpr float CLOSED_X = 0.0f;
    static constexpr float OPEN_LEFT_X = -400.0f;
    static constexpr float OPEN_RIGHT_X = 400.0f;
    static constexpr float SLIDE_SECONDS = 1.0f;

    // ---- Scene data ----
    engine::Handle<engine::Image> leftDoor, rightDoor;

    /// The action to call when a close has finished; set by Close.
    std::function<void()> callback;

    /// Shows the doors and slides both leaves open; hides the doors at the end.
    void Open();
    /// Shows the doors, keeps `cb` and slides both leaves shut; then calls `cb` (when given) and
    /// hides the doors.
    void Close(std::function<void()> cb = {});
    /// Moves one leaf from startX to endX over `duration` (see above); at the end calls `callback`
    /// when needCallback, and hides the doors when hideDoors.
    engine::Routine Slide(engine::Handle<engine::Image> door, float startX, float endX, bool needCallback,
                          bool hideDoors, float duration);

  private:
    void StartSlides(float leftFrom, float leftTo, bool leftHides, float rightFrom, float rightTo,
                     bool rightCalls);
    void PlaceLeaf(engine::Image* door, float x);

    engine::RoutineHandle leftSlide_, rightSlide_;
    uint64_t slideRound_ = 0;  // counts Open and Close calls
    bool reportedMissingLeaf_ = false;
};

}  // namespace game
