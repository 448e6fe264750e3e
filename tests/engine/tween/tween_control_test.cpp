// Loops, ids, playing backwards, killing, and how tweens end with their objects and scenes.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/tween/tween_pool.hpp"
#include "tween_fixture.hpp"

using namespace engine;
using tween_test::Tint;

namespace {

// Drives tweens through the public calls, one 60 Hz frame at a time, and compares object
// positions, callback counts and handle states with values worked out by hand. The fixtures add
// nothing to TweenFixture; they only group tests by subject, and its set-up and tear-down reset
// the one shared pool around them. Frames are the only clock, so a kill, a scene load or a freed
// slot may need a further frame before its effect shows. The last part corrupts the pool's own
// tables through TweenPoolTestAccess and expects Validate to name the broken rule.
class TweenLoops : public tween_test::TweenFixture {};
class TweenIds : public tween_test::TweenFixture {};
class TweenLifetime : public tween_test::TweenFixture {};
class TweenLid : public tween_test::TweenFixture {};
class TweenInput : public tween_test::TweenFixture {};

// The frames must rise and stay below loops * 30: the test runs only the difference between two
// entries, and it expects the tween to be alive at each of them.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    std::vector<std::pair<int, float>> framesAndX;  // cumulative frame, expected x
};

// Each leg lasts 30 frames, so the expected x follows from the place within the leg. For "yoyo
// x3", frame 40 is 10 frames into the way back, 1 - 10/30 = 2/3, and frame 70 is 10 frames into
// the third leg, 1/3. The restart case samples 29 and 31 but not 30, where the value jumps from 1
// to 0 and rounding would decide which side is read.
TEST_F(TweenLoops, RestartAndBackAndForth) {
    // 0 -> 1 over 0.5 s (30 frames), linear.
    const LoopCase cases[] = {
        {"yoyo x4",
         4,
         LoopType::Yoyo,
         {{15, 0.5f}, {30, 1}, {45, 0.5f}, {60, 0}, {75, 0.5f}, {90, 1}, {105, 0.5f}}},
        {"restart x3",
         3,
         LoopType::Restart,
         {{15, 0.5f}, {29, 29 / 30.0f}, {31, 1 / 30.0f}, {45, 0.5f}, {75, 0.5f}}},
        {"yoyo x3", 3, LoopType::Yoyo, {{20, 2 / 3.0f}, {40, 2 / 3.0f}, {70, 1 / 3.0f}}},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty runtime, so no object or tween of the case before it is
        // left to move.
        Runtime::Reset();
        GameObject* go = GameObject::Create("go");
        int completions = 0;
        Tween t =
            Tweens::LocalMoveX(go, 1, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
                ++completions;
            });
        int frame = 0;
        for (auto [at, x] : c.framesAndX) {
            // The table counts frames from the start, while Frames counts from now, hence the
            // difference.
            Frames(at - frame);
            frame = at;
            EXPECT_NEAR(go->transform()->localPosition().x, x, 1e-3f) << "frame " << at;
            EXPECT_TRUE(t.IsAlive());
        }
        // Two frames past the nominal end, because adding up 1/60 s steps may land just short of
        // it. For "yoyo x4" this runs 4 * 30 + 2 - 105 = 17 more frames.
        Frames(c.loops * 30 + 2 - frame);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(t.IsAlive());
        // An even number of back-and-forth loops ends at the start, otherwise at the end.
        float end = (c.type == LoopType::Yoyo && c.loops % 2 == 0) ? 0.0f : 1.0f;
        // Compared exactly, unlike the samples on the way: the last step must land on the end
        // value itself and leave no rounding error behind.
        EXPECT_EQ(go->transform()->localPosition().x, end);
    }
}

