// Sequences: placement of steps in time, and the controls applied to a sequence as a whole.

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "tween_fixture.hpp"

using namespace engine;
using tween_test::FRAME;

namespace {

class TweenSequence : public tween_test::TweenFixture {};

// Steps are laid end to end, while the inserted pose is placed by absolute time: pause from 0 to
// 0.1 s, turn to 2.1, move to 3.1, pose from 2.0 to 3.0 overlapping both, then callbacks at 3.1,
// 3.6 and 6.6.
TEST_F(TweenSequence, ServingRunFiresItsStepsAtTheRightTimes) {
    // A pause, a full turn through Euler values, a move to the hand, with the hand-over pose
    // inserted at 2 s, then timed steps.
    GameObject* center = GameObject::Create("popsicleCenter");
    GameObject* anchor = GameObject::Create("popsiclePos");
    anchor->transform()->SetPosition({0, 10, 4});
    const Vector3 hand{-3, 9, 6};
    std::vector<std::pair<std::string, double>> fired;
    auto mark = [&](const char* name) {
        return [&fired, name] { fired.emplace_back(name, Time::timeAsDouble()); };
    };
    Sequence seq = Tweens::NewSequence();
    seq.AppendInterval(0.1f)
        .Append(Tweens::LocalRotate(center, {360, 0, 0}, 2, RotateMode::Euler))
        .Append(Tweens::Move(anchor, hand, 1))
        .Insert(2.0f, Tweens::LocalRotate(anchor, {15, -90, -90}, 1))
        .AppendCallback(mark("hand-over"))
        .AppendInterval(0.5f)
        .AppendCallback(mark("reaction"))
        .AppendInterval(3)
        .AppendCallback(mark("result"));
    // 0.1 + 2 + 1 + 0.5 + 3 = 6.6. The inserted pose ends at 3.0, before the move's 3.1, so it
    // adds nothing to the length.
    EXPECT_NEAR(seq.Duration(), 6.6f, 1e-5f);

    Frames(6);  // 0.1 s: the pause; nothing has moved
    EXPECT_EQ(center->transform()->localEulerAngles(), (Vector3{0, 0, 0}));
    Frames(117);  // 2.05 s: the turn is nearly done, the pose has begun, the move has not
    // 1.95 s of the 2 s turn have run; eased out-quad that is 1 - 0.025 * 0.025, about 0.9994 of
    // the way, or 359.8 degrees.
    EXPECT_GT(center->transform()->localEulerAngles().x, 350.0f);
    EXPECT_GT(Quaternion::Angle(anchor->transform()->localRotation(), Quaternion::identity()), 1.0f);
    EXPECT_EQ(anchor->transform()->position(), (Vector3{0, 10, 4}));
    Frames(33);  // 2.6 s: half the move's time, out-quad three quarters of its way
    Vector3 p = anchor->transform()->position();
    EXPECT_NEAR(p.x, -3 * 0.75f, 0.02f);
    EXPECT_EQ(center->transform()->localEulerAngles(), (Vector3{360, 0, 0}));
    Frames(6 * 60);
    ASSERT_EQ(fired.size(), 3u);
    const std::pair<const char*, double> expected[] = {
        {"hand-over", 3.1}, {"reaction", 3.6}, {"result", 6.6}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fired[i].first, expected[i].first);
        // A callback fires on a frame, not between two, so it may come up to one frame after its
        // due time.
        EXPECT_NEAR(fired[i].second, expected[i].second, FRAME + 1e-4) << expected[i].first;
    }
    EXPECT_EQ(anchor->transform()->position(), hand);
    EXPECT_LT(Quaternion::Angle(anchor->transform()->localRotation(), Quaternion::Euler(15, -90, -90)),
              1e-3f);
    EXPECT_FALSE(seq.IsAlive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Join places the move beside the turn instead of after it. Both run from 0 to 0.3 s, so 19 frames
// (0.317 s) finish both; appended, the move would only just have begun. The interval then lasts
// from 0.3 to 0.9 s, which frame 55 has passed.
TEST_F(TweenSequence, JoinStartsWithThePreviousStep) {
    GameObject* anchor = GameObject::Create("anchor");
    bool done = false;
    Tweens::NewSequence()
        .Append(Tweens::LocalRotate(anchor, {0, 0, 15}, 0.3f).SetRelative())
        .Join(Tweens::LocalMove(anchor, {0, 0.6f, 0}, 0.3f).SetRelative())
        .AppendInterval(0.6f)
        .AppendCallback([&] { done = true; });
    Frames(19);
    EXPECT_NEAR(anchor->transform()->localPosition().y, 0.6f, 1e-6f);
    EXPECT_NEAR(anchor->transform()->localEulerAngles().z, 15, 1e-3f);
    EXPECT_FALSE(done);
    Frames(36);
    EXPECT_TRUE(done);
}

// The callback at 0.5 s puts y at 5, and the relative step after it must read its start only then:
// 5 + 1 = 6. A start read while the sequence was being built would leave y at 1.
TEST_F(TweenSequence, StepsCaptureTheirStartWhenTheyBegin) {
    GameObject* go = GameObject::Create("go");
    Tweens::NewSequence()
        .Append(Tweens::LocalMoveX(go, 1, 0.5f))
        .AppendCallback([go] {
            go->transform()->SetLocalPosition({1, 5, 0});
        })
        .Append(Tweens::LocalMoveY(go, 1, 0.5f).SetRelative());
    Frames(70);
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{1, 6, 0}));
}

