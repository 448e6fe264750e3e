/*
 * Checks that SharedMesh runs its maker once per path and gives later callers the same mesh, which
 * Resources also finds under that path. Each maker counts its calls, so a mesh handed out again
 * can be told from an equal one built anew. Tests leave their meshes registered in Resources, so
 * the fixture's teardown unregisters them before the next test.
 */
#include "engine/procedural/shared_mesh.hpp"

#include <gtest/gtest.h>

#include "engine/core/resources.hpp"

namespace engine {
namespace {

Mesh Triangle(const std::string& name) {
    Mesh m;
    m.name = name;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.subMeshes = {{0, 1, 2}};
    return m;
}

class ProceduralSharedMesh : public ::testing::Test {
  protected:
    void TearDown() override { Resources::UnregisterAll(); }
};

TEST_F(ProceduralSharedMesh, IsMadeOnceAndSharedUnderItsPath) {
    int made = 0;
    auto make = [&] {
        ++made;
        return Triangle("Tri");
    };
    auto first = SharedMesh("Meshes/Test/Tri", make);
    auto again = SharedMesh("Meshes/Test/Tri", make);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first->name, "Tri");
    EXPECT_EQ(Resources::Load<Mesh>("Meshes/Test/Tri"), first);
    EXPECT_NE(SharedMesh("Meshes/Test/Other", make), first);
    EXPECT_EQ(made, 2);
}

TEST_F(ProceduralSharedMesh, AnUnnamedMeshTakesItsPathAndAClearedCacheGivesItBack) {
    int made = 0;
    auto mesh = SharedMesh("Meshes/Test/Unnamed", [&] {
        ++made;
        return Triangle("");
    });
    EXPECT_EQ(mesh->name, "Meshes/Test/Unnamed");
    Resources::ClearCache();
    // The maker is passed again only to be counted: had clearing the cache lost the mesh, made
    // would reach 2.
    EXPECT_EQ(SharedMesh("Meshes/Test/Unnamed",
                         [&] {
                             ++made;
                             return Triangle("");
                         }),
              mesh);
    EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace engine