TEST_F(TweenLoops, EndlessLoopsKeepGoingAndNeverComplete) {
    GameObject* go = GameObject::Create("prompt");
    bool completed = false;
    // A loop count of -1 means no end. One leg takes 1 s, so a full there-and-back takes 2 s.
    Tween pulse =
        Tweens::Scale(go, 1.1f, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { completed = true; });
    for (int i = 0; i < 200; ++i) {
        // 300 frames are 5 s, so the samples fall in turn near the large end (5 s, 15 s) and the
        // small end (10 s, 20 s) of the pulse. After 200 rounds 1000 s have passed, which is 500
        // full pulses.
        Frames(60 * 5);
        float s = go->transform()->localScale().x;
        // ASSERT stops at the first value out of range, where EXPECT could repeat the same failure
        // up to 200 times.
        ASSERT_GE(s, 1.0f - 1e-6f);
        ASSERT_LE(s, 1.1f + 1e-6f);
    }
    EXPECT_TRUE(pulse.IsAlive());
    EXPECT_FALSE(completed);
    // Still in step after 1000 s: an even number of seconds in, it is back at its start.
    EXPECT_NEAR(go->transform()->localScale().x, 1.0f, 1e-3f);
}

TEST_F(TweenLoops, ShakeRepeatsFromItsStartThenStopsWhereKilled) {
    GameObject* mould = GameObject::Create("MouldShakePos");
    bool followed = false;
    // With no SetEase the out-quad default applies, and with no loop type each repetition starts
    // over. One repetition is 4.5 frames long, so its end falls between two frames and the time
    // left over must carry into the next one.
    Tweens::LocalMove(mould, {-0.1f, 0, 0}, 0.075f).SetRelative().SetLoops(40).SetId("Shake").OnComplete([&] {
        followed = true;
    });
    Frames(3);  // 0.05 s into the first repetition
    float x = mould->transform()->localPosition().x;
    // 0.05 s is 2/3 of the repetition, and out-quad gives 1 - (1/3)^2 = 8/9, so x is about -0.089.
    EXPECT_LT(x, -0.05f);
    Frames(3);  // into the second repetition, started again from 0
    float x2 = mould->transform()->localPosition().x;
    // At 0.1 s the second repetition is 0.025 s old, a third of its length. Out-quad gives 1 -
    // (2/3)^2 = 5/9, so x is about -0.056: nearer to 0 than before, yet below it.
    EXPECT_GT(x2, x);
    EXPECT_LT(x2, 0.0f);
    // Kill returns how many tweens it ended. All 40 repetitions would take 3 s, so this one is
    // stopped long before its completion.
    EXPECT_EQ(Tweens::Kill("Shake"), 1);
    Frames(10);
    EXPECT_EQ(mould->transform()->localPosition().x, x2) << "a killed tween stays where it stood";
    EXPECT_FALSE(followed);
}

