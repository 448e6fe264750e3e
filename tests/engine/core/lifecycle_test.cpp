/*
 * Checks the order of lifecycle calls through scene loads, destruction and activation. Recorder
 * appends a line to gCalls for each callback, and most tests compare the whole list after running
 * Runtime::Frame. The fixture registers two scenes, "First" with A and B and "Second" with C, but
 * loads neither, so a test loads what it needs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"

using namespace engine;

namespace {
std::vector<std::string> gCalls;

class Recorder : public Behaviour {
  public:
    std::string label;
    int sceneData = 0;  // assigned by the scene builder right after AddComponent
    // The number shows whether Awake ran before or after the builder set sceneData: "A.Awake(1)"
    // after, "A.Awake(0)" before.
    void Awake() override { gCalls.push_back(label + ".Awake(" + std::to_string(sceneData) + ")"); }
    void OnEnable() override { gCalls.push_back(label + ".OnEnable"); }
    void Start() override { gCalls.push_back(label + ".Start"); }
    void Update() override { gCalls.push_back(label + ".Update"); }
    void OnDisable() override { gCalls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(label + ".OnDestroy"); }
};

// Label and data are set only after AddComponent returns, so the expected "A.Awake(1)" holds only
// if Awake waits until the builder has filled the component in.
Recorder* AddRecorder(const std::string& objectName, const std::string& label, int data) {
    auto* go = GameObject::Create(objectName);
    auto* r = go->AddComponent<Recorder>();
    r->label = label;
    r->sceneData = data;
    return r;
}

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // gCalls is a global that outlives each fixture, so entries from an earlier test must go
        // first.
        gCalls.clear();
        SceneManager::Register("First", [](Scene&) {
            AddRecorder("a", "A", 1);
            AddRecorder("b", "B", 2);
        });
        SceneManager::Register("Second", [](Scene&) { AddRecorder("c", "C", 3); });
    }
    void TearDown() override {
        // Runs before the reset, while the objects the test left can still be checked.
        EXPECT_EQ(SceneManager::Validate(), "");
        Runtime::Reset();
    }
};
}  // namespace

TEST_F(LifecycleTest, AllAwakeBeforeAnyStartAndSceneDataInPlace) {
    SceneManager::LoadSceneImmediate("First");
    Runtime::Frame(1.0f / 60);
    // Awake and OnEnable come as a pair per object; Start then runs for both objects before either
    // gets Update.
    std::vector<std::string> expected = {"A.Awake(1)", "A.OnEnable", "B.Awake(2)", "B.OnEnable",
                                         "A.Start",    "B.Start",    "A.Update",   "B.Update"};
    EXPECT_EQ(gCalls, expected);
}

TEST_F(LifecycleTest, SceneLoadTakesEffectAtTheEndOfTheFrame) {
    SceneManager::LoadSceneImmediate("First");
    Runtime::Frame(1.0f / 60);
    gCalls.clear();
    SceneManager::LoadScene("Second");
    EXPECT_TRUE(SceneManager::LoadPending());
    Runtime::Frame(1.0f / 60);
    // The old scene still gets its Update in this frame. Both objects are disabled before either
    // is destroyed, and C wakes in the same frame but gets Start only in the next one.
    std::vector<std::string> expected = {"A.Update",    "B.Update",    "A.OnDisable", "B.OnDisable",
                                         "A.OnDestroy", "B.OnDestroy", "C.Awake(3)",  "C.OnEnable"};
    EXPECT_EQ(gCalls, expected);
    gCalls.clear();
    Runtime::Frame(1.0f / 60);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"C.Start", "C.Update"}));
}

TEST_F(LifecycleTest, HandlesReadEmptyAfterALoadAndKeptObjectsSurvive) {
    SceneManager::LoadSceneImmediate("First");
    // A handle can still be asked after the load destroys its object, which a raw pointer cannot.
    Handle<GameObject> a(GameObject::Find("a"));
    auto* keeper = GameObject::Create("keeper");
    auto* kept = keeper->AddComponent<Recorder>();
    kept->label = "K";
    GameObject::DontDestroyOnLoad(keeper);
    Handle<Recorder> keptHandle(kept);
    ASSERT_TRUE(a);
    SceneManager::LoadScene("Second");
    Runtime::Frame(1.0f / 60);
    EXPECT_FALSE(a);
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_TRUE(keptHandle);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_NE(GameObject::Find("c"), nullptr);
}

TEST_F(LifecycleTest, DestroyIsDeferredAndTakesChildren) {
    SceneManager::LoadSceneImmediate("First");
    Runtime::Frame(1.0f / 60);
    auto* a = GameObject::Find("a");
    // Only the parent is destroyed below, so an empty childHandle proves that the child went with
    // it.
    auto* child = GameObject::Create("child", a->transform());
    Handle<GameObject> childHandle(child);
    GameObject::Destroy(a);
    EXPECT_NE(GameObject::Find("a"), nullptr);  // still there until the end of the frame
    gCalls.clear();
    Runtime::Frame(1.0f / 60);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    EXPECT_FALSE(childHandle);
    // A is still updated in the frame that destroys it. The child has no Recorder and adds no
    // entries.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A.Update", "B.Update", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(LifecycleTest, DeactivatingDisablesAndReactivatingEnables) {
    SceneManager::LoadSceneImmediate("First");
    Runtime::Frame(1.0f / 60);
    gCalls.clear();
    auto* a = GameObject::Find("a");
    a->SetActive(false);
    Runtime::Frame(1.0f / 60);
    a->SetActive(true);
    // A.OnEnable is listed although no frame follows SetActive(true), so the call comes from
    // SetActive itself. Awake and Start do not run again.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A.OnDisable", "B.Update", "A.OnEnable"}));
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectWakesWhenActivated) {
    auto* go = GameObject::Create("sleeper");
    // Must come before AddComponent, so that Awake is held back until the label is set.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->label = "S";
    EXPECT_TRUE(gCalls.empty());
    go->SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"S.Awake(0)", "S.OnEnable"}));
}
