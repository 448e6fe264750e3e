#pragma once
// The game's world as data. RegisterContent registers the scenes ("StartScene", "IndexScene"),
// the prefabs and the pictures the game loads by path. Call it once at start-up, after the
// configuration has been loaded (the pictures named by the configuration are made for it).

namespace content {

inline constexpr const char* START_SCENE = "StartScene";

void RegisterContent();

}  // namespace content