TEST_F(TweenIds, KillByIdRunsNoCallback) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    int shakeCalls = 0, otherCalls = 0;
    Tween p =
        Tweens::LocalMoveX(a, 1, 0.5f).SetId("TweenMouldShakePosition").OnComplete([&] { ++shakeCalls; });
    Tween r = Tweens::LocalRotate(a, {0, 0, 2}, 0.5f).SetId("TweenMouldShakeRotate").OnComplete([&] {
        ++shakeCalls;
    });
    Tweens::LocalMoveX(b, 1, 0.5f).SetId("Other").OnComplete([&] { ++otherCalls; });
    Frames(10);
    EXPECT_EQ(Tweens::Kill("TweenMouldShakePosition"), 1);
    EXPECT_EQ(Tweens::Kill("TweenMouldShakeRotate"), 1);
    // No frame has run since the first kill, so the record may still wait in the pool for its
    // removal. It must not be counted a second time all the same.
    EXPECT_EQ(Tweens::Kill("TweenMouldShakeRotate"), 0);
    EXPECT_FALSE(p.IsAlive());
    EXPECT_FALSE(r.IsAlive());
    EXPECT_FALSE(Tweens::IsTweening("TweenMouldShakePosition"));
    // 50 frames in all, well past the 30 that each tween needs. A killed tween that still ran
    // would have reached its completion by now, as "Other" does.
    Frames(40);
    EXPECT_EQ(shakeCalls, 0);
    EXPECT_EQ(otherCalls, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenIds, PlayBackwardsEveryTweenWithTheIdReturnsExactlyToTheStart) {
    GameObject* camera = GameObject::Create("camera");
    GameObject* bottle = GameObject::Create("bottle");
    const Vector3 cameraStart{0.1f, 7.3f, -3.3f};
    const Vector3 bottleStart{-2, 0.5f, 1.25f};
    camera->transform()->SetLocalPosition(cameraStart);
    bottle->transform()->SetLocalPosition(bottleStart);
    int completions = 0, rewinds = 0;
    Tween a = Tweens::LocalMove(camera, {-0.05f, -1.2f, -2.88f}, 1)
                  .SetRelative()
                  .SetId("Move")
                  .SetAutoKill(false)
                  .OnComplete([&] { ++completions; })
                  .OnRewind([&] { ++rewinds; });
    // Shares the id but lasts only 18 frames, so on the way back it reaches its start long before
    // the camera does and has to wait there.
    Tweens::LocalMoveX(bottle, 0.37f, 0.3f).SetId("Move").SetAutoKill(false).SetEase(Ease::InOutCubic);
    // Past the end of both tweens. With auto-kill off they stay in the pool, which is what lets
    // PlayBackwards find two finished tweens by id.
    Frames(70);
    EXPECT_TRUE(a.IsComplete());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::PlayBackwards("Move"), 2);
    Frames(30);
    EXPECT_TRUE(a.IsBackwards());
    EXPECT_NE(camera->transform()->localPosition(), cameraStart);
    // 61 frames back for a tween of 60, one spare for rounding.
    Frames(31);
    // The start must come back bit for bit. Taking the relative offset away from the end value
    // again could leave a rounding error in numbers such as 7.3 - 1.2.
    EXPECT_EQ(camera->transform()->localPosition(), cameraStart);
    EXPECT_EQ(bottle->transform()->localPosition(), bottleStart);
    EXPECT_EQ(completions, 1) << "reaching the start is a rewind, not a completion";
    EXPECT_EQ(rewinds, 1);
    EXPECT_TRUE(a.IsAlive()) << "kept: auto-kill is off";
    // Forwards again: it reaches its end and completes again.
    Tweens::PlayForward("Move");
    Frames(61);
    // The same end as the first time: the relative offset is measured from the first start and not
    // added once more on the second run.
    EXPECT_NEAR(camera->transform()->localPosition().z, -3.3f - 2.88f, 1e-5f);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenIds, PlayBackwardsMidwayRunsBackFromWhereItStands) {
    GameObject* go = GameObject::Create("go");
    Tween t = Tweens::LocalMoveX(go, 10, 1).SetEase(Ease::Linear).SetId("Half");
    Frames(30);
    Tweens::PlayBackwards("Half");
    // 30 frames took x to 5, and 15 frames back take it to 2.5. A jump to the end before turning
    // round would give 7.5 here.
    Frames(15);
    EXPECT_NEAR(go->transform()->localPosition().x, 2.5f, 1e-3f);
    Frames(16);
    EXPECT_EQ(go->transform()->localPosition().x, 0.0f);
    // Auto-kill is on here, yet reaching the start does not end the tween. It stays in the pool,
    // stopped, and can be played again.
    EXPECT_TRUE(t.IsAlive());
    EXPECT_FALSE(t.IsPlaying());
}

