// Values at given frames for every kind of tween, to a value and by an amount.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/material.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "tween_fixture.hpp"

using namespace engine;
using tween_test::FRAME;
using tween_test::Tint;

namespace {

// A child under a moved and scaled parent, so that world and local values differ:
// child local (1, 2, 3) is world (12, 24, 36).
struct Rig {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    std::shared_ptr<Material> material;
    Tint* tint = nullptr;
    float number = 0;

    // World values come from the parent's offset and scale, for example x = 10 + 2 * 1 = 12. The
    // material is put on no renderer; cases read it directly.
    Rig() {
        parent = GameObject::Create("parent");
        parent->transform()->SetLocalPosition({10, 20, 30});
        parent->transform()->SetLocalScale({2, 2, 2});
        child = GameObject::Create("child", parent->transform());
        child->transform()->SetLocalPosition({1, 2, 3});
        material = std::make_shared<Material>("mark");
        material->SetColor("_Tint", Color::white());
        tint = child->AddComponent<Tint>();
    }
    Transform* t() const { return child->transform(); }
};

// One kind of tween as data. make builds it without the linear ease or the relative flag, which
// the tests set; read picks the single number to watch; from and to are what read must give at
// start and end. In relative cases to is the sum, not the amount: MoveX by 4 goes from 12 to 16.
struct ModeCase {
    const char* name;
    bool relative;
    std::function<Tween(Rig&)> make;  // over 1 s
    std::function<float(Rig&)> read;
    float from;
    float to;
};

// Unsigned, from 0 to 180 degrees, so the turn by -30 reads as 30, and cases read this way must
// stay within half a turn.
float AngleFromIdentity(Quaternion q) {
    return Quaternion::Angle(q, Quaternion::identity());
}

// Targets are passed as an object, a transform or a component in different cases, so those
// overloads are covered as well. Some tweens keep a reference to the Rig in their getter and
// setter, so it must stay in place for as long as they run.
std::vector<ModeCase> Cases() {
    auto worldX = [](Rig& r) { return r.t()->position().x; };
    auto worldY = [](Rig& r) { return r.t()->position().y; };
    auto localX = [](Rig& r) { return r.t()->localPosition().x; };
    auto localY = [](Rig& r) { return r.t()->localPosition().y; };
    auto localZ = [](Rig& r) { return r.t()->localPosition().z; };
    auto scaleY = [](Rig& r) { return r.t()->localScale().y; };
    auto localAngle = [](Rig& r) { return AngleFromIdentity(r.t()->localRotation()); };
    auto worldAngle = [](Rig& r) { return AngleFromIdentity(r.t()->rotation()); };
    auto eulerZ = [](Rig& r) { return r.t()->localEulerAngles().z; };
    auto materialG = [](Rig& r) { return r.material->GetColor("_Tint").g; };
    auto tintA = [](Rig& r) { return r.tint->color.a; };
    auto number = [](Rig& r) { return r.number; };
    auto tintOf = [](Rig& r) {
        return Tweens::ColorOf(
            r.tint, [&r] { return r.tint->color; }, [&r](Color c) { r.tint->color = c; }, {1, 0, 0, 0}, 1);
    };
    // With a null target the tween is tied to no object, only to its getter and setter. The cases
    // below copy this lambda, because they outlive Cases().
    auto numberOf = [](Rig& r, float to) {
        return Tweens::FloatOf(
            nullptr, [&r] { return r.number; }, [&r](float v) { r.number = v; }, to, 1);
    };
    return {
        {"Move", false,
         [](Rig& r) {
             return Tweens::Move(r.child, {0, 0, 0}, 1);
         },
         worldX, 12, 0},
        {"MoveY", false, [](Rig& r) { return Tweens::MoveY(r.child, 4, 1); }, worldY, 24, 4},
        {"LocalMove", false,
         [](Rig& r) {
             return Tweens::LocalMove(r.child, {5, 2, 3}, 1);
         },
         localX, 1, 5},
        {"LocalMoveX", false, [](Rig& r) { return Tweens::LocalMoveX(r.child, -3, 1); }, localX, 1, -3},
        {"LocalMoveY", false, [](Rig& r) { return Tweens::LocalMoveY(r.t(), 8, 1); }, localY, 2, 8},
        {"LocalMoveZ", false, [](Rig& r) { return Tweens::LocalMoveZ(r.tint, 0, 1); }, localZ, 3, 0},
        {"Scale", false, [](Rig& r) { return Tweens::Scale(r.child, 3.0f, 1); }, scaleY, 1, 3},
        {"LocalRotate", false,
         [](Rig& r) {
             return Tweens::LocalRotate(r.child, {0, 90, 0}, 1);
         },
         localAngle, 0, 90},
        {"Rotate", false,
         [](Rig& r) {
             return Tweens::Rotate(r.child, {60, 0, 0}, 1);
         },
         worldAngle, 0, 60},
        {"LocalRotateEuler", false,
         [](Rig& r) {
             // Euler mode runs through the number itself; by the shortest rotation 270 would be
             // reached as a quarter turn the other way.
             return Tweens::LocalRotate(r.child, {0, 0, 270}, 1, RotateMode::Euler);
         },
         eulerZ, 0, 270},
        {"MaterialColor", false,
         [](Rig& r) {
             return Tweens::MaterialColor(r.child, r.material, "_Tint", {0, 0.5f, 1, 0}, 1);
         },
         materialG, 1, 0.5f},
        {"ColorOf", false, tintOf, tintA, 1, 0},
        {"FloatOf", false, [numberOf](Rig& r) { return numberOf(r, 100); }, number, 0, 100},
        // By an amount: added to the value at the start.
        {"MoveX by", true, [](Rig& r) { return Tweens::MoveX(r.child, 4, 1); }, worldX, 12, 16},
        {"LocalMove by", true,
         [](Rig& r) {
             return Tweens::LocalMove(r.child, {2, 0, 0}, 1);
         },
         localX, 1, 3},
        {"LocalMoveY by", true, [](Rig& r) { return Tweens::LocalMoveY(r.child, -1, 1); }, localY, 2, 1},
        {"Scale by", true,
         [](Rig& r) {
             return Tweens::Scale(r.child, {1, 1, 1}, 1);
         },
         scaleY, 1, 2},
        {"LocalRotate by", true,
         [](Rig& r) {
             return Tweens::LocalRotate(r.child, {0, 0, -30}, 1);
         },
         localAngle, 0, 30},
        {"LocalRotateEuler by", true,
         [](Rig& r) {
             // 400 goes past a full turn, which shows that the stored angle is neither wrapped to
             // 40 nor shortened.
             return Tweens::LocalRotate(r.child, {0, 0, 400}, 1, RotateMode::Euler);
         },
         eulerZ, 0, 400},
        {"MaterialColor by", true,
         [](Rig& r) {
             return Tweens::MaterialColor(r.child, r.material, "_Tint", {0, -0.25f, 0, 0}, 1);
         },
         materialG, 1, 0.75f},
        {"ColorOf by", true,
         [](Rig& r) {
             return Tweens::ColorOf(
                 r.tint, [&r] { return r.tint->color; }, [&r](Color c) { r.tint->color = c; },
                 {0, 0, 0, -0.5f}, 1);
         },
         tintA, 1, 0.5f},
        {"FloatOf by", true, [numberOf](Rig& r) { return numberOf(r, 5); }, number, 0, 5},
    };
}

class TweenValues : public tween_test::TweenFixture {};

TEST_F(TweenValues, LinearCasesAtGivenFrames) {
    for (const ModeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        Rig rig;
        Tween tween = c.make(rig).SetEase(Ease::Linear).SetRelative(c.relative);
        ASSERT_TRUE(tween.IsAlive());
        EXPECT_FLOAT_EQ(c.read(rig), c.from);
        // The tolerance grows with the distance: 1e-3 of a 400 degree range is 0.4 degrees, of a 2
        // unit range 0.002.
        const float range = std::fabs(c.to - c.from);
        // frame is the running total, while each pass adds 15 frames: LocalMoveX from 1 to -3
        // reads 0, -1 and -2.
        for (int frame : {15, 30, 45}) {
            Frames(15);
            float f = static_cast<float>(frame) / 60.0f;
            EXPECT_NEAR(c.read(rig), c.from + (c.to - c.from) * f, 1e-3f * range + 1e-4f)
                << "frame " << frame;
        }
        Frames(17);  // past the end
        EXPECT_NEAR(c.read(rig), c.to, 1e-4f * range + 1e-5f);
        EXPECT_FALSE(tween.IsAlive()) << "auto-kill removes it on completion";
    }
}

// At half its time out-quad has covered 1 - 0.5 * 0.5 = 0.75 of the way: MoveY from 24 to 4 reads
// 9.
TEST_F(TweenValues, DefaultEaseIsOutQuad) {
    for (const ModeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Tweens of the previous case are only half done and may refer to its Rig, which is
        // already gone, so they have to be cleared before another frame runs.
        Runtime::Reset();
        Rig rig;
        c.make(rig).SetRelative(c.relative);
        Frames(30);
        EXPECT_NEAR(c.read(rig), c.from + (c.to - c.from) * 0.75f, 1e-3f * std::fabs(c.to - c.from) + 1e-4f);
    }
}

// Compares without tolerance, so the last frame must write the target itself and not an
// interpolated sum that could miss it by rounding. The elastic and back eases overshoot on the way
// and still have to land exactly.
TEST_F(TweenValues, EndValuesAreExact) {
    Rig rig;
    Tweens::LocalMove(rig.child, {0.1f, -1.3f, 7.77f}, 0.3f).SetEase(Ease::OutElastic);
    Tweens::Scale(rig.parent, {0.2f, 0.3f, 0.7f}, 0.3f).SetEase(Ease::InOutBack);
    Tweens::LocalRotate(rig.parent, {10, 20, 30}, 0.3f);
    Frames(20);
    EXPECT_EQ(rig.t()->localPosition(), (Vector3{0.1f, -1.3f, 7.77f}));
    EXPECT_EQ(rig.parent->transform()->localScale(), (Vector3{0.2f, 0.3f, 0.7f}));
    EXPECT_EQ(rig.parent->transform()->localEulerAngles(), (Vector3{10, 20, 30}));
    EXPECT_EQ(rig.parent->transform()->localRotation(), Quaternion::Euler(10, 20, 30));
}

// Checked half way, while both tweens are still writing, since a tween of one axis has to keep the
// values of the other two.
TEST_F(TweenValues, OneAxisLeavesTheOthersAlone) {
    Rig rig;
    Tweens::LocalMoveY(rig.child, 9, 1);
    Tweens::MoveZ(rig.parent, -5, 1);
    Frames(30);
    EXPECT_FLOAT_EQ(rig.t()->localPosition().x, 1);
    EXPECT_FLOAT_EQ(rig.t()->localPosition().z, 3);
    EXPECT_FLOAT_EQ(rig.parent->transform()->position().x, 10);
    EXPECT_FLOAT_EQ(rig.parent->transform()->position().y, 20);
}

// The target is a world rotation: under a parent turned by 45 degrees the child's local rotation
// has to come out as 90 - 45 = 45.
TEST_F(TweenValues, WorldRotationUnderATurnedParent) {
    Rig rig;
    rig.parent->transform()->SetLocalEulerAngles({0, 45, 0});
    Tweens::Rotate(rig.child, {0, 90, 0}, 0.5f);
    Frames(31);
    EXPECT_LT(Quaternion::Angle(rig.t()->rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
    EXPECT_LT(Quaternion::Angle(rig.t()->localRotation(), Quaternion::Euler(0, 45, 0)), 0.01f);
}

TEST_F(TweenValues, ShortestRotationTakesTheShortWayRound) {
    Rig rig;
    rig.t()->SetLocalEulerAngles({0, 0, 350});
    Tweens::LocalRotate(rig.child, {0, 0, 10}, 1).SetEase(Ease::Linear);
    Frames(30);  // half way the short way is 0, the long way would be 180
    EXPECT_LT(Quaternion::Angle(rig.t()->localRotation(), Quaternion::identity()), 0.05f);
}

TEST_F(TweenValues, FullTurnThroughEulerValues) {
    Rig rig;
    Tween turn = Tweens::LocalRotate(rig.child, {360, 0, 0}, 2, RotateMode::Euler).SetEase(Ease::Linear);
    // frames counts on from the previous mark. At 180 degrees a second 30 frames add 90, and the
    // up vector turns from +y to +z, -y and -z; checking it shows that the rotation follows the
    // stored angles.
    struct Mark {
        int frames;
        float angleX;
        Vector3 up;
    };
    const Mark marks[] = {{30, 90, {0, 0, 1}}, {30, 180, {0, -1, 0}}, {30, 270, {0, 0, -1}}};
    for (const Mark& m : marks) {
        Frames(m.frames);
        EXPECT_NEAR(rig.t()->localEulerAngles().x, m.angleX, 0.01f);
        Vector3 up = rig.t()->localRotation() * Vector3::up();
        EXPECT_NEAR(up.x, m.up.x, 1e-3f);
        EXPECT_NEAR(up.y, m.up.y, 1e-3f);
        EXPECT_NEAR(up.z, m.up.z, 1e-3f);
    }
    Frames(31);
    EXPECT_FALSE(turn.IsAlive());
    EXPECT_EQ(rig.t()->localEulerAngles(), (Vector3{360, 0, 0}));
    EXPECT_LT(Quaternion::Angle(rig.t()->localRotation(), Quaternion::identity()), 0.01f);

    // The shortest way sees no turn at all between (0, 0, 0) and (360, 0, 0).
    Rig still;
    Tweens::LocalRotate(still.child, {360, 0, 0}, 2).SetEase(Ease::Linear);
    Frames(60);
    EXPECT_LT(Quaternion::Angle(still.t()->localRotation(), Quaternion::identity()), 0.01f);
}

// The delay ends at frame 30 and the start is read then, from the 5 set during the delay. At frame
// 45 half of the 0.5 s has run: 5 + 1 = 6. A start read at creation would give 2.
TEST_F(TweenValues, RelativeStartIsTakenAfterTheDelay) {
    Rig rig;
    Tween tween = Tweens::LocalMoveX(rig.child, 2, 0.5f).SetRelative().SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(10);
    EXPECT_FALSE(tween.HasStarted());
    EXPECT_FLOAT_EQ(rig.t()->localPosition().x, 1) << "nothing moves during the delay";
    rig.t()->SetLocalPosition({5, 2, 3});  // moved by something else before the tween starts
    Frames(20 + 15);
    EXPECT_TRUE(tween.HasStarted());
    EXPECT_NEAR(rig.t()->localPosition().x, 6, 1e-3f);
    Frames(20);
    EXPECT_FLOAT_EQ(rig.t()->localPosition().x, 7);
}

// The delay takes 60 frames, then 30 of the tween's 60 run: 4 + 6 / 2 = 7, where a start read at
// creation would give 5.5.
TEST_F(TweenValues, AbsoluteStartIsTakenAfterTheDelayToo) {
    Rig rig;
    Tweens::LocalMoveX(rig.child, 10, 1).SetDelay(1).SetEase(Ease::Linear);
    Frames(30);
    rig.t()->SetLocalPosition({4, 2, 3});
    Frames(60);  // half way from 4, not from 1
    EXPECT_NEAR(rig.t()->localPosition().x, 7, 1e-3f);
}

TEST_F(TweenValues, UnscaledTimeIgnoresSlowMotion) {
    Rig rig;
    // 30 frames are 0.5 s unscaled but 0.125 s of scaled time, so x reaches 2.25 while y, ignoring
    // the scale, reaches 7.
    Time::SetTimeScale(0.25f);
    Tweens::LocalMoveX(rig.child, 11, 1).SetEase(Ease::Linear);
    Tweens::LocalMoveY(rig.child, 12, 1).SetEase(Ease::Linear).SetIgnoreTimeScale();
    Frames(30);
    EXPECT_NEAR(rig.t()->localPosition().x, 1 + 10 * 0.125f, 1e-3f);
    EXPECT_NEAR(rig.t()->localPosition().y, 2 + 10 * 0.5f, 1e-3f);
    // The time scale is global, so it is put back. The checks above are EXPECTs, which carry on
    // after a failure and let this line run.
    Time::SetTimeScale(1);
}

TEST_F(TweenValues, RendererMaterialColourTouchesItsOwnCopyOnly) {
    auto shared = std::make_shared<Material>("shared");
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    ra->SetSharedMaterial(shared);
    rb->SetSharedMaterial(shared);
    // Tinting through a renderer gives that renderer its own material, so what ra returns as
    // shared afterwards is no longer the one rb uses. Frame 60 is the yoyo's turning point, where
    // the colour is at its target.
    Tweens::MaterialColor(ra, "_Color", {1, 0.956f, 0.658f, 1}, 1).SetLoops(-1, LoopType::Yoyo);
    Frames(60);
    EXPECT_NEAR(ra->sharedMaterial()->color().b, 0.658f, 1e-3f);
    EXPECT_EQ(rb->sharedMaterial()->color(), Color::white());
}

TEST_F(TweenValues, CountingUpThroughAFloat) {
    int shown = 0;
    // The getter answers 0 whatever the progress, so the count starts from 0; the setter rounds to
    // the nearest whole number, 150 at half time.
    Tweens::FloatOf(
        nullptr, [] { return 0.0f; }, [&](float v) { shown = static_cast<int>(std::lround(v)); }, 300, 0.5f)
        .SetEase(Ease::Linear);
    Frames(15);
    EXPECT_EQ(shown, 150);
    Frames(16);
    EXPECT_EQ(shown, 300);
}

}  // namespace
