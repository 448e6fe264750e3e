/*
 * Checks the overlap queries of Physics against colliders placed in a scene on a headless host. A
 * test builds its objects, mostly with Make, changes the returned collider or its transform, and
 * usually queries at once with no step in between, so a query has to see the current pose, size,
 * layer and enabled state. Limits are often probed from both sides, with one probe that just
 * reaches the shape and another that just misses it. Results holding several colliders go through
 * Names, so the order in which a query lists them does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/headless_host.hpp"

using namespace engine;

namespace {
class PhysicsQueryTest : public ::testing::Test {
  protected:
    // GoogleTest calls this before it destroys the fixture, so the runtime is reset while host
    // still exists.
    void TearDown() override { Runtime::Reset(); }

    template <typename T>
    T* Make(const std::string& name, Vector3 position, int layer = 0) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->layer = layer;
        return go->AddComponent<T>();
    }

    static std::vector<std::string> Names(const std::vector<Collider*>& hits) {
        std::vector<std::string> names;
        for (Collider* c : hits)
            names.push_back(c->name());
        // Duplicates are kept, so a collider reported twice would fail the comparison.
        std::sort(names.begin(), names.end());
        return names;
    }

    HeadlessHost host;
};
}  // namespace

TEST_F(PhysicsQueryTest, BoxFollowsItsObjectsPoseAndScale) {
    auto* box = Make<BoxCollider>("box", {10, 0, 0});
    box->size = {2, 2, 2};
    box->center = {0, 1, 0};
    box->transform()->SetLocalEulerAngles({0, 45, 0});
    box->transform()->SetLocalScale({1, 2, 1});  // world half extents (1, 2, 1) around y = 2
    // The vertical edge of the turned box reaches x = 10 + sqrt(2).
    EXPECT_TRUE(Physics::CheckSphere({11.9f, 2, 0}, 0.5f));
    // This probe reaches back only to x = 11.5, past the edge at 11.414; the one before it reaches
    // 11.4.
    EXPECT_FALSE(Physics::CheckSphere({12.0f, 2, 0}, 0.5f));
    EXPECT_TRUE(Physics::CheckSphere({10, 3.9f, 0}, 0.1f));
    EXPECT_FALSE(Physics::CheckSphere({10, 4.2f, 0}, 0.1f));
    // The centre offset is scaled too: 1 * 2 = 2, so in y the box spans 2 - 2 = 0 to 2 + 2 = 4.
    Bounds b = box->bounds();
    EXPECT_NEAR(b.min.y, 0, 1e-5f);
    EXPECT_NEAR(b.max.y, 4, 1e-5f);
}

TEST_F(PhysicsQueryTest, ColliderUnderAParentUsesTheWorldPose) {
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({0, 5, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("child", parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});
    auto* sphere = child->AddComponent<SphereCollider>();
    sphere->radius = 0.5f;  // world: centre (2, 5, 0), radius 1
    // The parent's scale acts on the child's offset and on its radius. With a probe radius of 1,
    // contact ends at x = 2 + 1 + 1 = 4, between the two probes.
    EXPECT_TRUE(Physics::CheckSphere({3.9f, 5, 0}, 1.0f));
    EXPECT_FALSE(Physics::CheckSphere({4.1f, 5, 0}, 1.0f));
}

TEST_F(PhysicsQueryTest, CapsuleLiesAlongItsAxisAndScales) {
    auto* capsule = Make<CapsuleCollider>("capsule", {0, 0, 0});
    capsule->axis = CapsuleAxis::X;
    capsule->height = 4;
    capsule->radius = 0.5f;
    // The height takes in the round ends, so the capsule stops at x = 2: 1.9 is inside, while 2.1
    // - 0.05 = 2.05 is clear of it.
    EXPECT_TRUE(Physics::CheckSphere({1.9f, 0, 0}, 0.05f));
    EXPECT_FALSE(Physics::CheckSphere({2.1f, 0, 0}, 0.05f));
    EXPECT_FALSE(Physics::CheckSphere({0, 0.6f, 0}, 0.05f));
    // Radius scales with the larger of the two other axes, height with its own.
    capsule->transform()->SetLocalScale({2, 0.5f, 0.25f});  // height 8, radius 0.25
    // The ends are now at 8 / 2 = 4. The radius is 0.5 * max(0.5, 0.25) = 0.25; taking the smaller
    // factor would give 0.125 and miss the probe at y = 0.2.
    EXPECT_TRUE(Physics::CheckSphere({3.9f, 0, 0}, 0.05f));
    EXPECT_FALSE(Physics::CheckSphere({4.1f, 0, 0}, 0.05f));
    EXPECT_TRUE(Physics::CheckSphere({0, 0.2f, 0}, 0.01f));
    EXPECT_FALSE(Physics::CheckSphere({0, 0.3f, 0}, 0.01f));
    // Shorter than its diameter it is a sphere of its radius.
    capsule->transform()->SetLocalScale({1, 1, 1});
    capsule->height = 0.2f;
    EXPECT_TRUE(Physics::CheckSphere({0.5f, 0, 0}, 0.01f));
    EXPECT_TRUE(Physics::CheckSphere({0, 0.5f, 0}, 0.01f));
    EXPECT_FALSE(Physics::CheckSphere({0.55f, 0, 0}, 0.01f));
}

TEST_F(PhysicsQueryTest, LayerMasksPickLayers) {
    Make<SphereCollider>("default", {0, 0, 0}, 0);
    Make<SphereCollider>("popsicle", {0.2f, 0, 0}, 8);
    Make<SphereCollider>("wall", {0, 0.2f, 0}, 9);
    Make<SphereCollider>("odd", {0, 0, 0.2f}, 40);  // outside 0..31: no mask finds it
    using V = std::vector<std::string>;
    // All four centres lie inside the query sphere, so only the layer decides what is found.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1)), (V{"default", "popsicle", "wall"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1, LayerBit(8))), (V{"popsicle"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1, LayerBit(8) | LayerBit(9))),
              (V{"popsicle", "wall"}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1, LayerBit(3)).empty());
    // A mask of 0 selects no layer; it does not stand for all of them.
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 1, 0));
}

TEST_F(PhysicsQueryTest, DisabledAndInactiveCollidersAreNotFound) {
    auto* a = Make<SphereCollider>("a", {0, 0, 0});
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("b", parent->transform());
    child->AddComponent<BoxCollider>();
    using V = std::vector<std::string>;
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 0.1f)), (V{"a", "b"}));

    // One collider is switched off by itself, the other through its object's parent. Either way it
    // also leaves Collider::All.
    a->SetEnabled(false);
    parent->SetActive(false);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.1f).empty());
    EXPECT_TRUE(Collider::All().empty());

    a->SetEnabled(true);
    parent->SetActive(true);
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 0.1f)), (V{"a", "b"}));

    GameObject::Destroy(a->gameObject());
    // Destroy is deferred, so a frame has to run before the query stops finding a.
    host.RunFrames(1);
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 0.1f)), (V{"b"}));
}

TEST_F(PhysicsQueryTest, ACollidersOnAnInactiveObjectJoinsWhenActivated) {
    auto* go = GameObject::Create("late");
    go->SetActive(false);
    go->AddComponent<SphereCollider>();
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 0.1f));
    go->SetActive(true);
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 0.1f));
}

TEST_F(PhysicsQueryTest, TriggersCanBeLeftOut) {
    auto* t = Make<SphereCollider>("trigger", {0, 0, 0});
    t->isTrigger = true;
    Make<SphereCollider>("solid", {0.1f, 0, 0});
    // Without a QueryTriggers argument, triggers are found as well.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.2f).size(), 2u);
    auto solids = Physics::OverlapSphere({0, 0, 0}, 0.2f, Physics::ALL_LAYERS, QueryTriggers::Ignore);
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_EQ(solids[0]->name(), "solid");
}

TEST_F(PhysicsQueryTest, BoxAndCapsuleQueries) {
    Make<SphereCollider>("s", {3, 0, 0})->radius = 0.5f;
    // A box turned 45 degrees about y reaches x = sqrt(2) * 1.8 = 2.55 with its corner edge.
    EXPECT_TRUE(Physics::CheckBox({0, 0, 0}, {1.8f, 1, 1.8f}, Quaternion::Euler(0, 45, 0)));
    // Unturned, the box reaches only x = 1.8, short of the sphere's near side at 3 - 0.5 = 2.5.
    EXPECT_FALSE(Physics::CheckBox({0, 0, 0}, {1.8f, 1, 1.8f}));
    // This box lies wholly inside the sphere, so containment has to count as overlap.
    EXPECT_EQ(Physics::OverlapBox({3, 0, 0}, {0.1f, 0.1f, 0.1f}).size(), 1u);
    // The capsule's end reaches 2.4 + 0.09 = 2.49, just short of 2.5; with a radius of 0.11 it
    // reaches 2.51.
    EXPECT_EQ(Physics::OverlapCapsule({0, 0, 0}, {2.4f, 0, 0}, 0.09f).size(), 0u);
    EXPECT_EQ(Physics::OverlapCapsule({0, 0, 0}, {2.4f, 0, 0}, 0.11f).size(), 1u);
}

TEST_F(PhysicsQueryTest, BadQueryShapesAreRefusedWithAnError) {
    Make<SphereCollider>("s", {0, 0, 0});
    LogCapture log;
    // A sphere sits at the origin, so an empty answer here comes from the refusal and not from an
    // empty scene. The negative radius, the NaN and the negative half extent log one error each.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1).empty());
    EXPECT_FALSE(Physics::CheckSphere({NAN, 0, 0}, 1));
    EXPECT_TRUE(Physics::OverlapBox({0, 0, 0}, {1, -1, 1}).empty());
    EXPECT_EQ(log.Count("physics query refused"), 3u);
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 0));  // a point inside still counts
}
