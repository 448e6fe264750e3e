#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "engine/core/mesh.hpp"
#include "engine/core/texture2d.hpp"

using namespace engine;

namespace {
// Builds a T, takes `read` of it, destroys it and builds another T in the same memory, as an
// allocator handing out freed memory again does.
template <typename T, typename Make, typename Read>
auto TwoInOnePlace(Make make, Read read) {
    alignas(T) unsigned char storage[sizeof(T)];
    T* first = make(storage);
    const auto firstValue = read(*first);
    first->~T();
    T* second = make(storage);
    const auto secondValue = read(*second);
    EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    second->~T();
    return std::make_pair(firstValue, secondValue);
}
}  // namespace

// The renderer knows a mesh or texture it has seen by its address and version: a new one in the
// memory of an old one must not pass for it, or the old pictures would be kept for it.
TEST(ChangeStamps, ANewMeshOrTextureInAnOldOnesMemoryHasAnotherVersion) {
    auto meshes = TwoInOnePlace<Mesh>([](void* at) { return new (at) Mesh(); },
                                      [](const Mesh& m) { return m.version; });
    EXPECT_NE(meshes.first, meshes.second);
    auto textures =
        TwoInOnePlace<Texture2D>([](void* at) { return new (at) Texture2D(2, 2, TextureFormat::RGBA32); },
                                 [](const Texture2D& t) { return t.version(); });
    EXPECT_NE(textures.first, textures.second);
}

TEST(ChangeStamps, AChangeGivesAVersionNoOtherMeshHas) {
    Mesh a, b;
    EXPECT_NE(a.version, b.version);
    const uint64_t before = a.version;
    a.MarkChanged();
    EXPECT_NE(a.version, before);
    EXPECT_NE(a.version, b.version);
    b.MarkChanged();
    EXPECT_NE(a.version, b.version);
    Mesh copy = a;  // the same contents: the same version
    EXPECT_EQ(copy.version, a.version);
}
