/*
 * Checks the Enter, Stay and Exit messages that physics steps send to trigger listeners. Body
 * builds an object with a sphere collider and a Recorder; a test then moves, disables or destroys
 * objects, steps, and compares the recorded lines. Take empties the record, so a comparison covers
 * the lines since the last Take on that recorder. Two spheres of radius 0.5 touch up to a centre
 * distance of 1, and the positions are chosen around that limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/trigger_listener.hpp"
#include "engine/platform/headless_host.hpp"

using namespace engine;

namespace {
/// Records "<Kind> <other>" lines, tagged with the step they came in.
class Recorder : public Behaviour, public TriggerListener {
  public:
    std::vector<std::string> lines;
    // Runs inside the physics step, after the line is recorded, so a test can change the scene
    // while messages are still being sent.
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        lines.push_back("Enter " + other.name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay(Collider& other) override { lines.push_back("Stay " + other.name()); }
    void OnTriggerExit(Collider& other) override { lines.push_back("Exit " + other.name()); }
    std::vector<std::string> Take() {
        auto out = std::move(lines);
        // A moved-from vector is valid but its contents are unspecified, so it is emptied
        // explicitly.
        lines.clear();
        return out;
    }
};

using Lines = std::vector<std::string>;

class PhysicsTriggerTest : public ::testing::Test {
  protected:
    void SetUp() override { Physics::Install(); }
    void TearDown() override {
        Runtime::Reset();
        // The time scale is static state, so it is put back here and not left to the next test.
        Time::SetTimeScale(1);
    }

    /// An object with a sphere collider of radius 0.5 and a recorder.
    Recorder* Body(const std::string& name, Vector3 position, bool trigger) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->AddComponent<SphereCollider>()->isTrigger = trigger;
        return go->AddComponent<Recorder>();
    }
    static void MoveTo(Recorder* r, Vector3 p) { r->transform()->SetPosition(p); }

    HeadlessHost host;
};
}  // namespace

TEST_F(PhysicsTriggerTest, EnterStayExitOverSteps) {
    auto* piece = Body("piece", {0, 0, 0}, true);
    auto* lolly = Body("lolly", {3, 0, 0}, false);

    Physics::Step();
    EXPECT_TRUE(piece->Take().empty());

    // 0.8 is less than the two radii together, 0.5 + 0.5 = 1. The first step of a contact gives
    // both Enter and Stay.
    MoveTo(lolly, {0.8f, 0, 0});
    Physics::Step();
    EXPECT_EQ(piece->Take(), (Lines{"Enter lolly", "Stay lolly"}));
    EXPECT_EQ(lolly->Take(), (Lines{"Enter piece", "Stay piece"}));

    Physics::Step();
    Physics::Step();
    EXPECT_EQ(piece->Take(), (Lines{"Stay lolly", "Stay lolly"}));
    EXPECT_EQ(lolly->Take(), (Lines{"Stay piece", "Stay piece"}));
    EXPECT_EQ(Physics::touchingPairCount(), 1u);

    // 1.2 is beyond the limit of 1. The step that ends a contact sends Exit with no Stay before
    // it.
    MoveTo(lolly, {1.2f, 0, 0});
    Physics::Step();
    EXPECT_EQ(piece->Take(), (Lines{"Exit lolly"}));
    EXPECT_EQ(lolly->Take(), (Lines{"Exit piece"}));

    Physics::Step();
    EXPECT_TRUE(piece->Take().empty());
    EXPECT_EQ(Physics::touchingPairCount(), 0u);
}

TEST_F(PhysicsTriggerTest, TwoSolidsOrOneObjectReportNothing) {
    auto* a = Body("a", {0, 0, 0}, false);
    auto* b = Body("b", {0.5f, 0, 0}, false);
    a->gameObject()->AddComponent<BoxCollider>()->isTrigger = true;  // overlaps a's own sphere
    Physics::Step();
    // a's trigger box meets b's sphere; nothing meets a's own sphere.
    EXPECT_EQ(a->Take(), (Lines{"Enter b", "Stay b"}));
    EXPECT_EQ(b->Take(), (Lines{"Enter a", "Stay a"}));
    // The two solid spheres overlap as well (0.5 < 1), but a pair without a trigger is not
    // counted.
    EXPECT_EQ(Physics::touchingPairCount(), 1u);
}

TEST_F(PhysicsTriggerTest, StepsFollowScaledGameTime) {
    Body("piece", {0, 0, 0}, true);
    auto* other = Body("other", {0.5f, 0, 0}, true);
    host.RunFrames(60);  // one second at 60 frames per second: 50 steps
    EXPECT_EQ(Physics::stepCount(), 50u);
    size_t stays = 0;
    // rfind with position 0 matches only at the start of the line. The step that sends Enter also
    // sends a Stay, hence 50 of them for 50 steps.
    for (auto& l : other->Take())
        stays += l.rfind("Stay", 0) == 0;
    EXPECT_EQ(stays, 50u);

    Time::SetTimeScale(0.5f);
    // One second at half scale is 0.5 s of game time, which gives 0.5 / 0.02 = 25 more steps.
    host.RunFrames(60);
    EXPECT_EQ(Physics::stepCount(), 75u);
    Time::SetTimeScale(0);
    host.RunFrames(60);
    EXPECT_EQ(Physics::stepCount(), 75u);
    // A long stall counts as at most a third of a second.
    Time::SetTimeScale(1);
    // A third of a second holds 0.333 / 0.02 = 16.67 steps, of which the 16 whole ones run.
    // Without the limit, 5 s would ask for 250.
    Runtime::Frame(5.0f);
    EXPECT_EQ(Physics::stepCount(), 75u + 16u);
}

TEST_F(PhysicsTriggerTest, DisabledOrDeactivatedColliderEndsThePairWithExit) {
    auto* piece = Body("piece", {0, 0, 0}, true);
    auto* lolly = Body("lolly", {0.5f, 0, 0}, false);
    Physics::Step();
    piece->Take();
    lolly->Take();

    lolly->GetComponent<SphereCollider>()->SetEnabled(false);
    Physics::Step();
    EXPECT_EQ(piece->Take(), (Lines{"Exit lolly"}));
    EXPECT_EQ(lolly->Take(), (Lines{"Exit piece"}));  // the listener itself is still enabled
    Physics::Step();
    EXPECT_TRUE(piece->Take().empty());

    // The ended pair is not remembered: enabling the collider again in the same place starts over
    // with Enter.
    lolly->GetComponent<SphereCollider>()->SetEnabled(true);
    Physics::Step();
    EXPECT_EQ(piece->Take(), (Lines{"Enter lolly", "Stay lolly"}));

    lolly->gameObject()->SetActive(false);
    Physics::Step();
    EXPECT_EQ(piece->Take(), (Lines{"Exit lolly"}));
    // The lolly's lines are those of the step before; deactivated, it hears no Exit.
    EXPECT_EQ(lolly->Take(), (Lines{"Enter piece", "Stay piece"}));
}

TEST_F(PhysicsTriggerTest, DestroyedColliderEndsThePairQuietly) {
    auto* piece = Body("piece", {0, 0, 0}, true);
    auto* lolly = Body("lolly", {0.5f, 0, 0}, false);
    Physics::Step();
    piece->Take();
    GameObject::Destroy(lolly->gameObject());
    host.RunFrames(1);  // destroyed at the end of the frame
    // Drops whatever the frame itself brought, so that the check below covers only the step after
    // the destruction.
    piece->Take();
    Physics::Step();
    // There is no Exit here, unlike for a disabled collider: OnTriggerExit takes a reference to
    // the other collider, which no longer exists.
    EXPECT_TRUE(piece->Take().empty());
    EXPECT_EQ(Physics::touchingPairCount(), 0u);
}

TEST_F(PhysicsTriggerTest, DisabledListenerHearsNothingButTheOtherSideDoes) {
    auto* piece = Body("piece", {0, 0, 0}, true);
    auto* lolly = Body("lolly", {0.5f, 0, 0}, false);
    // This disables the Recorder only. The piece's collider stays enabled, so the pair still forms
    // and the lolly is told of it.
    piece->SetEnabled(false);
    Physics::Step();
    EXPECT_TRUE(piece->Take().empty());
    EXPECT_EQ(lolly->Take(), (Lines{"Enter piece", "Stay piece"}));
}

TEST_F(PhysicsTriggerTest, IgnoredLayersDoNotMeet) {
    auto* piece = Body("piece", {0, 0, 0}, true);
    auto* other = Body("other", {0.5f, 0, 0}, true);
    piece->gameObject()->layer = 5;
    other->gameObject()->layer = 5;
    // Both objects are on layer 5, so the layer is set to ignore itself. They overlap throughout,
    // which leaves this setting alone to decide.
    Physics::IgnoreLayerCollision(5, 5);
    Physics::Step();
    EXPECT_TRUE(piece->Take().empty());
    // Nothing has moved, yet the pair now counts as new and begins with Enter.
    Physics::IgnoreLayerCollision(5, 5, false);
    Physics::Step();
    EXPECT_EQ(piece->Take(), (Lines{"Enter other", "Stay other"}));
}

TEST_F(PhysicsTriggerTest, ListenerMayDestroyTheOtherObjectAtOnce) {
    auto* piece = Body("piece", {0, 0, 0}, true);
    auto* lolly = Body("lolly", {0.5f, 0, 0}, false);
    // Destroys the lolly while the step is still sending messages, so the step has to notice
    // before Stay that the collider is gone. Afterwards the lolly pointer dangles and must not be
    // dereferenced.
    piece->onEnter = [](Collider& other) { GameObject::DestroyImmediate(other.gameObject()); };
    Physics::Step();
    EXPECT_EQ(piece->Take(), (Lines{"Enter lolly"}));  // no Stay: the other collider is gone
    (void)lolly;
    Physics::Step();
    EXPECT_TRUE(piece->Take().empty());
}

TEST_F(PhysicsTriggerTest, ManyPiecesOnALolly) {
    // Pieces in a row, sunk 0.01 into the top of the lolly's box where they are over it.
    auto* lollyObject = GameObject::Create("lolly");
    // The lolly needs another layer than the pieces' 0, or ignoring 0 against 0 below would also
    // remove the contacts being counted.
    lollyObject->layer = 8;
    auto* body = lollyObject->AddComponent<BoxCollider>();
    body->size = {1, 0.2f, 1};
    std::vector<Recorder*> pieces;
    for (int i = 0; i < 200; ++i) {
        // The offset of 0.005 keeps the centres off the limit of 0.5 + 0.03 = 0.53: the nearest
        // ones are 0.525, which touches, and 0.535, which does not. That leaves 0.005 for rounding
        // on either side.
        auto* r = Body("p" + std::to_string(i), {-0.995f + 0.01f * i, 0.14f, 0}, true);
        r->GetComponent<SphereCollider>()->radius = 0.05f;
        pieces.push_back(r);
    }
    // Neighbours 0.01 apart with a radius of 0.05 overlap, so without this each piece would hear
    // from others and the count would be 200.
    Physics::IgnoreLayerCollision(0, 0);  // pieces among themselves do not matter here
    Physics::Step();
    Physics::IgnoreLayerCollision(0, 0, false);
    int touched = 0;
    for (auto* r : pieces)
        touched += !r->Take().empty();
    // A piece reaches sqrt(0.05² - 0.04²) = 0.03 past the box's edge: |x| <= 0.525 touch, which
    // are the 106 pieces from x = -0.525 to 0.525.
    EXPECT_EQ(touched, 106);
}
