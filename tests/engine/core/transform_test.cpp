/*
 * Checks the transform tree: rotation conventions, poses kept across parenting, child order, and
 * the rules that SceneManager::Validate enforces. Tests build small hierarchies through
 * GameObject::Create and move them with SetParent. The fixture validates the tree after each test
 * before resetting the runtime, so a test must leave its links sound. One test breaks links on
 * purpose through TransformTreeTestAccess and mends them again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/invariants.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"

using namespace engine;

namespace {
// Compares each component on its own; eps leaves room for float rounding in the rotation and scale
// maths.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
  protected:
    void TearDown() override {
        EXPECT_EQ(SceneManager::Validate(), "");
        Runtime::Reset();
    }
};
}  // namespace

TEST_F(TransformTest, EulerOrderTurnsLocalXUpForPose0_90_90) {
    auto* go = GameObject::Create("stick");
    // Turning about z first takes x to up, and the y turn then leaves up alone. With y first, x
    // would go to back and stay there, so this pose tells the two orders apart.
    go->transform()->SetLocalEulerAngles({0, 90, 90});
    ExpectNear(go->transform()->right(), Vector3::up());
}

// Turning `in` by the angles in `euler`, given in degrees, must give `out`.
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
        // Compares rotations and not angles, since different angles can name the same rotation:
        // (0, 270, 0) and (0, -90, 0) are one turn.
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
    // From the parent the child lies at (5, 0, 0) - (1, 2, 3) = (4, -2, -3). Undoing the 90 degree
    // y turn gives (3, -2, 4), and dividing by the scale of 2 gives the local (1.5, -1, 2) checked
    // below.
    child->transform()->SetParent(parent->transform(), true);
    ExpectNear(child->transform()->position(), {5, 0, 0});
    // To stay at 1 in the world under a parent scaled by 2, the child's local scale has to become
    // 0.5.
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
    // The unchanged local (0, 1, 0) is now measured from the parent at (1, 0, 0), so the child
    // moves in the world.
    ExpectNear(child->transform()->position(), {1, 1, 0});
}

TEST_F(TransformTest, FindByPathAndSiblingOrder) {
    auto* root = GameObject::Create("box");
    auto* lid = GameObject::Create("lid", root->transform());
    auto* hinge = GameObject::Create("hinge", lid->transform());
    auto* bottom = GameObject::Create("bottom", root->transform());
    EXPECT_EQ(root->transform()->Find("lid/hinge"), hinge->transform());
    EXPECT_EQ(root->transform()->Find("lid/none"), nullptr);
    // Children count in order of creation and only direct ones count: lid is 0 and bottom is 1,
    // while hinge belongs to lid.
    EXPECT_EQ(root->transform()->GetChild(1), bottom->transform());
    // Moving bottom to the front pushes lid from 0 to 1.
    bottom->transform()->SetSiblingIndex(0);
    EXPECT_EQ(root->transform()->GetChild(0), bottom->transform());
    EXPECT_EQ(lid->transform()->GetSiblingIndex(), 1);
}

// A cycle is refused and named; a checked build stops there, as at a failed assert.
TEST_F(TransformTest, ParentingIntoOwnDescendantIsRefusedAndNamed) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", a->transform());
    auto* c = GameObject::Create("c", b->transform());
    // EXPECT_DEATH runs its statement in a child process, so the tree in this process is untouched
    // and the link checks at the end hold in both kinds of build.
    if constexpr (CHECKED_BUILD) {
        EXPECT_DEATH(a->transform()->SetParent(c->transform()),
                     "'a' cannot go under 'c', which is inside it");
        EXPECT_DEATH(a->transform()->SetParent(a->transform()), "'a' cannot be its own parent");
    } else {
        LogCapture log;
        a->transform()->SetParent(c->transform());
        EXPECT_TRUE(log.Contains("'a' cannot go under 'c', which is inside it; refused", LogLevel::Error));
        a->transform()->SetParent(a->transform());
        EXPECT_TRUE(log.Contains("'a' cannot be its own parent; refused", LogLevel::Error));
    }
    // A refused call must leave the old links as they were: a still a root, with b and c below it
    // in a chain.
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(b->transform()->parent(), a->transform());
    EXPECT_EQ(c->transform()->parent(), b->transform());
    EXPECT_EQ(a->transform()->childCount(), 1);
}

// Re-parenting, reordering, destroying and keeping objects across a load leave a sound tree.
TEST_F(TransformTest, TreeStaysSoundThroughItsOperations) {
    SceneManager::Register("Tree", [](Scene&) {
        auto* box = GameObject::Create("box");
        auto* lid = GameObject::Create("lid", box->transform());
        GameObject::Create("hinge", lid->transform());
        GameObject::Create("tray");
    });
    SceneManager::LoadSceneImmediate("Tree");
    EXPECT_EQ(SceneManager::Validate(), "");
    Transform* box = GameObject::Find("box")->transform();
    Transform* tray = GameObject::Find("tray")->transform();
    Transform* lid = box->Find("lid");
    // Moves lid, with hinge below it, from box to tray. Box then follows under tray and is put
    // ahead of lid, so tray's children end as box, lid.
    lid->SetParent(tray, false);
    box->SetParent(tray);
    box->SetAsFirstSibling();
    EXPECT_EQ(SceneManager::Validate(), "");
    // Removes a branch from the middle of the tree, since lid has both a parent and a child at
    // this point.
    GameObject::DestroyImmediate(lid->gameObject());
    EXPECT_EQ(SceneManager::Validate(), "");
    auto* keeper = GameObject::Create("keeper");
    GameObject::Create("kept child", keeper->transform());
    // Only keeper is marked, but its child has to survive the load with it.
    GameObject::DontDestroyOnLoad(keeper);
    EXPECT_EQ(SceneManager::Validate(), "");
    // Loads the scene that is already current, so its old objects are replaced by new ones of the
    // same names while keeper's branch stays.
    SceneManager::LoadScene("Tree");
    Runtime::Frame(1.0f / 60.0f);
    EXPECT_EQ(SceneManager::Validate(), "");
    EXPECT_NE(GameObject::Find("kept child"), nullptr);
}

namespace engine {

// Reaches into the tree to break one rule at a time, and to mend it again.
struct TransformTreeTestAccess {
    // These return references to the fields themselves, so a test can assign a link directly and
    // bypass the checks in SetParent.
    static Transform*& Parent(GameObject* go) { return go->transform()->parent_; }
    static std::vector<Transform*>& Children(GameObject* go) { return go->transform()->children_; }
    static Scene*& SceneOf(GameObject* go) { return go->scene_; }
    /// Links a root under `parent` both ways, past SetParent's checks; Unlink undoes it.
    static void Link(GameObject* root, GameObject* parent) {
        Parent(root) = parent->transform();
        Children(parent).push_back(root->transform());
    }
    static void Unlink(GameObject* root, GameObject* parent) {
        Parent(root) = nullptr;
        // Drops the last child, so it undoes Link only if nothing was added to that parent in
        // between.
        Children(parent).pop_back();
    }
};

}  // namespace engine

TEST_F(TransformTest, TreeRulesCatchEachBrokenLink) {
    using Access = TransformTreeTestAccess;
    auto* box = GameObject::Create("box");
    auto* lid = GameObject::Create("lid", box->transform());
    auto* hinge = GameObject::Create("hinge", lid->transform());
    auto* keeper = GameObject::Create("keeper");
    // Moves keeper into another scene than box, which the two cases about scenes at the end of the
    // table need.
    GameObject::DontDestroyOnLoad(keeper);
    ASSERT_EQ(SceneManager::Validate(), "");
    // One way to break the tree, how to undo it, and a piece of the message that Validate must
    // then give.
    struct Case {
        const char* name;
        std::function<void()> breakRule, mend;
        const char* fragment;
    };
    // The cases share one tree, box > lid > hinge, and run in turn, so each mend must restore
    // exactly what its break changed. The cycle case hangs box under hinge, which makes all three
    // their own ancestor; its fragment therefore names no object.
    const Case cases[] = {
        {"a child without its back-link", [&] { Access::Parent(hinge) = nullptr; },
         [&] { Access::Parent(hinge) = lid->transform(); },
         "'hinge' is listed as a child of 'lid' but names no parent"},
        {"a child missing from its parent's list", [&] { Access::Children(lid).clear(); },
         [&] { Access::Children(lid) = {hinge->transform()}; },
         "'hinge' is listed 0 times among the children of its parent 'lid'"},
        {"a child listed twice", [&] { Access::Children(lid).push_back(hinge->transform()); },
         [&] { Access::Children(lid).pop_back(); },
         "'hinge' is listed 2 times among the children of its parent 'lid'"},
        {"a parent cycle", [&] { Access::Link(box, hinge); }, [&] { Access::Unlink(box, hinge); },
         "is its own ancestor"},
        {"an object that names another scene", [&] { Access::SceneOf(lid) = keeper->scene(); },
         [&] { Access::SceneOf(lid) = box->scene(); },
         "'lid' is listed by scene 'Untitled' but belongs to scene"},
        {"a parent in another scene", [&] { Access::Link(keeper, box); },
         [&] { Access::Unlink(keeper, box); }, "is not in scene"},
    };
    for (const Case& c : cases) {
        // Adds the case name to failure messages, which would otherwise all point at the same
        // lines.
        SCOPED_TRACE(c.name);
        c.breakRule();
        const std::string problem = SceneManager::Validate();
        EXPECT_NE(problem.find(c.fragment), std::string::npos) << problem;
        c.mend();
        // An assert, because a tree left broken would make the following cases fail for the wrong
        // reason.
        ASSERT_EQ(SceneManager::Validate(), "");
    }
}
