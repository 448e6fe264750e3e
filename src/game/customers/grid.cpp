/*
 * Cuts a floor rectangle into square cells, tests each against the physics world and answers which
 * cell holds a point and which cells surround another. Start turns the sizes into column and row
 * counts, and GenerateGrid fills the cells from those counts, so Start has to run first. Update
 * then looks up the cell under the probe each frame. Lookups hand out pointers into the grid's own
 * storage, which hold only until the cells are built again.
 */
#include "game/customers/grid.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace game {

using engine::Vector3;

namespace {
/// Nearest integer, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
long RoundHalfEven(double v) {
    double below = std::floor(v);
    double rest = v - below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) below += 1;
    return static_cast<long>(below);
}

/// The cell index along one axis of the point at `offset` from the grid's centre, clamped to
/// the cells (a NaN goes to the first cell).
long CellIndex(float offset, float span, float cellSize, long cells) {
    // With a span of 4 and cells of 2, an offset of 1 gives (1 + 2) / 2 = 1.5, so cell 1; an
    // offset of 5 gives 3.5, which is clamped from 3 back to 1.
    double f = (static_cast<double>(offset) + span / 2.0) / cellSize;
    if (std::isnan(f)) return 0;
    // Clamping comes before the cast because an infinite or huge value does not fit a long.
    return static_cast<long>(std::clamp(std::floor(f), 0.0, static_cast<double>(cells - 1)));
}
}  // namespace

// A size of 0 passes here; it rounds to no cells and is reported by GenerateGrid instead.
bool Grid::SizesAreSound() const {
    return std::isfinite(nodeRadius) && nodeRadius > 0 && std::isfinite(worldGridSize.x) &&
           std::isfinite(worldGridSize.y) && worldGridSize.x >= 0 && worldGridSize.y >= 0;
}

void Grid::Start() {
    nodeDiameter = nodeRadius * 2;
    // Zeroed first, so that each failure below leaves counts for which GenerateGrid builds
    // nothing.
    gridSizeX = gridSizeY = 0;
    if (!SizesAreSound()) {
        engine::Log::Error(engine::Str(
            "Grid '", name(), "': a node radius of ", nodeRadius, " and a size of (", worldGridSize.x, ", ",
            worldGridSize.y, ") make no cells; the radius must be above 0 and the size at least 0"));
        // Keeps GenerateGrid from logging a second message about the same empty grid.
        reportedNoCells_ = true;
    } else {
        // Rounding means the cells need not match the rectangle: with cells of 2, a width of 5
        // gives 2 columns that cover 4 units, and a width of 7 gives 4 columns that reach 8.
        double columns = static_cast<double>(RoundHalfEven(worldGridSize.x / nodeDiameter));
        double rows = static_cast<double>(RoundHalfEven(worldGridSize.y / nodeDiameter));
        // Multiplied as doubles, so the product cannot overflow an integer before it is compared
        // with the limit.
        if (columns * rows > static_cast<double>(MAX_CELLS)) {
            engine::Log::Error(engine::Str("Grid '", name(), "': ", columns, " x ", rows,
                                           " cells is more than ", MAX_CELLS, "; the grid is left empty"));
            reportedNoCells_ = true;
        } else {
            gridSizeX = static_cast<int>(columns);
            gridSizeY = static_cast<int>(rows);
        }
    }
    GenerateGrid();
}

void Grid::GenerateGrid() {
    grid.clear();
    // Points into the cells just cleared, so it must not outlive them.
    probedNode = nullptr;
    if (gridSizeX <= 0 || gridSizeY <= 0) {
        if (!reportedNoCells_)
            engine::Log::Warn(engine::Str("Grid '", name(), "': a size of (", worldGridSize.x, ", ",
                                          worldGridSize.y, ") with cells of ", nodeDiameter, " comes to ",
                                          gridSizeX, " x ", gridSizeY, " cells; the grid has none"));
        reportedNoCells_ = true;
        return;
    }
    // For a 4 × 4 rectangle at the origin with a radius of 1, the corner is at -2 and the centres
    // fall at -1 and 1 on both axes. The cells take their height from this object.
    Vector3 corner = transform()->position() - Vector3(worldGridSize.x / 2, 0, worldGridSize.y / 2);
    grid.resize(static_cast<size_t>(gridSizeX));
    for (int x = 0; x < gridSizeX; ++x) {
        auto& column = grid[static_cast<size_t>(x)];
        column.reserve(static_cast<size_t>(gridSizeY));
        for (int y = 0; y < gridSizeY; ++y) {
            Vector3 center = corner + Vector3(nodeRadius + nodeDiameter * static_cast<float>(x), 0,
                                              nodeRadius + nodeDiameter * static_cast<float>(y));
            bool walkable = !engine::Physics::CheckSphere(center, nodeRadius, unwalkableMask);
            column.emplace_back(walkable, center, x, y);
        }
    }
}

Node* Grid::NodeFromWorldPoint(Vector3 worldPos) {
    // Shares its flag with Start and GenerateGrid, so a grid already reported as empty stays quiet
    // here, even when the probe asks every frame.
    if (grid.empty() || grid[0].empty()) {
        if (!reportedNoCells_)
            engine::Log::Warn(engine::Str("Grid '", name(), "' has no cells; no cell lies under any point"));
        reportedNoCells_ = true;
        return nullptr;
    }
    const long columns = static_cast<long>(grid.size());
    const long rows = static_cast<long>(grid[0].size());
    // The cell that holds the point: its offset from the corner in whole cells.
    Vector3 d = worldPos - transform()->position();
    long x = CellIndex(d.x, worldGridSize.x, nodeDiameter, columns);
    long y = CellIndex(d.z, worldGridSize.y, nodeDiameter, rows);
    return &grid[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

std::vector<Node*> Grid::GetNeighbours(const Node& node) {
    std::vector<Node*> neighbours;
    const int columns = static_cast<int>(grid.size());
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            int x = node.gridX + dx, y = node.gridY + dy;
            if (x < 0 || x >= columns) continue;
            auto& column = grid[static_cast<size_t>(x)];
            // The row is checked only after the column is known to exist, since the limit is read
            // from that column.
            if (y < 0 || y >= static_cast<int>(column.size())) continue;
            neighbours.push_back(&column[static_cast<size_t>(y)]);
        }
    return neighbours;
}

void Grid::Update() {
    // The probe: the cell under the test transform, where a debug ray would stand.
    if (!test) {
        if (!reportedNoProbe_)
            engine::Log::Warn(engine::Str("Grid '", name(), "' has no test transform; the probe is off"));
        reportedNoProbe_ = true;
        probedNode = nullptr;
        return;
    }
    probedNode = NodeFromWorldPoint(test->position());
}

std::vector<GridDebugBox> Grid::DebugDraw() const {
    std::vector<GridDebugBox> boxes;
    boxes.push_back(
        {transform()->position(), {worldGridSize.x, 0, worldGridSize.y}, engine::Color::white(), true});
    const engine::Color red{1, 0, 0, 1};
    for (const auto& column : grid)
        for (const Node& n : column) {
            engine::Color color = n.walkable ? engine::Color::white() : red;
            // Cells are matched by address, so a path has to hold pointers into this grid; a copy
            // of a node is not found. Blocked cells stay red even when they are on the path.
            if (n.walkable && std::find(path.begin(), path.end(), &n) != path.end())
                color = engine::Color::black();
            boxes.push_back({n.worldPos, {nodeRadius, nodeRadius, nodeRadius}, color, false});
        }
    return boxes;
}

}  // namespace game