TEST_F(TweenIds, PlayBackwardsDuringTheDelayKeepsItAtItsStart) {
    GameObject* go = GameObject::Create("go");
    Tween t = Tweens::LocalMoveX(go, 10, 1).SetDelay(0.5f).SetId("Late");
    Frames(10);
    Tweens::PlayBackwards("Late");
    // Delay and duration together are 90 frames. Had the tween gone on forwards, x would stand at
    // 10 by now.
    Frames(120);
    EXPECT_EQ(go->transform()->localPosition().x, 0.0f);
    EXPECT_FALSE(t.HasStarted());
    EXPECT_FALSE(t.IsPlaying());
}

TEST_F(TweenIds, ShakeThatPlaysItselfBackOnCompletion) {
    GameObject* container = GameObject::Create("seasoningContainer");
    container->transform()->SetPosition({0, 7, 0});
    // The callback turns round the very tween that is completing. Auto-kill has to be off, or the
    // tween would end at its completion and leave nothing to play back.
    Tweens::MoveY(container, 6.7f, 0.1f).SetId("TweenSeasoningShake").SetAutoKill(false).OnComplete([] {
        Tweens::PlayBackwards("TweenSeasoningShake");
    });
    Frames(3);
    EXPECT_LT(container->transform()->position().y, 7.0f);
    // 23 frames in all: about 6 down and 6 back up, the rest to show that it then stays at rest.
    Frames(20);
    EXPECT_EQ(container->transform()->position().y, 7.0f);
    // Still the one tween, played both ways, and not a second one made for the way back.
    EXPECT_EQ(Tweens::Count("TweenSeasoningShake"), 1);
}

TEST_F(TweenIds, HandlesReadDeadAfterKillEvenWhenTheSlotIsReused) {
    GameObject* go = GameObject::Create("go");
    Tween old = Tweens::LocalMoveX(go, 1, 1);
    old.Kill();
    EXPECT_FALSE(old.IsAlive());
    // A killed tween gives up its slot at the end of a pass, so one frame has to run before the
    // next tween can take that slot.
    Frames(1);
    Tween fresh = Tweens::LocalMoveY(go, 1, 1);
    EXPECT_TRUE(fresh.IsAlive());
    // The slot number alone could now match the new tween. The generation stored with each slot is
    // what tells an old handle from a new one.
    EXPECT_FALSE(old.IsAlive());
    old.PlayBackwards();  // harmless on a dead handle
    // Each setter must hand back a handle that can be chained even when it is dead. If one of them
    // reached the new tween in the same slot, the id "x" would be found below.
    old.SetId("x").SetLoops(3).OnComplete([] { FAIL(); });
    EXPECT_FALSE(Tweens::IsTweening("x"));
    EXPECT_EQ(Tween().IsAlive(), false);
}

TEST_F(TweenIds, PauseAndPlay) {
    GameObject* go = GameObject::Create("go");
    Tween t = Tweens::LocalMoveX(go, 1, 1).SetEase(Ease::Linear);
    Frames(15);
    t.Pause();
    Frames(30);
    // Of 45 frames only the first 15 count, 15/60 = 0.25. After Play the tween goes on from there
    // to 0.5 and does not catch up on the 30 paused frames.
    EXPECT_NEAR(go->transform()->localPosition().x, 0.25f, 1e-3f);
    t.Play();
    Frames(15);
    EXPECT_NEAR(go->transform()->localPosition().x, 0.5f, 1e-3f);
}

