#pragma once

namespace content {

/// Registers the templates the game instantiates by path (stick, emitter, customers). The
/// pictures are the panel sprites' (content/sprites/panel_sprites.hpp).
void RegisterPrefabs();

}  // namespace content
