/*
 * Builds grids of several sizes and checks their cells: how many there are, where their centres
 * lie, which are blocked, and how points, neighbours and debug boxes relate to them. A grid makes
 * its cells when it starts, so each test sets the scene, calls Make, which runs the first frame,
 * and then reads the result. Grids that cannot have cells must stay empty and log the reason.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/headless_host.hpp"
#include "game/customers/grid.hpp"

using namespace engine;
using game::Grid;
using game::Node;

namespace {
class GridTest : public ::testing::Test {
  protected:
    void TearDown() override { Runtime::Reset(); }

    /// A grid at `position`, started (one frame run).
    Grid* Make(Vector2 size, float radius, Vector3 position = {}) {
        auto* go = GameObject::Create("Grid");
        go->transform()->SetPosition(position);
        auto* grid = go->AddComponent<Grid>();
        // The sizes and the mask have to be set before the frame below, because the grid starts in
        // that frame and builds its cells from them.
        grid->worldGridSize = size;
        grid->nodeRadius = radius;
        grid->unwalkableMask = LayerBit(9);
        host.RunFrames(1);
        return grid;
    }

    HeadlessHost host;
};
}  // namespace

TEST_F(GridTest, WidthTenWithHalfRadiusGivesTenColumnsFromTheCorner) {
    Grid* grid = Make({10, 4}, 0.5f, {3, 0, -2});
    ASSERT_EQ(grid->gridSizeX, 10);
    ASSERT_EQ(grid->gridSizeY, 4);
    ASSERT_EQ(grid->grid.size(), 10u);
    // The corner is the grid's position less half its size, here (-2, -4) in x and z. A centre
    // lies one radius plus whole diameters from it, so column 0 is at x -1.5 and row 1 at z -2.5.
    Vector3 corner{3 - 5, 0, -2 - 2};
    for (int x = 0; x < 10; ++x) {
        const Node& n = grid->grid[static_cast<size_t>(x)][1];
        EXPECT_FLOAT_EQ(n.worldPos.x - corner.x, 0.5f + x);
        EXPECT_FLOAT_EQ(n.worldPos.z - corner.z, 1.5f);
        EXPECT_EQ(n.gridX, x);
        EXPECT_EQ(n.gridY, 1);
        EXPECT_EQ(n.fCost(), 0);
        EXPECT_EQ(n.parent, nullptr);
    }
}

TEST_F(GridTest, CellCountsRoundHalvesToEven) {
    // The 2.5 columns tell the rounding rules apart: halves to even gives 2, halves away from zero
    // would give 3. The 1.5 rows give 2 under both.
    Grid* grid = Make({5, 3}, 1);  // 2.5 columns, 1.5 rows
    EXPECT_EQ(grid->gridSizeX, 2);
    EXPECT_EQ(grid->gridSizeY, 2);
    EXPECT_FLOAT_EQ(grid->nodeDiameter, 2);
}

TEST_F(GridTest, PointsMapToTheirCellAndOutsidePointsToTheBorder) {
    Grid* grid = Make({10, 6}, 0.5f, {0, 0, 0});  // x -5..5, z -3..3
    struct Case {
        Vector3 point;
        int x, y;
    };
    // A cell index is the distance from the low corner in whole cells, kept within the grid: x
    // -0.01 is 4.99 cells in, so column 4, while x 5 is 10 cells in and is held at column 9. The
    // point's y plays no part, NaN lands in cell 0 and the infinities land on the borders.
    const Case cases[] = {
        {{-5, 0, -3}, 0, 0},
        {{5, 0, 3}, 9, 5},
        {{-100, 7, 100}, 0, 5},
        {{100, 0, -100}, 9, 0},
        {{-4.5f, 0, -2.5f}, 0, 0},
        {{0, 0, 0}, 5, 3},
        {{-0.01f, 0, -0.01f}, 4, 2},
        {{4.4f, 0, 0.1f}, 9, 3},
        {{-4.01f, 0, 2.99f}, 0, 5},
        {{NAN, 0, 0}, 0, 3},
        {{INFINITY, 0, -INFINITY}, 9, 0},
    };
    for (const auto& c : cases) {
        Node* n = grid->NodeFromWorldPoint(c.point);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->gridX, c.x) << c.point.x << ", " << c.point.z;
        EXPECT_EQ(n->gridY, c.y) << c.point.x << ", " << c.point.z;
    }
}

TEST_F(GridTest, CornerEdgeAndInnerCellsHave358Neighbours) {
    Grid* grid = Make({4, 4}, 0.5f);
    // A corner cell has five of its eight surrounding places outside the grid, and an edge cell
    // has three.
    EXPECT_EQ(grid->GetNeighbours(grid->grid[0][0]).size(), 3u);
    EXPECT_EQ(grid->GetNeighbours(grid->grid[3][3]).size(), 3u);
    EXPECT_EQ(grid->GetNeighbours(grid->grid[0][2]).size(), 5u);
    EXPECT_EQ(grid->GetNeighbours(grid->grid[2][3]).size(), 5u);
    auto inner = grid->GetNeighbours(grid->grid[1][2]);
    ASSERT_EQ(inner.size(), 8u);
    // Column-major from (-1, -1): (0,1) (0,2) (0,3) (1,1) (1,3) (2,1) (2,2) (2,3).
    const int expected[8][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 3}, {2, 1}, {2, 2}, {2, 3}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(inner[static_cast<size_t>(i)]->gridX, expected[i][0]);
        EXPECT_EQ(inner[static_cast<size_t>(i)]->gridY, expected[i][1]);
    }
}

TEST_F(GridTest, CollidersOnMaskedLayersBlockCells) {
    auto* wall = GameObject::Create("wall");
    wall->layer = 9;
    wall->transform()->SetPosition({-1.5f, 0, 0});  // over the cells of column 0 (x -2..-1)
    // The wall is 0.2 wide, x -1.6 to -1.4, so it stays inside column 0, and its length of 10
    // covers both rows. The decor sphere reaches the cells of the other columns and would block
    // them if the mask were ignored.
    wall->AddComponent<BoxCollider>()->size = {0.2f, 1, 10};
    auto* decor = GameObject::Create("decor");
    decor->layer = 3;  // not in the mask
    decor->transform()->SetPosition({1.5f, 0, 0});
    decor->AddComponent<SphereCollider>()->radius = 3;
    Grid* grid = Make({4, 2}, 0.5f);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(grid->grid[static_cast<size_t>(x)][static_cast<size_t>(y)].walkable, x != 0)
                << x << "," << y;
}

TEST_F(GridTest, AGridWithoutCellsAnswersNullAndSaysSoOnce) {
    LogCapture log;
    Grid* grid = Make({1, 1}, 1);  // the defaults: 0.5 rounds to 0
    EXPECT_EQ(grid->gridSizeX, 0);
    EXPECT_TRUE(grid->grid.empty());
    // Both lookups return null without logging, since the line written at the start already
    // reported the empty grid.
    EXPECT_EQ(grid->NodeFromWorldPoint({0, 0, 0}), nullptr);
    EXPECT_EQ(grid->NodeFromWorldPoint({1, 0, 1}), nullptr);
    EXPECT_EQ(log.Count("has none"), 1u);
    EXPECT_EQ(log.Count("has no cells"), 0u);  // one line per grid
    EXPECT_EQ(grid->DebugDraw().size(), 1u);   // only the outline
}

TEST_F(GridTest, BadSizesMakeNoCellsWithAnError) {
    LogCapture log;
    // A zero radius and a negative width share one message. The third size is valid in itself but
    // asks for 1e18 cells of diameter 1, so it is refused by the limit on the count.
    EXPECT_TRUE(Make({4, 4}, 0)->grid.empty());
    EXPECT_TRUE(Make({-4, 4}, 0.5f)->grid.empty());
    EXPECT_TRUE(Make({1e9f, 1e9f}, 0.5f)->grid.empty());
    EXPECT_EQ(log.Count("make no cells"), 2u);
    EXPECT_EQ(log.Count("is more than"), 1u);
}

TEST_F(GridTest, TheProbeFindsTheCellUnderTheTestTransform) {
    LogCapture log;
    Grid* grid = Make({4, 4}, 0.5f);
    host.RunFrames(3);
    EXPECT_EQ(grid->probedNode, nullptr);
    EXPECT_EQ(log.Count("no test transform"), 1u);

    auto* probe = GameObject::Create("probe");
    // The height of 5 is ignored. On z, -1.9 is 0.1 above the low edge at -2, which is row 0.
    probe->transform()->SetPosition({1.2f, 5, -1.9f});
    grid->test = probe->transform();
    host.RunFrames(1);
    ASSERT_NE(grid->probedNode, nullptr);
    EXPECT_EQ(grid->probedNode->gridX, 3);  // x -2..2 in cells of 1: 1.2 is in the fourth
    EXPECT_EQ(grid->probedNode->gridY, 0);
    EXPECT_EQ(grid->probedNode, grid->NodeFromWorldPoint(probe->transform()->position()));
}

TEST_F(GridTest, DebugDrawColoursCells) {
    auto* wall = GameObject::Create("wall");
    wall->layer = 9;
    wall->transform()->SetPosition({0.5f, 0, 0.5f});
    wall->AddComponent<SphereCollider>()->radius = 0.1f;
    Grid* grid = Make({2, 2}, 0.5f);
    // The path points at cells inside the grid's own storage, so it can be filled only after Make
    // has built them. It includes the blocked cell (1, 1) to show that blocked red wins over path
    // black.
    grid->path = {&grid->grid[0][0], &grid->grid[1][1]};
    auto boxes = grid->DebugDraw();
    // One outline comes first, then the four cells column by column.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_TRUE(boxes[0].wire);
    EXPECT_EQ(boxes[0].size, Vector3(2, 0, 2));
    EXPECT_EQ(boxes[1].color, Color::black());     // (0, 0) walkable on the path
    EXPECT_EQ(boxes[2].color, Color::white());     // (0, 1)
    EXPECT_EQ(boxes[3].color, Color::white());     // (1, 0)
    EXPECT_EQ(boxes[4].color, Color(1, 0, 0, 1));  // (1, 1) blocked, path or not
    EXPECT_EQ(boxes[1].size, Vector3(0.5f, 0.5f, 0.5f));
}