TEST_F(TweenLifetime, TweenOfADestroyedObjectEndsQuietly) {
    GameObject* go = GameObject::Create("piece");
    auto* tint = go->AddComponent<Tint>();
    int calls = 0;
    // Made before the fade, whose OnUpdate refers to this handle. Both last 0.5 s and both must
    // end with the object, so an update of the fade after the destruction would find this one dead
    // and fail.
    Tween move = Tweens::LocalMoveY(go, 1.08f, 0.5f).SetEase(Ease::Flash).OnComplete([&] { ++calls; });
    // The accessors use the raw component: they must never run once it is gone.
    Tween fade =
        Tweens::ColorOf(
            tint, [tint] { return tint->color; }, [tint](Color c) { tint->color = c; }, Color::clear(), 0.5f)
            .OnComplete([&] { ++calls; })
            .OnUpdate([&] { ASSERT_TRUE(move.IsAlive()); });
    auto material = std::make_shared<Material>();
    // The test keeps its own share of the material, so the material outlives the object. It is the
    // target, go, whose end must end this tween.
    Tween glow = Tweens::MaterialColor(go, material, Color::black(), 0.5f).OnComplete([&] { ++calls; });
    Frames(10);
    GameObject::Destroy(go);
    // 60 frames are twice the length of the tweens, so a completion that was merely put off would
    // still be seen.
    Frames(60);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(move.IsAlive());
    EXPECT_FALSE(fade.IsAlive());
    EXPECT_FALSE(glow.IsAlive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenLifetime, KillTargetTakesEveryTweenOfTheObjectAndItsComponents) {
    GameObject* go = GameObject::Create("badge");
    GameObject* other = GameObject::Create("other");
    auto* tint = go->AddComponent<Tint>();
    Tweens::Scale(go, 0.0f, 1);
    Tweens::LocalMoveY(go, 10, 1);
    Tweens::ColorOf(
        tint, [tint] { return tint->color; }, [tint](Color c) { tint->color = c; }, Color::clear(), 1);
    Tween kept = Tweens::Scale(other, 2.0f, 1);
    // Three: the scale, the move and the colour tween. The last has the component as its target
    // but counts as a tween of the object that carries it.
    EXPECT_EQ(Tweens::KillTarget(go), 3);
    EXPECT_TRUE(kept.IsAlive());
    // Checked without running a frame: killed tweens drop out of the count at once, even while
    // their records wait to be removed.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenLifetime, SceneUnloadEndsEveryTweenOfTheScene) {
    // Static, so that the scene function and the callbacks need no captures and hold no reference
    // to a local of this test. They are set again below because statics keep their values when the
    // test is repeated in one process.
    static int calls = 0;
    static float counter = 0;
    calls = 0;
    counter = 0;
    SceneManager::Register("TweenLevelA", [](Scene&) {
        GameObject* lid = GameObject::Create("lid");
        Tweens::LocalRotate(lid, {-120, 0, 0}, 1).SetRelative().SetAutoKill(false).OnComplete([] {
            ++calls;
        });
        // No target: it belongs to the scene it was made in.
        Tweens::FloatOf(
            nullptr, [] { return counter; }, [](float v) { counter = v; }, 100, 1)
            .OnComplete([] { ++calls; });
        Tweens::NewSequence().AppendInterval(0.5f).AppendCallback([] { ++calls; });
    });
    SceneManager::Register("TweenLevelB", [](Scene&) {});
    GameObject* keeper = GameObject::Create("audio");
    GameObject::DontDestroyOnLoad(keeper);
    Tweens::LocalMoveX(keeper, 5, 2);
    SceneManager::LoadSceneImmediate("TweenLevelA");
    Frames(10);
    // The keeper's move, the lid, the float and the sequence. The interval and the callback inside
    // the sequence are not tweens of their own.
    EXPECT_EQ(Tweens::ActiveCount(), 4);
    float counterAtUnload = counter;
    SceneManager::LoadScene("TweenLevelB");
    Frames(1);  // the load happens at the end of this frame
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    // Enough for the keeper to finish its 120 frames and for every ended tween to have run out.
    // The calls must stay at 0, so unloading a scene runs neither completions nor the sequence's
    // callback at 0.5 s.
    Frames(120);
    EXPECT_EQ(calls, 0);
    EXPECT_GT(counterAtUnload, 0.0f);
    EXPECT_LT(counter, 100.0f);
    EXPECT_EQ(keeper->transform()->localPosition().x, 5.0f) << "a tween of a kept object survives the load";
}

TEST_F(TweenLifetime, ResetEndsEverything) {
    GameObject* go = GameObject::Create("go");
    // Auto-kill off only keeps a tween past its own end; it does not carry it over a reset.
    Tween t = Tweens::LocalMoveX(go, 1, 1).SetAutoKill(false);
    Tweens::NewSequence().Append(Tweens::LocalMoveY(go, 1, 1));
    Runtime::Reset();
    EXPECT_FALSE(t.IsAlive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenLifetime, CompletionRunsInTheFrameTheTweenEnds) {
    GameObject* go = GameObject::Create("go");
    uint64_t completedIn = 0;
    float xAtCompletion = -1;
    Tweens::LocalMoveX(go, 3, 0.1f).OnComplete([&] {
        completedIn = Time::frameCount();
        xAtCompletion = go->transform()->localPosition().x;
    });
    // The number of the next frame to run. The sixth frame is then first + 5 and the seventh first
    // + 6, the two in which 0.1 s can be reached.
    uint64_t first = Time::frameCount() + 1;
    Frames(7);  // 6 frames make 0.1 s give or take a rounding; the 7th is past it
    EXPECT_GE(completedIn, first + 5);
    EXPECT_LE(completedIn, first + 6);
    // The end value is written before the callback runs, so a completion handler can rely on the
    // final position.
    EXPECT_EQ(xAtCompletion, 3.0f);
}

TEST_F(TweenLifetime, CallbacksMayStartAndKillTweens) {
    GameObject* go = GameObject::Create("go");
    std::vector<Tween> made;
    int chain = 0;
    // Each call starts a tween of zero length that calls it again, so tweens are added to the pool
    // while it is being updated. Calls 1 to 49 each start one and the 50th starts none, which
    // leaves x at 49. The function refers to itself and to the locals above, so the chain has to
    // end before this test returns, as it does within the 60 frames.
    std::function<void()> next = [&] {
        if (++chain < 50)
            made.push_back(Tweens::LocalMoveX(go, static_cast<float>(chain), 0.0f).OnComplete(next));
        Tweens::Kill("victim");
    };
    Tweens::LocalMoveX(go, 0, 0.0f).OnComplete(next);
    // They last 5 s, so only the kill from inside the callback can have removed them by the end of
    // the test. It comes while these tweens are part of the same pass.
    for (int i = 0; i < 20; ++i)
        Tweens::LocalMoveY(go, 1, 5).SetId("victim");
    Frames(60);
    EXPECT_EQ(chain, 50);
    EXPECT_EQ(go->transform()->localPosition().x, 49.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenLid, OpenCloseAndOpenAgain) {
    // The box lid: open by -120 degrees about x relative to where it stands, close by playing the
    // opening backwards, open again by -120 from where it stands.
    GameObject* lid = GameObject::Create("lid");
    const float mouldUpTime = 1.5f;
    // A new tween on each call, relative to the angle at which the lid stands at that time.
    auto open = [&] { return Tweens::LocalRotate(lid, {-120, 0, 0}, mouldUpTime).SetRelative(); };
    int opened = 0;
    open().SetId("TweenOpenMould").SetAutoKill(false).OnComplete([&] { ++opened; });
    Frames(45);  // half the time; out-quad has gone 3/4 of the way, the short way round
    EXPECT_LT(Quaternion::Angle(lid->transform()->localRotation(), Quaternion::Euler(-90, 0, 0)), 0.05f);
    Frames(46);
    EXPECT_EQ(opened, 1);
    // The angles must read -120, not 240, though both name the same rotation.
    EXPECT_EQ(lid->transform()->localEulerAngles(), (Vector3{-120, 0, 0}));

    EXPECT_EQ(Tweens::PlayBackwards("TweenOpenMould"), 1);
    Frames(91);
    EXPECT_EQ(lid->transform()->localRotation(), Quaternion::identity()) << "shut exactly";
    EXPECT_EQ(lid->transform()->localEulerAngles(), (Vector3{0, 0, 0}));
    EXPECT_EQ(opened, 1);

    int reopened = 0;
    // No id and auto-kill left on, so this opening leaves the pool when it completes. The first
    // one is still there and still the only holder of "TweenOpenMould".
    open().OnComplete([&] { ++reopened; });
    Frames(91);
    EXPECT_EQ(reopened, 1);
    EXPECT_LT(Quaternion::Angle(lid->transform()->localRotation(), Quaternion::Euler(-120, 0, 0)), 1e-3f);
    // Playing the id backwards again only moves the first opening, which is already at its start.
    EXPECT_EQ(Tweens::PlayBackwards("TweenOpenMould"), 1);
    Frames(30);
    EXPECT_LT(Quaternion::Angle(lid->transform()->localRotation(), Quaternion::Euler(-120, 0, 0)), 1e-3f);
}

TEST_F(TweenInput, BadInputIsRefusedWithAClearError) {
    LogCapture log;
    // The cast picks the form that takes a Transform. The result is a dead handle, and the setters
    // chained to it must do nothing.
    Tween none =
        Tweens::LocalMove(static_cast<Transform*>(nullptr), {1, 1, 1}, 1).SetId("ghost").SetRelative();
    EXPECT_FALSE(none.IsAlive());
    EXPECT_TRUE(log.Contains("Tweens::LocalMove: no transform to tween"));
    // The null target is not the error, since a float tween may belong to the scene alone. The
    // null getter is what gets it refused.
    EXPECT_FALSE(Tweens::FloatOf(
                     nullptr, nullptr, [](float) {}, 1, 1)
                     .IsAlive());
    EXPECT_TRUE(log.Contains("needs both a getter and a setter"));
    EXPECT_FALSE(Tweens::MaterialColor(nullptr, std::shared_ptr<Material>(), Color::black(), 1).IsAlive());

    GameObject* go = GameObject::Create("go");
    Tween negative = Tweens::LocalMoveX(go, 4, -1);
    EXPECT_TRUE(log.Contains("duration must be a finite number"));
    // -1 is the count for endless loops; any lower number, like a negative delay, is reported.
    Tweens::LocalMoveY(go, 1, 1).SetDelay(-2).SetLoops(-7);
    EXPECT_TRUE(log.Contains("SetDelay"));
    EXPECT_TRUE(log.Contains("SetLoops"));
    Frames(1);
    EXPECT_EQ(go->transform()->localPosition().x, 4.0f) << "a negative duration plays as an instant tween";
    EXPECT_FALSE(negative.IsAlive());
}

}  // namespace

namespace engine::tween_internal {

// Reaches into the pool to break one rule at a time.
struct TweenPoolTestAccess {
    static std::vector<Record>& Records() { return Pool::Get().records_; }
    // The index in records_ of the record that owns the slot. It is returned by reference so that
    // a case can point the slot elsewhere.
    static uint32_t& Dense(uint32_t slot) { return Pool::Get().slots_[slot].dense; }
    static uint32_t Generation(uint32_t slot) { return Pool::Get().slots_[slot].generation; }
    static std::vector<uint32_t>& FreeSlots() { return Pool::Get().freeSlots_; }
    static size_t& Killed() { return Pool::Get().killed_; }
    // Finds a record with all bits of withFlag and none of withoutFlag; the default 0 rules
    // nothing out. It throws when there is none, so a pool filled wrongly fails the test instead
    // of leaving a rule unbroken.
    static Record& First(uint32_t withFlag, uint32_t withoutFlag = 0) {
        for (Record& r : Records())
            if ((r.flags & withFlag) == withFlag && !(r.flags & withoutFlag)) return r;
        throw std::logic_error("no such record");
    }
    static Record& SequenceRecord() {
        for (Record& r : Records())
            if (r.kind == Kind::Sequence) return r;
        throw std::logic_error("no sequence");
    }
};

}  // namespace engine::tween_internal

namespace {

using engine::tween_internal::IN_SEQUENCE;
using engine::tween_internal::KILLED;
using engine::tween_internal::Pool;
using Access = engine::tween_internal::TweenPoolTestAccess;

// A pool in a typical state: loose tweens, a sequence of two, one freed slot and one killed
// tween waiting for the end of the pass.
void FillPool() {
    auto* go = GameObject::Create("lid");
    Tweens::LocalMoveX(go, 1, 1);
    Tweens::LocalMoveY(go, 1, 1).SetId("Lift");
    // Gives the pool both sides of a sequence link: steps that name their tweens by slot and
    // generation, and tweens that name their parent sequence.
    Tweens::NewSequence().Append(Tweens::LocalMoveZ(go, 1, 0.5f)).Append(Tweens::Scale(go, 2.0f, 0.5f));
    Tweens::LocalMoveX(go, 3, 0.1f);  // done and freed after the frames below
    // Ten frames are about 0.17 s: past the 0.1 s tween, whose slot is freed, but short of the
    // others, which stay in the pool.
    for (int i = 0; i < 10; ++i)
        Runtime::Frame(tween_test::FRAME);
    // No frame may follow in this function, or the killed record would be removed and
    // First(KILLED) would find nothing.
    Tweens::Kill("Lift");  // killed, compacted at the end of the next pass
}

// Each case breaks one link in a sound pool and looks for a fragment of the message that Validate
// gives for it.
TEST_F(TweenLifetime, PoolRulesCatchEachBrokenLink) {
    struct Case {
        const char* name;
        std::function<void()> breakRule;
        const char* fragment;
    };
    const Case cases[] = {
        {"a slot that points at another record",
         [] {
             // Both indices stay in range; each slot simply leads to the other one's record.
             std::swap(Access::Dense(Access::Records()[0].slot), Access::Dense(Access::Records()[1].slot));
         },
         "points at record"},
        {"a live slot in the free list", [] { Access::FreeSlots().push_back(Access::Records()[0].slot); },
         "is in the free list and belongs to a record"},
        {"a free slot listed twice", [] { Access::FreeSlots().push_back(Access::FreeSlots().front()); },
         "in the free list twice"},
        {"a slot lost from the free list", [] { Access::FreeSlots().pop_back(); },
         "belongs to no record and is not in the free list"},
        {"a wrong killed count", [] { ++Access::Killed(); }, "flagged killed but the pool counts"},
        {"a step that reads as alive on a freed slot",
         [] {
             // The generation has to be copied along with the slot. With the old one the step
             // would read as dead, which is allowed, and no rule would be broken.
             auto& step = Access::SequenceRecord().extra->steps.front();
             step.slot = Access::FreeSlots().front();
             step.generation = Access::Generation(step.slot);
         },
         "reads as alive on freed slot"},
        {"a step that reads as alive on a killed tween",
         [] {
             auto& step = Access::SequenceRecord().extra->steps.front();
             step.slot = Access::First(KILLED).slot;
             step.generation = Access::Generation(step.slot);
         },
         "reads as alive on killed slot"},
        {"a tween whose sequence is gone",
         [] { ++Access::First(IN_SEQUENCE, KILLED).extra->parentGeneration; }, "its sequence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillPool();
        // The pool must be sound before the damage, so that the message found below can only come
        // from the broken rule.
        ASSERT_EQ(Pool::Get().Validate(), "");
        // Two of the cases take an element from the free list, which is undefined on an empty
        // vector.
        ASSERT_FALSE(Access::FreeSlots().empty());
        c.breakRule();
        EXPECT_NE(Pool::Get().Validate().find(c.fragment), std::string::npos) << Pool::Get().Validate();
        // Comes before the reset, so that the reset works on whole links and not on the damaged
        // ones.
        Pool::Get().Clear();  // rebuilds every slot and the free list
        ASSERT_EQ(Pool::Get().Validate(), "");
        Runtime::Reset();
    }
}

}  // namespace
