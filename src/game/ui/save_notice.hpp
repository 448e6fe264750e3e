#pragma once
// A line on the main panel while the game's progress cannot be saved ("Progress could not be
// saved: the disk is full"). It appears when a save fails and goes away once saving works again;
// the store keeps trying at every write.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Text;
}  // namespace engine

namespace game {

class SaveNotice : public engine::Behaviour {
  public:
    /// Stops a scene built without any of the scene data below (see wiring.hpp).
    void CheckReferences() override;
    // Scene data: the line, hidden while everything is saved.
    engine::Handle<engine::Text> line;

    static std::string TextFor(const std::string& problem);

    void Start() override;
    void Update() override;

  private:
    void Show(const std::string& problem);
    std::string shown_;
};

}  // namespace game
