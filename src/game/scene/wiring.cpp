#include "game/scene/wiring.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace game {

void RequireWired(const engine::Behaviour& behaviour, const char* behaviourName,
                  std::initializer_list<SceneReference> references) {
    std::string missing;
    for (const SceneReference& reference : references) {
        if (reference.set) continue;
        if (!missing.empty()) missing += ", ";
        missing += reference.field;
    }
    if (missing.empty()) return;
    std::string message = engine::Str("scene wired wrong: ", behaviourName, " on object \"",
                                      behaviour.gameObject()->name, "\" has no ", missing);
    // Logged as well as thrown: a host that cannot catch it (the web page) still shows why.
    engine::Log::Error(message);
    throw WiringError(message);
}

}  // namespace game
