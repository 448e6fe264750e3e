#pragma once
// The making corner of the game scene: the table cloth, the mould box with its lid, the lolly
// anchor, the bottle rig with its emitter outlet, the fluid solver, and the main camera's start
// pose and fluid renderer.
//
// World layout. The mould box rests on the desk unturned (identity rotation): the mould's +x, the
// lolly's stick end, is the screen's right, its +z runs away from the camera. Opening the mould
// sets the world rotation of the box's shake anchor and of the lolly anchor to (0, 0, 0), which is
// their resting rotation, so nothing turns when the mould opens. The lid is hinged along the box's
// far (+z) wall and swings open away from the camera. The stick waits STICK_X along the anchor's
// +x, beyond the stick end, and slides in from the screen's right.
//
// The bottle rig shares the mould's frame, so its local x is the mould's x and the region records'
// pour positions (mould x over each region's middle) lie over their regions; it rests at
// RIG_HOME_X, on the screen's left. The flavour icons are offset by pour position times 230.3
// canvas units towards the screen's right, so each stays on its region's side. The topping
// shaker's rig stands turned half round (its +x to the screen's left): the shaker comes in from
// the screen's right, away from the resting bottle.
//
// The camera starts high over the desk looking at the counter; the opening move of the level
// (turn by (26, 0, 0), move by (-0.05, -1.2, -2.88)) ends MOULD_VIEW_DISTANCE in front of the
// mould's top face, looking down at it.

#include "content/meshes/mould_meshes.hpp"
#include "engine/core/math.hpp"

namespace engine {
class GameObject;
class Transform;
class FluidSolverComponent;
}  // namespace engine

namespace game {
class GameManager;
class MouldController;
}  // namespace game

namespace content {

/// The desk's top face, where the table cloth lies.
inline constexpr float DESK_TOP_Y = 6.5f;
/// How far the camera ends from the mould's top face after the opening move.
inline constexpr float MOULD_VIEW_DISTANCE = 5.5f;
/// Bottle rig: the nozzle this high above the mould's underside, and its rest x (mould x) beside
/// the mould, on the screen's left.
inline constexpr float RIG_HEIGHT = MOULD_TRAY_HEIGHT + 0.6f;
inline constexpr float RIG_HOME_X = -1.9f;
/// Size of the liquid's particles (the moulds' pour speeds in the configuration assume it).
inline constexpr float LIQUID_PARTICLE_RADIUS = 0.04f;

/// The world pose of the mould box's root at rest, unturned, as opening leaves it: the mould's
/// frame, also the lolly anchor's and the bottle rig's.
Pose MouldRestPose();

struct Room {
    engine::GameObject* camera;
    engine::GameObject* light;
    engine::GameObject* environment;
    engine::GameObject* desktop;
};

struct MouldScene {
    engine::GameObject* box = nullptr;  // root with the MouldController
    game::MouldController* mould = nullptr;
    engine::Transform* popsiclePos = nullptr;
    engine::Transform* shakePos = nullptr;
    engine::GameObject* rig = nullptr;
    engine::GameObject* bottle = nullptr;
    engine::GameObject* outlet = nullptr;
    engine::GameObject* tagPos = nullptr;
    engine::GameObject* dianji1 = nullptr;
    engine::GameObject* dianji2 = nullptr;
    engine::FluidSolverComponent* solver = nullptr;
};

/// Builds the making corner and the GameScene controller over `room`, and poses the camera.
MouldScene BuildMouldScene(const Room& room);
/// Hands the level controller the making corner's objects and the three tinted materials.
void WireMouldScene(game::GameManager* manager, const MouldScene& scene);

/// Mould, second body, coat, stick and emitter templates ("ModelPrefab/" + name for every mould
/// of the loaded configuration, and so on).
void RegisterMouldPrefabs();

}  // namespace content
