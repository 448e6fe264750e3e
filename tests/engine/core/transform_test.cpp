#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/runtime.hpp"

using namespace engine;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
  protected:
    void TearDown() override { Runtime::Reset(); }
};
}  // namespace

TEST_F(TransformTest, EulerOrderTurnsLocalXUpForPose0_90_90) {
    auto* go = GameObject::Create("stick");
    go->transform()->SetLocalEulerAngles({0, 90, 90});
    ExpectNear(go->transform()->right(), Vector3::up());
}

struct AxisCase {
    Vector3 euler;
    Vector3 in;
    Vector3 out;
};

TEST_F(TransformTest, PositiveTurnsFollowTheLeftHandedConvention) {
    const AxisCase cases[] = {
        {{0, 0, 90}, Vector3::right(), Vector3::up()},
        {{90, 0, 0}, Vector3::up(), Vector3::forward()},
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        // z first, then x, then y: x -> y (z turn) -> z (x turn) -> z stays (y turn of 0)
        {{90, 0, 90}, Vector3::right(), Vector3::forward()},
    };
    for (const auto& c : cases)
        ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out);
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    const Vector3 angles[] = {{10, 20, 30}, {-45, 100, 5}, {0, 270, 0}, {80, -30, 170}};
    for (Vector3 e : angles) {
        Quaternion q = Quaternion::Euler(e);
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        EXPECT_LT(Quaternion::Angle(q, back), 0.01f);
    }
}

TEST_F(TransformTest, SetParentKeepWorldKeepsTheWorldPose) {
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetLocalPosition({1, 2, 3});
    parent->transform()->SetLocalEulerAngles({0, 90, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("child");
    child->transform()->SetPosition({5, 0, 0});
    child->transform()->SetParent(parent->transform(), true);
    ExpectNear(child->transform()->position(), {5, 0, 0});
    ExpectNear(child->transform()->lossyScale(), {1, 1, 1});
    // The local position is now in the parent's turned, scaled frame.
    ExpectNear(child->transform()->localPosition(), {1.5f, -1, 2});
}

TEST_F(TransformTest, SetParentWithoutKeepWorldKeepsTheLocalPose) {
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetLocalPosition({1, 0, 0});
    auto* child = GameObject::Create("child");
    child->transform()->SetLocalPosition({0, 1, 0});
    child->transform()->SetParent(parent->transform(), false);
    ExpectNear(child->transform()->localPosition(), {0, 1, 0});
    ExpectNear(child->transform()->position(), {1, 1, 0});
}

TEST_F(TransformTest, FindByPathAndSiblingOrder) {
    auto* root = GameObject::Create("box");
    auto* lid = GameObject::Create("lid", root->transform());
    auto* hinge = GameObject::Create("hinge", lid->transform());
    auto* bottom = GameObject::Create("bottom", root->transform());
    EXPECT_EQ(root->transform()->Find("lid/hinge"), hinge->transform());
    EXPECT_EQ(root->transform()->Find("lid/none"), nullptr);
    EXPECT_EQ(root->transform()->GetChild(1), bottom->transform());
    bottom->transform()->SetSiblingIndex(0);
    EXPECT_EQ(root->transform()->GetChild(0), bottom->transform());
    EXPECT_EQ(lid->transform()->GetSiblingIndex(), 1);
}

TEST_F(TransformTest, ParentingIntoOwnDescendantIsRefused) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", a->transform());
    a->transform()->SetParent(b->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(b->transform()->parent(), a->transform());
}
