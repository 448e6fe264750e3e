#pragma once
// Scene references that the scene's builder must set. A behaviour checks its required references
// once, when it starts: a scene built wrong stops the game there, with an error that names the
// behaviour, its object and each missing field, instead of playing on with steps skipped.
//
// Only references that every build of the scene sets are required. References to objects that can
// truly be gone stay guarded where they are read: the audio manager (absent in a scene built
// without sound), objects made and destroyed during a level (the customer, the emitters, the
// lolly), and objects of a scene that a load has destroyed.

#include <initializer_list>
#include <stdexcept>

#include "engine/core/component.hpp"

namespace game {

/// A scene built wrong: a required reference is not set.
class WiringError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// One required reference: the field's name and whether it is set.
struct SceneReference {
    const char* field;
    bool set;
};

/// `REQUIRED(field)` names the field and reads whether it is set, so the two cannot disagree.
#define REQUIRED(field)                    \
    ::game::SceneReference {               \
#field, static_cast < bool>(field) \
    }

/// Throws a WiringError when a reference is missing: "scene wired wrong: GameManager on object
/// \"GameManager\" has no MainLight, bottle". Call from the behaviour's Start.
void RequireWired(const engine::Behaviour& behaviour, const char* behaviourName,
                  std::initializer_list<SceneReference> references);

}  // namespace game
