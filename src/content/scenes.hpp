#pragma once

namespace engine {
class Scene;
}

namespace content {

/// The start scene: one Prepare behaviour that starts the SDKs and loads the game scene.
void BuildStartScene(engine::Scene& scene);
/// The game scene "IndexScene".
void BuildIndexScene(engine::Scene& scene);

}  // namespace content
