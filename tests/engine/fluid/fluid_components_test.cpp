/*
 * Drives the fluid components through whole runtime frames and checks emission, contact events,
 * collider tracking and the particle spans gathered for a camera. One fixture builds the scene in
 * SetUp; a test changes it, advances it with Frames, then reads the components or the solver
 * beneath them. Destroying an object takes effect while a frame runs, so tests run a frame after
 * Destroy before looking at the result. Joining and hiding act at once, and those tests check ids
 * with no frame in between. The runtime and the time scale are shared by the tests, so TearDown
 * resets both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/fluid/fluid.hpp"
#include "engine/fluid/fluid_collider_component.hpp"
#include "engine/fluid/fluid_emitter_component.hpp"
#include "engine/fluid/fluid_renderer_component.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "engine/fluid/fluid_test_meshes.hpp"
#include "engine/fluid/particle_renderer_component.hpp"

using namespace engine;

namespace {

constexpr float FRAME = 1.0f / 60.0f;
const Color RED{1, 0, 0, 1};

// Runs complete frames, so behaviour updates, the solver's step, its contact event and the
// end-of-frame systems take their turns in each pass. 60 passes make one second at time scale 1.
void Frames(int count) {
    for (int i = 0; i < count; ++i)
        Runtime::Frame(FRAME);
}

// Subscribes to the solver's collision event while enabled, the way a game controller does.
class ContactWatcher : public Behaviour {
  public:
    // A handle and not a raw pointer, because the solver's object can be destroyed while this
    // watcher is still enabled; Get() then returns null.
    Handle<FluidSolverComponent> os;
    // Not owned and may be null, in which case nothing is recorded. The order test points it at a
    // local vector.
    std::vector<std::string>* journal = nullptr;
    // Replaced whole by each event, so an empty list after a frame means that the latest event
    // reported no contact, not that old contacts were kept.
    std::vector<FluidContact> last;
    // Counts events with an empty contact list too; the collider removal test depends on that.
    int events = 0;

    // Dereferences the handle without a check, so `os` must be set before this runs. SetUp assigns
    // it inside the construction batch for that reason.
    void OnEnable() override {
        // The handler captures `this`, so the token is kept for OnDisable to end the subscription
        // before the watcher goes away.
        token_ =
            os->SubscribeCollision([this](FluidSolverComponent&, const std::vector<FluidContact>& contacts) {
                last = contacts;
                ++events;
                if (journal) journal->push_back("contacts");
            });
    }
    void OnDisable() override {
        // The solver may already be gone when the scene is torn down in another order; then there
        // is nothing left to unsubscribe from.
        if (auto* s = os.Get()) s->UnsubscribeCollision(token_);
    }
    void Update() override {
        if (journal) journal->push_back("update");
    }

  private:
    int token_ = 0;
};

// The scene: a solver, an emitter pointing down 1.5 above a box-shaped floor tagged "floor", and
// a camera drawing the emitter's particles.
class FluidComponentsTest : public ::testing::Test {
  protected:
    FluidSolverComponent* os = nullptr;
    GameObject* emitterObject = nullptr;
    FluidEmitterComponent* emitter = nullptr;
    ParticleRendererComponent* particles = nullptr;
    GameObject* floorObject = nullptr;
    FluidColliderComponent* floor = nullptr;
    FluidRendererComponent* cameraFluid = nullptr;
    ContactWatcher* watcher = nullptr;

    void SetUp() override {
        Fluid::Install();
        ConstructionBatch batch;  // as a scene build: scene data is in place before Awake
        os = GameObject::Create("FluidSolver")->AddComponent<FluidSolverComponent>();

        floorObject = GameObject::Create("Floor");
        floorObject->tag = "floor";
        // The box is given by half extents and sits at the origin, so its top face is at y = 0.1.
        // That is the height the falling particles are compared with.
        floor =
            floorObject->AddComponent<FluidColliderComponent>(FluidColliderShape::Box({1.0f, 0.1f, 1.0f}));
        // A static collider keeps the pose it had when it joined;
        // AMovingColliderFollowsItsTransformAndAStaticOneDoesNot relies on the floor being one.
        floor->isStatic = true;

        emitterObject = GameObject::Create("Emitter");
        emitterObject->transform()->SetPosition({0.2f, 1.5f, -0.1f});
        emitterObject->transform()->SetEulerAngles({90, 0, 0});  // forward (+z) turned down
        emitter = emitterObject->AddComponent<FluidEmitterComponent>();
        // Plain assignment is enough while the batch holds back Awake. Emitters that tests add to
        // the running scene call SetSolver instead.
        emitter->solver = os;
        emitter->SetSpeed(3.0f);
        emitter->SetEmissionRadius(0.1f);
        emitter->SetParticleCount(280);
        particles = emitterObject->AddComponent<ParticleRendererComponent>();
        particles->particleColor = RED;

        cameraFluid = GameObject::Create("Camera")->AddComponent<FluidRendererComponent>();
        // The camera draws what is listed here, not whatever the solver holds, so a test with a
        // second emitter has to list its renderer as well.
        cameraFluid->SetRenderers({particles});

        watcher = GameObject::Create("Controller")->AddComponent<ContactWatcher>();
        watcher->os = os;
    }
    // Takes down the scene's objects and systems, then restores the time scale, so that a test
    // which leaves it at 0 cannot freeze the tests after it.
    void TearDown() override {
        Runtime::Reset();
        Time::SetTimeScale(1.0f);
    }

    const FluidSolver& solver() const { return os->solver(); }
    // Returns 1e9 when there are no particles. A check that the lowest particle is above some
    // height would then pass with nothing to look at, so the particle count needs checking first.
    float LowestY() const {
        float y = 1e9f;
        for (size_t i = 0; i < solver().ParticleCount(); ++i)
            y = std::min(y, solver().ParticlePosition(i).y);
        return y;
    }
};

}  // namespace

TEST_F(FluidComponentsTest, ParticlesAppearAtTheEmitterFallAndAreGatheredForTheCamera) {
    Frames(3);  // at 3 units a second the stream has advanced one rest spacing (0.12)
    const Vector3 at = emitterObject->transform()->position();
    ASSERT_GT(emitter->LiveParticleCount(), 0);
    // The scene has one emitter, so the solver's total and the emitter's live count have to agree.
    EXPECT_EQ(int(solver().ParticleCount()), emitter->LiveParticleCount());
    for (size_t i = 0; i < solver().ParticleCount(); ++i) {
        const Vector3 p = solver().ParticlePosition(i);
        // The stream points along -y, so the emission disk lies in the xz plane and its radius of
        // 0.1 bounds the horizontal distance. The small extra allows for rounding and early drift.
        EXPECT_LE(std::hypot(p.x - at.x, p.z - at.z), 0.1f + 1e-3f);
        EXPECT_LE(p.y, at.y + 1e-4f);
        // Three frames at 3 units a second cover 0.15, and gravity adds about 0.01 in that time,
        // so 0.2 bounds the drop.
        EXPECT_GT(p.y, at.y - 0.2f);
    }
    const float firstLowest = LowestY();
    Frames(20);
    // Twenty frames at 3 units a second would cover one unit even without gravity, so a drop of
    // half a unit leaves plenty of margin.
    EXPECT_LT(LowestY(), firstLowest - 0.5f);
    EXPECT_GT(LowestY(), 0.1f);  // resting on the floor, not through it

    const auto& spans = cameraFluid->Gather();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].count, solver().ParticleCount());
    EXPECT_EQ(spans[0].color, RED);
    // The colour array holds one entry per particle; reading the last one shows that it was filled
    // to the end.
    EXPECT_EQ(spans[0].colors[spans[0].count - 1], RED);
    EXPECT_FLOAT_EQ(spans[0].radius, solver().params().particleRadius);
    // With a single emitter the span lists particles in the solver's own order, so the first
    // entries must match.
    EXPECT_EQ(spans[0].positions[0], solver().ParticlePosition(0));
}

TEST_F(FluidComponentsTest, TheSolverStepsByScaledFrameTime) {
    // A scale of 0 turns each frame into a step of no length. Emission runs on the same scaled
    // time, so ten frames produce no particles.
    Time::SetTimeScale(0.0f);
    Frames(10);
    EXPECT_EQ(solver().ParticleCount(), 0u);
    Time::SetTimeScale(1.0f);
    Frames(3);
    EXPECT_GT(solver().ParticleCount(), 0u);
}

TEST_F(FluidComponentsTest, ASkippedStepKeepsTheLiquidStillForOneFrameOnly) {
    Frames(10);
    const size_t count = solver().ParticleCount();
    ASSERT_GT(count, 0u);
    const float lowest = LowestY();
    // Skipped frame after frame (a window whose views show no liquid): nothing moves.
    for (int i = 0; i < 20; ++i) {
        // One request covers one frame, so it has to be repeated before each frame that should
        // stand still.
        Fluid::SkipNextStep();
        Frames(1);
    }
    EXPECT_EQ(solver().ParticleCount(), count);
    // Compared exactly: no sub-step ran, so the positions must be the same numbers, not merely
    // close ones.
    EXPECT_EQ(LowestY(), lowest);
    // Not asked again (nothing drawn any more): the liquid goes on at once.
    Frames(5);
    EXPECT_GT(solver().ParticleCount(), count);
    EXPECT_LT(LowestY(), lowest);
    // A request still pending when the runtime is reset must be dropped, or it would freeze the
    // first frame of the next scene.
    Fluid::SkipNextStep();
    Runtime::Reset();
    EXPECT_FALSE(Fluid::skippingNextStep());
}

TEST_F(FluidComponentsTest, HidingTheEmitterStopsEmissionAndKeepsItsParticles) {
    Frames(10);
    emitterObject->SetActive(false);
    // Read after hiding, so it is the number that must survive the next thirty frames unchanged.
    const size_t kept = solver().ParticleCount();
    ASSERT_GT(kept, 0u);
    Frames(30);
    EXPECT_EQ(solver().ParticleCount(), kept);
    EXPECT_EQ(cameraFluid->Gather().size(), 1u) << "a hidden emitter's liquid is still drawn";
    emitterObject->SetActive(true);
    Frames(5);
    // Emission resumes because the budget is far from spent. Ten frames cover 0.5 units, about
    // four layers 0.12 apart, and a layer on this disk holds 2 particles (pi * 0.01 / 0.0144 =
    // 2.18), so some eight of the 280 are out.
    EXPECT_GT(solver().ParticleCount(), kept);
    // Speed 0 stops it as well.
    emitter->SetSpeed(0.0f);
    const size_t stopped = solver().ParticleCount();
    Frames(10);
    EXPECT_EQ(solver().ParticleCount(), stopped);
}

TEST_F(FluidComponentsTest, TheParticleCountCapsTheEmitter) {
    emitter->SetParticleCount(40);
    // One second at 3 units a second gives 25 layers of 2 particles, about 50 in all, so the cap
    // of 40 is what ends the stream and not the time.
    Frames(60);
    EXPECT_EQ(emitter->emittedCount(), 40);
    EXPECT_EQ(solver().ParticleCount(), 40u);
}

TEST_F(FluidComponentsTest, DestroyingTheEmitterRemovesItsParticles) {
    Frames(10);
    ASSERT_GT(solver().ParticleCount(), 0u);
    // The particle renderer sits on the same object and goes with it. The camera still has it in
    // its list, so Gather must pass over an entry that no longer exists.
    GameObject::Destroy(emitterObject);
    Frames(1);
    EXPECT_EQ(solver().ParticleCount(), 0u);
    EXPECT_TRUE(os->emitters().empty());
    EXPECT_TRUE(cameraFluid->Gather().empty());
}

TEST_F(FluidComponentsTest, AnEmitterJoinedWhileHiddenWaitsUntilShown) {
    // The way a chocolate emitter is set up: hidden in the scene, given its solver, then shown.
    GameObject* hidden = GameObject::Create("Chocolate");
    hidden->SetActive(false);
    auto* chocolate = hidden->AddComponent<FluidEmitterComponent>();
    chocolate->SetSolver(os);
    chocolate->SetSpeed(6.0f);
    // Silences the fixture's own emitter, so that any particle seen below has to come from the
    // hidden one.
    emitter->SetSpeed(0.0f);
    Frames(10);
    EXPECT_EQ(solver().ParticleCount(), 0u);
    hidden->transform()->SetPosition({0, 1, 0});
    hidden->SetActive(true);
    // At 6 units a second two frames cover 0.2, more than one rest spacing of 0.12, so the first
    // layer is out.
    Frames(2);
    EXPECT_GT(chocolate->LiveParticleCount(), 0);
    // Its particles start from where the object is now.
    EXPECT_NEAR(solver().ParticlePosition(0).x, 0.0f, 0.11f);
}

TEST_F(FluidComponentsTest, TheCollisionEventArrivesDuringTheFrameAndNamesTheColliderObject) {
    std::vector<std::string> journal;
    watcher->journal = &journal;
    // Adds a mark at the end of the frame, so the journal shows that contacts arrive after the
    // updates but before the frame closes.
    Runtime::AddSystem(FrameStage::EndOfFrame, "test.endOfFrame", [&] { journal.push_back("end"); });
    Frames(40);
    Runtime::RemoveSystem("test.endOfFrame");
    ASSERT_GT(watcher->events, 0);
    // Every frame: the behaviours' update, then the contacts, then the end of the frame.
    ASSERT_GE(journal.size(), 3u);
    // Each frame writes exactly three entries, so the journal is read in steps of three and the
    // frame's order is checked at each step. A missing or doubled event would shift all entries
    // after it.
    for (size_t i = 0; i + 2 < journal.size(); i += 3) {
        EXPECT_EQ(journal[i], "update") << i;
        EXPECT_EQ(journal[i + 1], "contacts") << i;
        EXPECT_EQ(journal[i + 2], "end") << i;
    }
    ASSERT_FALSE(watcher->last.empty());
    int onFloor = 0;
    for (const FluidContact& c : watcher->last) {
        // Both ways from a contact's id back to its component, through the solver component and
        // through the static lookup, have to give the same object.
        FluidColliderComponent* hit = os->FindCollider(c.colliderId);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit, FluidColliderComponent::FromId(solver(), c.colliderId));
        EXPECT_EQ(hit->gameObject(), floorObject);
        EXPECT_EQ(hit->gameObject()->tag, "floor");
        // A contact is reported below the contact distance; the extra 0.01 is slack in this check.
        EXPECT_LT(c.distance, 0.01f + solver().params().contactDistance);
        onFloor += c.colliderId == floor->colliderId();
    }
    EXPECT_GT(onFloor, 0);
    // An id that no collider has gives null, so code holding an old contact can test for it.
    EXPECT_EQ(os->FindCollider(9999), nullptr);

    // Unsubscribed when the watcher is disabled.
    const int before = watcher->events;
    // Disabling runs OnDisable, which ends the subscription; the fluid goes on touching the floor,
    // but the count must stay put.
    watcher->SetEnabled(false);
    Frames(5);
    EXPECT_EQ(watcher->events, before);
}

TEST_F(FluidComponentsTest, RemovingTheColliderStopsContactsAndLetsTheFluidThrough) {
    Frames(40);
    ASSERT_FALSE(watcher->last.empty());
    const int id = floor->colliderId();
    // Ids of joined colliders are above 0; 0 means that the component has no collider in a solver.
    ASSERT_GT(id, 0);
    // Destroys the component alone. The floor object stays, which lets the end of the test give it
    // another collider.
    GameObject::Destroy(floor);
    Frames(1);  // the component goes at the end of this frame, after its last contacts
    EXPECT_EQ(solver().FindCollider(id), nullptr);
    EXPECT_EQ(os->FindCollider(id), nullptr);
    EXPECT_EQ(floorObject->GetComponent<FluidColliderComponent>(), nullptr);
    const int events = watcher->events;
    Frames(1);
    // The event is raised once a frame even with nothing to report. That is how a listener learns
    // that contacts have ended.
    EXPECT_EQ(watcher->events, events + 1);
    EXPECT_TRUE(watcher->last.empty()) << "nothing else to touch";
    Frames(30);
    // Half a second of free fall from rest is about 1.2 units, which takes liquid that lay on the
    // floor's top at 0.1 well below -0.5.
    EXPECT_LT(LowestY(), -0.5f);

    // Adding a collider again (at run time, the way a dip does) brings contacts back.
    floorObject->AddComponent<FluidColliderComponent>(FluidColliderShape::Box({3.0f, 0.5f, 3.0f}));
    auto* again = floorObject->GetComponent<FluidColliderComponent>();
    ASSERT_GT(again->colliderId(), 0);
    // The new collider gets a new id, so an id remembered from the old one cannot name it by
    // mistake.
    EXPECT_NE(again->colliderId(), id);
    EXPECT_EQ(os->FindCollider(again->colliderId()), again);
}

TEST_F(FluidComponentsTest, HidingTheColliderObjectTakesTheColliderOut) {
    Frames(1);
    const int id = floor->colliderId();
    ASSERT_GT(id, 0);
    floorObject->SetActive(false);
    // Checked with no frame in between: hiding takes the collider out within the call itself.
    EXPECT_EQ(floor->colliderId(), 0);
    EXPECT_EQ(solver().FindCollider(id), nullptr);
    floorObject->SetActive(true);
    // Coming back is a fresh join with a higher id; the old id is not revived.
    EXPECT_GT(floor->colliderId(), id);
}

TEST_F(FluidComponentsTest, AMovingColliderFollowsItsTransformAndAStaticOneDoesNot) {
    // A child of the floor object, so that scaling the parent reaches the ball through the
    // hierarchy.
    GameObject* ball = GameObject::Create("Ball", floorObject->transform());
    auto* moving = ball->AddComponent<FluidColliderComponent>(FluidColliderShape::Sphere(0.2f));
    moving->center = {0, 0.5f, 0};
    // AddComponent has already joined the collider with its first centre, so a centre changed
    // afterwards needs a rebuild to count.
    moving->Rebuild();
    ASSERT_GT(moving->colliderId(), 0);
    struct Case {
        Vector3 position;
        float parentScale;
    };
    for (Case c : {Case{{0.5f, 1.0f, 0.0f}, 1.0f}, Case{{-0.3f, 0.4f, 0.2f}, 2.0f}, Case{{0, 2, 0}, 0.5f}}) {
        // The scale goes first: SetPosition sets a world position, and scaling the parent
        // afterwards would move the ball away from it.
        floorObject->transform()->SetLocalScale(Vector3::one() * c.parentScale);
        ball->transform()->SetPosition(c.position);
        Frames(1);
        const FluidPose& pose = solver().FindCollider(moving->colliderId())->pose();
        // The centre offset scales with the object. In the second case the ball is at y = 0.4
        // under a scale of 2, so the collider belongs at 0.4 + 0.5 * 2 = 1.4.
        const Vector3 expected = c.position + Vector3(0, 0.5f * c.parentScale, 0);
        EXPECT_NEAR((pose.position - expected).Magnitude(), 0.0f, 1e-4f) << c.parentScale;
        EXPECT_FLOAT_EQ(pose.scale, c.parentScale);
    }
    // The floor is static: it stays where it entered although its object moved and scaled.
    const FluidPose& floorPose = solver().FindCollider(floor->colliderId())->pose();
    // Still the pose at which the floor joined, although the last case left its object at scale
    // 0.5.
    EXPECT_EQ(floorPose.position, Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(floorPose.scale, 1.0f);
}

TEST_F(FluidComponentsTest, NonUniformScaleUsesTheLargestAxisWithOneWarning) {
    LogCapture log;
    GameObject* slab = GameObject::Create("Slab");
    // A pose holds a single scale, so the largest axis, 3, is used for the whole shape and the
    // half extents of 0.5 become 1.5 on each axis.
    slab->transform()->SetLocalScale({1.0f, 3.0f, 2.0f});
    auto* c = slab->AddComponent<FluidColliderComponent>(FluidColliderShape::Box({0.5f, 0.5f, 0.5f}));
    Frames(3);
    EXPECT_FLOAT_EQ(solver().FindCollider(c->colliderId())->pose().scale, 3.0f);
    // Several frames pass with the scale unchanged, yet the warning must not be repeated for each
    // of them.
    EXPECT_EQ(log.Count("non-uniform scale"), 1u);
}

TEST_F(FluidComponentsTest, MeshCollidersComeFromTheMeshRendererOrAreRefused) {
    LogCapture log;
    GameObject* body = GameObject::Create("Body");
    // The mesh has to be there before the collider is added, because a collider created without a
    // shape looks for its mesh when it joins.
    body->AddComponent<MeshRenderer>()->mesh =
        std::make_shared<Mesh>(fluid_test::MakeBoxMesh({0.3f, 0.3f, 0.3f}));
    auto* fromRenderer = body->AddComponent<FluidColliderComponent>();
    ASSERT_GT(fromRenderer->colliderId(), 0);
    const FluidCollider* baked = solver().FindCollider(fromRenderer->colliderId());
    EXPECT_EQ(baked->shape().type, FluidColliderShape::Type::Mesh);
    // The centre is 0.3 from the nearest face, so the exact distance is -0.3; the bound leaves
    // room for the error of a baked shape.
    EXPECT_LT(baked->SignedDistance({0, 0, 0}), -0.2f);

    GameObject* bare = GameObject::Create("Bare");
    auto* refused = bare->AddComponent<FluidColliderComponent>();
    // With neither a shape nor a mesh the component stays out of the solver with id 0 and logs an
    // error.
    EXPECT_EQ(refused->colliderId(), 0);
    EXPECT_TRUE(log.Contains("needs a mesh", LogLevel::Error));
}

TEST_F(FluidComponentsTest, AColliderWaitsForASolverAndJoinsTheOnlyActiveOne) {
    // A second scene piece with no solver on its parents: it joins the scene's only solver.
    GameObject* loose = GameObject::Create("Loose");
    auto* c = loose->AddComponent<FluidColliderComponent>(FluidColliderShape::Sphere(0.1f));
    EXPECT_EQ(c->joinedSolver(), os);

    // With the solver hidden there is none: the collider waits, then joins when it steps again.
    os->gameObject()->SetActive(false);
    GameObject* late = GameObject::Create("Late");
    auto* waiting = late->AddComponent<FluidColliderComponent>(FluidColliderShape::Sphere(0.1f));
    // No active solver is an ordinary waiting state: the id stays 0 until one turns up.
    EXPECT_EQ(waiting->colliderId(), 0);
    os->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(waiting->joinedSolver(), os);
    EXPECT_GT(waiting->colliderId(), 0);
}

TEST_F(FluidComponentsTest, DestroyingTheSolverFirstLeavesEmittersAndCollidersSound) {
    Frames(10);
    GameObject::Destroy(os->gameObject());
    Frames(1);
    // The emitter must have dropped its solver by now, since its later calls would otherwise reach
    // into a destroyed object.
    EXPECT_EQ(emitter->joinedSolver(), nullptr);
    EXPECT_EQ(emitter->LiveParticleCount(), 0);
    EXPECT_EQ(floor->colliderId(), 0);
    EXPECT_TRUE(cameraFluid->Gather().empty());
    Frames(5);  // nothing left to step, nothing dangling
    // Destroyed after the solver, so leaving must work with nothing to leave.
    GameObject::Destroy(emitterObject);
    GameObject::Destroy(floorObject);
    Frames(1);
}

TEST_F(FluidComponentsTest, TheCameraDrawsExactlyTheRenderersItIsGiven) {
    GameObject* second = GameObject::Create("Second");
    second->transform()->SetPosition({-0.4f, 1.2f, 0});
    second->transform()->SetEulerAngles({90, 0, 0});
    auto* other = second->AddComponent<FluidEmitterComponent>();
    // Both emitters feed the same solver, so the camera has to pick particles by emitter and
    // cannot simply take them all.
    other->SetSolver(os);
    other->SetSpeed(3.0f);
    auto* otherParticles = second->AddComponent<ParticleRendererComponent>();
    otherParticles->particleColor = Color{0, 0, 1, 1};
    Frames(5);
    EXPECT_EQ(cameraFluid->Gather().size(), 1u);
    // Counts what the last Gather collected, here the first emitter's particles alone, although
    // the solver holds both sets.
    EXPECT_EQ(cameraFluid->gatheredCount(), size_t(emitter->LiveParticleCount()));
    // Listed in the reverse of the order in which they were created, to show that the spans follow
    // the list.
    cameraFluid->SetRenderers({otherParticles, particles});
    const auto& both = cameraFluid->Gather();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].color, otherParticles->particleColor);
    EXPECT_EQ(both[0].count, size_t(other->LiveParticleCount()));
    EXPECT_EQ(both[1].color, RED);
    // With both renderers listed, the two spans together cover each particle in the solver.
    EXPECT_EQ(cameraFluid->gatheredCount(), solver().ParticleCount());
    cameraFluid->SetRenderers({});
    EXPECT_TRUE(cameraFluid->Gather().empty());
}
