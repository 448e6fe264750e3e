/*
 * Checks signed distances, negative inside material and positive outside, for baked meshes and for
 * simple shapes. MeshSdf::Bake turns a mesh into a grid that Sample reads, MeshSdfCache shares
 * bakes of equal meshes, and FluidSolver holds colliders under integer ids. Expected distances are
 * worked out by hand from the geometry. Later tests cover poses, inversion, id handling and
 * refused input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/fluid/fluid_collider.hpp"
#include "engine/fluid/fluid_solver.hpp"
#include "engine/fluid/fluid_test_meshes.hpp"
#include "engine/fluid/mesh_sdf.hpp"
#include "engine/fluid/mesh_sdf_cache.hpp"
#include "engine/fluid/parallel_for.hpp"

using namespace engine;

namespace {

// A point in mesh space and its signed distance to the surface, negative within the material.
struct SdfCase {
    Vector3 point;
    float expected;
};

}  // namespace

TEST(FluidMeshSdf, CupDistancesMatchItsGeometry) {
    std::string error;
    auto sdf = MeshSdf::Bake(fluid_test::MakeCup(), {}, &error);
    ASSERT_TRUE(sdf) << error;
    // Every edge must be shared for the surface to be closed; only then do inside and outside, and
    // so the sign, have a clear meaning.
    EXPECT_EQ(sdf->openEdges(), 0);
    // A grid cannot be more exact than its spacing allows, so the tolerance follows the cell size.
    const float tol = sdf->cellSize() * 0.6f;
    // The values follow from a wall between 0.8 and 1.0 along x, a floor from y = 0 to 0.2 and a
    // rim at y = 1.2. At (0.5, 0.5, 0) the wall is 0.8 - 0.5 = 0.3 away and the floor also 0.5 -
    // 0.2 = 0.3.
    const SdfCase cases[] = {
        {{0.9f, 0.6f, 0.0f}, -0.1f},  // middle of the +x wall
        {{0.0f, 0.1f, 0.0f}, -0.1f},  // middle of the floor slab
        {{0.0f, 0.6f, 0.0f}, 0.4f},   // centre of the cavity: 0.4 to the floor
        {{0.5f, 0.5f, 0.0f}, 0.3f},   // cavity, 0.3 from the +x inner wall
        {{1.5f, 0.6f, 0.0f}, 0.5f},   // outside, beside the wall
        {{0.0f, -0.3f, 0.0f}, 0.3f},  // below the bottom
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        EXPECT_NEAR(sdf->Sample(c.point), c.expected, tol) << "case " << k;
    }
    // Above the mouth the nearest surface is the rim's inner edge, sqrt(0.8^2 + 0.1^2) away.
    EXPECT_NEAR(sdf->Sample({0.0f, 1.3f, 0.0f}), std::sqrt(0.64f + 0.01f), tol);
    // The gradient points out of the material: into the cavity from the inner wall.
    Vector3 n;
    // The point is in the cavity, 0.02 short of the inner wall at x = 0.8, so the way out of the
    // material is towards -x.
    sdf->Sample({0.78f, 0.6f, 0.0f}, &n);
    EXPECT_LT(n.x, -0.9f);
}

TEST(FluidMeshSdf, LollyBodyDistancesMatchItsGeometry) {
    // The rounded slab: 0.7 x 1.0 half sizes, 0.3 deep, faces at z = +-0.15.
    std::string error;
    auto sdf = MeshSdf::Bake(fluid_test::MakeLollySlab(), {}, &error);
    ASSERT_TRUE(sdf) << error;
    EXPECT_EQ(sdf->openEdges(), 0);
    const float tol = sdf->cellSize() * 0.6f;
    // Each value is the gap to the nearest face: 0.4 - 0.15 = 0.25 in front, 1.3 - 1.0 = 0.3
    // above, 1.1 - 0.7 = 0.4 beside. Inside at z = 0.1 the front face is 0.15 - 0.1 = 0.05 away,
    // hence -0.05.
    const SdfCase cases[] = {
        {{0.0f, 0.0f, 0.0f}, -0.15f},   // centre: half the depth to either face
        {{0.0f, 0.0f, 0.4f}, 0.25f},    // in front of the front face
        {{0.0f, 0.3f, -0.35f}, 0.2f},   // behind the back face
        {{0.3f, -0.2f, 0.1f}, -0.05f},  // inside, near the front face
        {{0.0f, 1.3f, 0.0f}, 0.3f},     // above the top edge, level with the mid plane
        {{1.1f, 0.0f, 0.0f}, 0.4f},     // beside the side edge
    };
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_NEAR(sdf->Sample(cases[k].point), cases[k].expected, tol) << "case " << k;
    Vector3 n;
    // This point is inside the slab, 0.03 below the front face, and the gradient still has to
    // point outwards along +z.
    sdf->Sample({0.0f, 0.2f, 0.12f}, &n);
    EXPECT_GT(n.z, 0.95f);
}

// The bounds the solver's collision skips rely on: the far bound never exceeds the sampled
// distance, and no two points' samples differ by more than lipschitz() times their distance.
TEST(FluidMeshSdf, FarBoundAndSlopeBoundHoldEverywhere) {
    for (const Mesh& mesh : {fluid_test::MakeLollySlab(), fluid_test::MakeCup()}) {
        auto sdf = MeshSdf::Bake(mesh, {}, nullptr);
        ASSERT_TRUE(sdf);
        const float lip = sdf->lipschitz();
        EXPECT_GE(lip, std::sqrt(3.0f)) << mesh.name;
        EXPECT_LT(lip, 4.0f) << mesh.name;
        const Bounds grid = sdf->gridBounds();
        // Starts 0.3 grid sizes before the minimum and spans 1.6 sizes, so it reaches 0.3 past the
        // grid on both sides and points fall inside and outside it.
        const Vector3 lo = grid.min - grid.size() * 0.3f, span = grid.size() * 1.6f;
        // A fixed start value gives the same points on each run, so a failure can be repeated.
        uint32_t state = 12345;
        auto next = [&] {
            // Unsigned overflow wraps, which this generator relies on.
            state = state * 1664525u + 1013904223u;
            // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and
            // stays below 1.
            return float(state >> 8) / float(1u << 24);
        };
        int far = 0;
        for (int k = 0; k < 20000; ++k) {
            const Vector3 a = lo + Vector3::Scale(span, {next(), next(), next()});
            // Puts b at most 1.5 cells from a along each axis, close enough to test the slope
            // within a cell and across cell borders.
            const Vector3 b =
                a + Vector3(next() - 0.5f, next() - 0.5f, next() - 0.5f) * sdf->cellSize() * 3.0f;
            const float sa = sdf->Sample(a), sb = sdf->Sample(b);
            const float bound = sdf->FarLowerBound(a);
            // A bound of zero or less rejects nothing, so there is nothing to check against the
            // sample.
            if (bound > 0.0f) {
                ++far;
                ASSERT_LE(bound, sa + 1e-5f) << mesh.name << " at " << a.x << " " << a.y << " " << a.z;
            }
            // The slope rule itself: two samples may differ by no more than lip times the distance
            // between their points, plus a little for rounding.
            ASSERT_LE(std::fabs(sa - sb), lip * (a - b).Magnitude() + 1e-5f) << mesh.name;
        }
        // Without this count, a FarLowerBound that returned 0 everywhere would pass the loop above
        // unnoticed.
        EXPECT_GT(far, 1000) << mesh.name;  // the bound does reject points
    }
}

// The serial loops are the ones a build without threads runs.
TEST(FluidMeshSdf, BakeIsTheSameOnOneAndManyThreads) {
    const Mesh mesh = fluid_test::MakeLollySlab();
    std::shared_ptr<const MeshSdf> one;
    {
        // Lasts to the end of this block, so the second bake below runs outside it.
        parallel::SerialScope serial;
        one = MeshSdf::Bake(mesh, {}, nullptr);
    }
    auto many = MeshSdf::Bake(mesh, {}, nullptr);
    ASSERT_TRUE(one && many);
    ASSERT_EQ(one->nx() * one->ny() * one->nz(), many->nx() * many->ny() * many->nz());
    const Bounds grid = one->gridBounds();
    const float c = one->cellSize();
    for (int k = 0; k < one->nz(); ++k)
        for (int j = 0; j < one->ny(); ++j)
            for (int i = 0; i < one->nx(); ++i) {
                // Walks the grid in whole cells from its minimum corner, so the comparison covers
                // the grid node by node.
                const Vector3 p = grid.min + Vector3(float(i), float(j), float(k)) * c;
                // Exact equality on purpose: the way the work is split must not change the result
                // even by rounding.
                ASSERT_EQ(one->Sample(p), many->Sample(p)) << i << " " << j << " " << k;
            }
}

TEST(FluidMeshSdf, RefusesMeshesItCannotBake) {
    Mesh empty;
    empty.name = "empty";
    std::string error;
    EXPECT_FALSE(MeshSdf::Bake(empty, {}, &error));
    EXPECT_NE(error.find("no triangles"), std::string::npos);

    Mesh badIndex = fluid_test::MakeBoxMesh({1, 1, 1});
    // Three indices are added to keep the list in whole triangles, so that 999 is the only thing
    // wrong with it.
    badIndex.triangles().push_back(999);
    badIndex.triangles().push_back(0);
    badIndex.triangles().push_back(1);
    EXPECT_FALSE(MeshSdf::Bake(badIndex, {}, &error));
    EXPECT_NE(error.find("out of range"), std::string::npos);

    Mesh nan = fluid_test::MakeBoxMesh({1, 1, 1});
    // One bad coordinate in one vertex is enough for the whole mesh to be refused.
    nan.vertices[0].x = std::nanf("");
    EXPECT_FALSE(MeshSdf::Bake(nan, {}, &error));
    EXPECT_NE(error.find("non-finite"), std::string::npos);
}

TEST(FluidMeshSdf, WarnsAboutAnOpenMesh) {
    LogCapture log;
    Mesh open = fluid_test::MakeBoxMesh({1, 1, 1});
    // Six indices are the two triangles of one square face. Its four border edges are then used by
    // one triangle each, which gives the 4 open edges expected below.
    open.triangles().resize(open.triangles().size() - 6);  // drop the top face
    auto sdf = MeshSdf::Bake(open, {}, nullptr);
    // An open mesh is still baked, with a warning; only the meshes in the test above are refused.
    ASSERT_TRUE(sdf);
    EXPECT_EQ(sdf->openEdges(), 4);
    EXPECT_TRUE(log.Contains("is not closed", LogLevel::Warn));
}

TEST(FluidMeshSdf, CacheBakesEachMeshOnce) {
    MeshSdfCache cache;
    Mesh a = fluid_test::MakeCup(1.0f, 0.75f);
    auto first = cache.Get(a);
    auto again = cache.Get(a);
    // The cache has to recognise equal content, since this object has another address than `a`.
    Mesh rebuilt = fluid_test::MakeCup(1.0f, 0.75f);  // same content, new object
    auto third = cache.Get(rebuilt);
    EXPECT_EQ(cache.bakeCount(), 1u);
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(first.get(), third.get());
    Mesh other = fluid_test::MakeCup(1.0f, 0.7f);
    EXPECT_NE(cache.Get(other).get(), first.get());
    MeshSdfOptions fine;
    fine.cellSize = 0.02f;
    EXPECT_NE(cache.Get(a, fine).get(), first.get());
    // Three bakes for five requests: the 0.75 cup, the 0.7 cup, and the 0.75 cup again with a
    // finer cell size, because the options count as part of the key.
    EXPECT_EQ(cache.bakeCount(), 3u);
}

TEST(FluidMeshSdf, SolverMeshCollidersShareTheSharedCache) {
    FluidSolver solver;
    Mesh cup = fluid_test::MakeCup(1.0f, 0.65f);
    // The shared cache outlives single tests, so only the rise in its count means anything. The
    // 0.65 cup is used nowhere else in these tests; if it were cached already, the count would not
    // rise.
    const uint64_t before = MeshSdfCache::Shared().bakeCount();
    int a = solver.AddMeshCollider(cup, {});
    int b = solver.AddMeshCollider(cup, {});
    // Valid ids are above 0, since 0 is what a refused collider returns.
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_EQ(MeshSdfCache::Shared().bakeCount(), before + 1);
    EXPECT_EQ(solver.FindCollider(a)->shape().mesh.get(), solver.FindCollider(b)->shape().mesh.get());
}

struct ShapeCase {
    const char* name;
    FluidColliderShape shape;
    Vector3 point;
    float expected;
};

TEST(FluidColliderShape, AnalyticDistances) {
    // Box takes half sizes: from (2, 2, 1) the unit box is 1 away on x and on y, so sqrt(2).
    // Capsule takes a radius and a full height with the caps included: height 3 ends at y = 1.5,
    // so (0, 3, 0) is 1.5 above it.
    const ShapeCase cases[] = {
        {"sphere outside", FluidColliderShape::Sphere(1.0f), {0, 3, 0}, 2.0f},
        {"sphere inside", FluidColliderShape::Sphere(1.0f), {0.5f, 0, 0}, -0.5f},
        {"box face", FluidColliderShape::Box({1, 2, 3}), {0, 2.5f, 0}, 0.5f},
        {"box corner", FluidColliderShape::Box({1, 1, 1}), {2, 2, 1}, std::sqrt(2.0f)},
        {"box inside", FluidColliderShape::Box({1, 2, 3}), {0.8f, 0, 0}, -0.2f},
        {"capsule side", FluidColliderShape::Capsule(0.5f, 3.0f), {2, 0.5f, 0}, 1.5f},
        {"capsule cap", FluidColliderShape::Capsule(0.5f, 3.0f), {0, 3, 0}, 1.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.shape.Distance(c.point, nullptr), c.expected, 1e-5f) << c.name;
}

TEST(FluidCollider, PoseScaleAndInversionApply) {
    FluidSolver solver;
    FluidColliderDesc desc;
    desc.shape = FluidColliderShape::Box({1, 1, 1});
    // Position, rotation and one scale for all axes. With half size 1 and scale 2 the box reaches
    // 2 from its centre.
    desc.pose = {{10, 0, 0}, Quaternion::Euler(0, 45, 0), 2.0f};
    int id = solver.AddCollider(desc);
    const FluidCollider* c = solver.FindCollider(id);
    ASSERT_TRUE(c);
    // Scaled by 2: a point 3 above the centre is 1 above the top face.
    EXPECT_NEAR(c->SignedDistance({10, 3, 0}), 1.0f, 1e-5f);
    // Turned 45 degrees about y: the corner points along +x, sqrt(2) * 2 from the centre.
    EXPECT_NEAR(c->SignedDistance({10 + 2 * std::sqrt(2.0f) + 0.5f, 0, 0}), 0.5f, 1e-4f);

    // Inversion makes the box a container: its inside counts as free space with positive distance.
    // At y = 0.75 the top wall is 1 - 0.75 = 0.25 away.
    desc.inverted = true;
    desc.pose = {};
    int container = solver.AddCollider(desc);
    Vector3 n;
    EXPECT_NEAR(solver.FindCollider(container)->SignedDistance({0, 0.75f, 0}, &n), 0.25f, 1e-5f);
    EXPECT_NEAR(n.y, -1.0f, 1e-5f);  // the wall pushes back into the container
}

TEST(FluidCollider, IdsAreHandedOutOnceAndRemovalIsFinal) {
    LogCapture log;
    FluidSolver solver;
    FluidColliderDesc desc;
    desc.shape = FluidColliderShape::Sphere(0.5f);
    desc.userData = 77;
    int a = solver.AddCollider(desc);
    int b = solver.AddCollider(desc);
    EXPECT_NE(a, b);
    EXPECT_EQ(solver.FindCollider(a)->userData(), 77u);
    EXPECT_TRUE(solver.RemoveCollider(a));
    EXPECT_FALSE(solver.RemoveCollider(a));
    EXPECT_EQ(solver.FindCollider(a), nullptr);
    int c = solver.AddCollider(desc);
    // A removed id is not handed out again, so an old id kept by a caller cannot reach a newer
    // collider.
    EXPECT_NE(c, a);
    EXPECT_FALSE(solver.SetColliderPose(a, {}));
    EXPECT_TRUE(solver.SetColliderPose(c, {{1, 2, 3}, {}, 1}));
    EXPECT_EQ(solver.FindCollider(c)->pose().position, Vector3(1, 2, 3));
    // Three were added and one removed, which leaves b and c.
    EXPECT_EQ(solver.ColliderCount(), 2u);
}

TEST(FluidCollider, BadShapesAndPosesAreRefused) {
    LogCapture log;
    FluidSolver solver;
    // Zero, negative and NaN sizes, a box that is flat on one axis, a negative capsule radius and
    // a missing mesh. Each must return id 0 and log one refusal.
    const FluidColliderShape bad[] = {
        FluidColliderShape::Sphere(0.0f),          FluidColliderShape::Sphere(-1.0f),
        FluidColliderShape::Sphere(std::nanf("")), FluidColliderShape::Box({1, 0, 1}),
        FluidColliderShape::Capsule(-0.1f, 1.0f),  FluidColliderShape::Mesh(nullptr),
    };
    for (const auto& shape : bad) {
        FluidColliderDesc desc;
        desc.shape = shape;
        EXPECT_EQ(solver.AddCollider(desc), 0);
    }
    EXPECT_EQ(log.Count("collider refused"), std::size(bad));
    FluidColliderDesc ok;
    ok.shape = FluidColliderShape::Sphere(1.0f);
    int id = solver.AddCollider(ok);
    EXPECT_FALSE(solver.SetColliderPose(id, {{std::nanf(""), 0, 0}, {}, 1}));
    EXPECT_FALSE(solver.SetColliderPose(id, {{}, {}, 0.0f}));
    // The refused poses, one with a NaN position and one with scale 0, must leave the earlier pose
    // in place.
    EXPECT_EQ(solver.FindCollider(id)->pose().position, Vector3{});
    Mesh empty;
    EXPECT_EQ(solver.AddMeshCollider(empty, {}), 0);
    EXPECT_TRUE(log.Contains("no triangles", LogLevel::Error));
    // Only `ok` was added; the refused shapes and the empty mesh must leave no entry behind.
    EXPECT_EQ(solver.ColliderCount(), 1u);
}
