#pragma once
// The walk grid: a rectangle of the floor, centred on this object and lying in the world x–z
// plane, cut into square cells that are walkable unless a collider on one of `unwalkableMask`'s
// layers overlaps the sphere of `nodeRadius` around the cell's centre. It answers the cell under a
// world point and the neighbours of a cell. Column 0, row 0 is the corner with the smallest x
// and z; cells are indexed grid[column][row].
//
// A grid whose size comes to no columns or no rows (the defaults, a 1 × 1 rectangle with cells of
// 2, round to 0), a radius that is not positive, or a size that is negative or absurdly large
// (more than MAX_CELLS cells) has no cells; that is logged once when the grid is generated.
// NodeFromWorldPoint on a grid without cells returns null (logged once per grid). The per-frame
// probe marks the cell under `test`; without a `test` transform the probe does nothing (logged
// once).
//
// There is no editor view to draw into: DebugDraw() returns the boxes the editor drawing would
// show, and the probe keeps the cell it found in `probedNode` (where a debug ray of length 1
// would stand up from the cell's centre).

#include <cstddef>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics.hpp"
#include "game/customers/node.hpp"

namespace game {

/// One box of the grid's debug drawing, in world space.
struct GridDebugBox {
    engine::Vector3 center{};
    engine::Vector3 size{};
    engine::Color color = engine::Color::white();
    bool wire = false;  // an outline rather than a solid box
};

class Grid : public engine::Behaviour {
  public:
    static constexpr size_t MAX_CELLS = 1u << 20;

    // ---- Scene data ----
    engine::LayerMask unwalkableMask = 0;
    /// Width (world x) and depth (world z) of the rectangle.
    engine::Vector2 worldGridSize{1, 1};
    /// Half the edge of a cell.
    float nodeRadius = 1;
    /// The probe whose cell is marked every frame.
    engine::Handle<engine::Transform> test;

    // ---- Run-time state ----
    /// The cells, grid[column][row]; empty until start or when the size comes to no cells.
    std::vector<std::vector<Node>> grid;
    /// A path to highlight in the debug drawing (nothing in the game fills it).
    std::vector<const Node*> path;
    float nodeDiameter = 0;
    int gridSizeX = 0, gridSizeY = 0;
    /// The cell the probe found in the last frame (null without probe or cells).
    const Node* probedNode = nullptr;

    void Start() override;
    void Update() override;

    /// Builds `grid` from the current sizes and the colliders in the world.
    void GenerateGrid();
    /// The cell under a world point (the one whose square holds it), clamped to the cells, so a
    /// point outside maps to the nearest border cell; null when the grid has no cells.
    Node* NodeFromWorldPoint(engine::Vector3 worldPos);
    /// The cells around `node` that exist: 3 at a corner, 5 on an edge, 8 inside, in column-major
    /// order from (-1, -1) to (+1, +1).
    std::vector<Node*> GetNeighbours(const Node& node);

    /// The outline of the rectangle, then (when the cells exist) a solid box of edge `nodeRadius`
    /// per cell: white when walkable, red when blocked, black when walkable and on `path`.
    std::vector<GridDebugBox> DebugDraw() const;

  private:
    bool SizesAreSound() const;
    bool reportedNoCells_ = false;
    bool reportedNoProbe_ = false;
};

}  // namespace game