TEST_F(TweenSequence, BackwardsAndKillByIdActOnTheWhole) {
    GameObject* go = GameObject::Create("go");
    go->transform()->SetLocalPosition({0.25f, -0.5f, 0});
    int completions = 0, callbacks = 0;
    // SetAutoKill(false) keeps the sequence after it completes at 1 s; without it PlayBackwards
    // would find nothing under the id.
    Sequence seq = Tweens::NewSequence()
                       .Append(Tweens::LocalMoveX(go, 1, 0.5f).SetRelative())
                       .AppendCallback([&] { ++callbacks; })
                       .Append(Tweens::LocalMoveY(go, 2, 0.5f).SetEase(Ease::InOutCubic))
                       .SetId("Slide")
                       .SetAutoKill(false)
                       .OnComplete([&] { ++completions; });
    Frames(65);
    EXPECT_TRUE(seq.IsComplete());
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{1.25f, 2, 0}));
    // One match, as the id belongs to the sequence and its two tweens are not counted.
    EXPECT_EQ(Tweens::PlayBackwards("Slide"), 1);
    // 30 frames undo 0.5 s, which is just the second step, so x still holds the end of the first.
    Frames(30);
    EXPECT_EQ(go->transform()->localPosition().x, 1.25f) << "the second step runs back first";
    Frames(35);
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{0.25f, -0.5f, 0})) << "back exactly at the start";
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(callbacks, 1) << "callbacks fire playing forwards only";
    EXPECT_EQ(Tweens::ActiveCount(), 3);  // the sequence and its two tweens
    EXPECT_EQ(Tweens::Kill("Slide"), 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Three places could count a call: the inner tween's completion, the callback between the steps
// and the sequence's own completion. The kill comes at 0.17 s, before any of them, and the 90
// frames after it would take a surviving sequence to its end.
TEST_F(TweenSequence, KillMidwayStopsEverythingWithoutCallbacks) {
    GameObject* go = GameObject::Create("go");
    int calls = 0;
    Tween inner = Tweens::LocalMoveX(go, 1, 0.5f).OnComplete([&] { ++calls; });
    Tweens::NewSequence()
        .Append(inner)
        .AppendCallback([&] { ++calls; })
        .Append(Tweens::LocalMoveY(go, 1, 0.5f))
        .SetId("Run")
        .OnComplete([&] { ++calls; });
    Frames(10);
    EXPECT_EQ(Tweens::Kill("Run"), 1);
    EXPECT_FALSE(inner.IsAlive());
    Frames(90);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(go->transform()->localPosition().y, 0.0f);
}

TEST_F(TweenSequence, LoopsRestartAndBackAndForth) {
    GameObject* go = GameObject::Create("go");
    int ticks = 0, completions = 0;
    Tweens::NewSequence()
        .Append(Tweens::LocalMoveX(go, 1, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++ticks; })
        .AppendInterval(0.25f)
        .SetLoops(3)
        .OnComplete([&] { ++completions; });
    // One pass lasts 0.75 s with its callback at 0.5 s, so ticks fall at 0.5, 1.25 and 2.0 s and
    // the third pass ends at 2.25 s.
    Frames(15);
    EXPECT_NEAR(go->transform()->localPosition().x, 0.5f, 1e-3f);
    Frames(45);  // 1 s: a quarter second into the second loop, started again from 0
    EXPECT_NEAR(go->transform()->localPosition().x, 0.5f, 1e-3f);
    EXPECT_EQ(ticks, 1);
    Frames(100);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(go->transform()->localPosition().x, 1.0f);

    // Yoyo passes of 0.5 s: forwards it is scale then move, backwards move then scale. At 0.75 s
    // the move is undone and the scale is not; at 1 s both are back.
    GameObject* pulse = GameObject::Create("pulse");
    Tweens::NewSequence()
        .Append(Tweens::Scale(pulse, 1.2f, 0.25f).SetEase(Ease::Linear))
        .Append(Tweens::LocalMoveY(pulse, 1, 0.25f).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo);
    Frames(30);
    EXPECT_NEAR(pulse->transform()->localPosition().y, 1.0f, 1e-3f);
    Frames(15);  // on the way back: the move runs back first
    EXPECT_NEAR(pulse->transform()->localPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(pulse->transform()->localScale().x, 1.2f, 1e-3f);
    Frames(16);
    EXPECT_EQ(pulse->transform()->localScale().x, 1.0f);
}

// The delay is served once, not before each pass. The first tick is due at 1 + 0.5 = 1.5 s,
// between frames 60 and 91; then 60 s at 0.5 s a pass give 120 more. A delay repeated for each
// pass would leave only 40.
TEST_F(TweenSequence, DelayAndEndlessLoopsOfAWholeSequence) {
    GameObject* go = GameObject::Create("go");
    int ticks = 0;
    Sequence seq =
        Tweens::NewSequence().AppendInterval(0.5f).AppendCallback([&] { ++ticks; }).SetDelay(1).SetLoops(-1);
    Frames(60);
    EXPECT_EQ(ticks, 0);
    Frames(31);
    EXPECT_EQ(ticks, 1);
    Frames(60 * 60);  // a minute: 120 more passes
    EXPECT_NEAR(ticks, 121, 1);
    EXPECT_TRUE(seq.IsAlive());
    (void)go;
}

// The inner sequence is a step of 0.5 s starting at 1 s, and its own times count from there, so
// its callback falls at 1.5 s. The parent's next callback is due at that same moment.
TEST_F(TweenSequence, NestedSequencePlaysInsideItsParent) {
    GameObject* go = GameObject::Create("go");
    std::vector<double> times;
    Sequence inner = Tweens::NewSequence().Append(Tweens::LocalMoveX(go, 1, 0.5f)).AppendCallback([&] {
        times.push_back(Time::timeAsDouble());
    });
    Tweens::NewSequence().AppendInterval(1).Append(inner).AppendCallback(
        [&] { times.push_back(Time::timeAsDouble()); });
    Frames(100);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 1.5, FRAME + 1e-4);
    EXPECT_NEAR(times[1], 1.5, FRAME + 1e-4);
    EXPECT_EQ(go->transform()->localPosition().x, 1.0f);
}

// Destroying the target 10 frames in ends its step without completing it, so its OnComplete stays
// silent. The later steps still run: 70 frames are 1.17 s, past the 1 s the sequence was built
// with.
TEST_F(TweenSequence, AStepWhoseObjectIsDestroyedDropsOutQuietly) {
    GameObject* piece = GameObject::Create("piece");
    GameObject* other = GameObject::Create("other");
    int calls = 0;
    bool reached = false;
    Tweens::NewSequence()
        .Append(Tweens::LocalMoveX(piece, 1, 0.5f).OnComplete([&] { ++calls; }))
        .Append(Tweens::LocalMoveX(other, 1, 0.5f))
        .AppendCallback([&] { reached = true; });
    Frames(10);
    GameObject::Destroy(piece);
    Frames(60);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(reached) << "the rest of the sequence plays on";
    EXPECT_EQ(other->transform()->localPosition().x, 1.0f);
}

TEST_F(TweenSequence, RefusesWhatCannotGoInASequence) {
    LogCapture log;
    GameObject* go = GameObject::Create("go");
    Tween started = Tweens::LocalMoveX(go, 1, 1);
    Frames(1);
    Sequence seq = Tweens::NewSequence().Append(started);
    EXPECT_TRUE(log.Contains("Sequence::Append: the tween has already started"));
    Tween t = Tweens::LocalMoveY(go, 1, 1);
    // t now belongs to seq. A tween has one owner, so appending it to another sequence is refused,
    // and so is steering it directly further down.
    seq.Append(t);
    Tweens::NewSequence().Append(t);
    EXPECT_TRUE(log.Contains("already in a sequence"));
    seq.Append(seq);
    EXPECT_TRUE(log.Contains("cannot contain itself"));
    Sequence outer = Tweens::NewSequence().Append(seq);
    seq.Append(outer);
    EXPECT_TRUE(log.Contains("already in a sequence"));
    t.PlayBackwards();
    EXPECT_TRUE(log.Contains("played by its sequence"));
    // A step without an end would leave no time at which a following step could begin.
    Tweens::NewSequence().Append(Tweens::Scale(go, 2.0f, 1).SetLoops(-1));
    EXPECT_TRUE(log.Contains("cannot loop without end"));
    seq.Insert(-1, Tweens::Scale(go, 2.0f, 1));
    EXPECT_TRUE(log.Contains("Sequence::Insert"));
    Frames(200);  // nothing refused above breaks the frame
}

}  // namespace
