/*
 * Turns tween requests from game code into Records in the shared Pool and hands back handles to
 * them. A factory checks its target or accessors, has the Pool create the record, then writes the
 * end value into that record while it is still the newest one. Slot 0 means failure along this
 * path, so a refused request ends as a default, dead handle. Controls by id or by target walk the
 * same record vector and pass each match to the Pool. Install hooks the Pool into the frame loop,
 * the runtime's reset and scene unloading.
 */
#include "engine/tween/tweens.hpp"

#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/tween_pool.hpp"

namespace engine {

using tween_internal::Kind;
using tween_internal::Pool;
using tween_internal::Record;
namespace flag = tween_internal;

namespace {
// Fills three lanes and leaves v[3] as it was, which is 0 in a fresh Record.
void Put3(float* v, Vector3 x) {
    v[0] = x.x;
    v[1] = x.y;
    v[2] = x.z;
}
void Put4(float* v, Color c) {
    v[0] = c.r;
    v[1] = c.g;
    v[2] = c.b;
    v[3] = c.a;
}

// Each maker returns the new tween's slot, or 0 (with the reason logged) when it cannot be made.
uint32_t NewTransformTween(Kind kind, TweenTransform target, float duration, const char* factory) {
    Transform* tr = target.get();
    // Both are needed: the game object becomes the record's target, used for matching and
    // lifetime, while the Transform is kept as the raw pointer to animate.
    if (!tr || !tr->gameObject()) {
        Log::Error(Str("Tweens::", factory, ": no transform to tween"));
        return 0;
    }
    return Pool::Get().Create(kind, duration, tr->gameObject(), tr);
}

// Call this straight after a successful Create. Another Create makes a different record the newest
// and may move the vector, leaving an earlier reference dangling.
Record& Newest() {
    return Pool::Get().records().back();
}

uint32_t VectorTween(Kind kind, TweenTransform target, Vector3 to, float duration, const char* factory) {
    uint32_t slot = NewTransformTween(kind, target, duration, factory);
    // With slot 0 nothing was appended, so back() would be some other tween's record, or undefined
    // on an empty vector.
    if (slot) Put3(Newest().b, to);
    return slot;
}

uint32_t AxisTween(Kind kind, int axis, TweenTransform target, float to, float duration,
                   const char* factory) {
    uint32_t slot = NewTransformTween(kind, target, duration, factory);
    if (!slot) return 0;
    // The number sits in lane 0 whichever axis is animated: MoveZ(t, 5, 1) stores axis = 2 and
    // b[0] = 5, not b[2].
    Newest().axis = static_cast<uint8_t>(axis);
    Newest().b[0] = to;
    return slot;
}

uint32_t RotationTween(Kind kind, TweenTransform target, Vector3 toEuler, float duration, RotateMode mode,
                       const char* factory) {
    uint32_t slot = NewTransformTween(kind, target, duration, factory);
    if (!slot) return 0;
    Record& r = Newest();
    // Euler mode blends the angles themselves, so they go straight into b. The shortest mode needs
    // b for the end quaternion once it starts, so its angles wait in c.
    if (mode == RotateMode::Euler) {
        r.flags |= flag::EULER_MODE;
        Put3(r.b, toEuler);
    } else {
        Put3(r.c, toEuler);
    }
    return slot;
}

// Runs before Create, so a refusal leaves no half-built record in the pool.
template <typename Getter, typename Setter>
bool HasAccessors(const Getter& getter, const Setter& setter, const char* factory) {
    if (getter && setter) return true;
    Log::Error(Str("Tweens::", factory, ": needs both a getter and a setter"));
    return false;
}

bool MatchesTarget(const Record& r, const Object* target) {
    // Index 0 marks a tween without a target, which no object matches.
    if (r.target.index == 0) return false;
    if (r.target == target->objectId()) return true;
    // A tween aimed at a component (an image's colour) belongs to the component's object too.
    auto* component = dynamic_cast<Component*>(Object::Resolve(r.target));
    // An id that resolves to nothing, or to something other than a component, casts to null and
    // does not match. The rule runs one way: passing a component does not reach tweens aimed at
    // its game object.
    return component && component->gameObject() == target;
}

template <typename Fn>
int ForEachWithId(std::string_view id, Fn fn) {
    int count = 0;
    Pool& pool = Pool::Get();
    auto& records = pool.records();
    // Index loop: the controls below never add records, but stay safe if they ever do.
    for (size_t i = 0; i < records.size(); ++i) {
        Record& r = records[i];
        // Killed records linger until compaction, tweens inside a sequence are left to that
        // sequence, and a record without an Extra has no id. A sequence called "intro" holding two
        // tweens also called "intro" therefore counts as 1.
        if ((r.flags & (flag::KILLED | flag::IN_SEQUENCE)) || !r.extra || r.extra->id != id) continue;
        fn(r);
        ++count;
    }
    return count;
}
}  // namespace

// Pairs the slot with its present generation, so the handle goes stale as soon as the pool bumps
// that number.
Tween Tweens::HandleOf(uint32_t slot) {
    if (slot == 0) return {};
    return Tween(slot, Pool::Get().GenerationOf(slot));
}

void Tweens::Install() {
    Pool::Get().installed = true;
    // The clock is read inside the lambda, so each run gets that frame's times and not those at
    // install.
    Runtime::AddSystem(FrameStage::Tweens, "tweens",
                       [] { Pool::Get().Advance(Time::deltaTime(), Time::unscaledDeltaTime()); });
    Runtime::AddResetHook("tweens", [] { Pool::Get().Clear(); });
    // Unload hooks cannot be removed or replaced by name: add ours once per process.
    static bool unloadHookAdded = false;
    if (!unloadHookAdded) {
        SceneManager::AddUnloadHook([](Scene& scene) { Pool::Get().OnSceneUnloaded(scene); });
        unloadHookAdded = true;
    }
}

// Steps the pool with the caller's own times. In a frame where the installed system also runs,
// tweens advance twice.
void Tweens::Advance(float deltaTime, float unscaledDeltaTime) {
    Pool::Get().Advance(deltaTime, unscaledDeltaTime);
}

Tween Tweens::Move(TweenTransform target, Vector3 to, float duration) {
    return HandleOf(VectorTween(Kind::Position, target, to, duration, "Move"));
}
Tween Tweens::MoveX(TweenTransform target, float to, float duration) {
    return HandleOf(AxisTween(Kind::PositionAxis, 0, target, to, duration, "MoveX"));
}
Tween Tweens::MoveY(TweenTransform target, float to, float duration) {
    return HandleOf(AxisTween(Kind::PositionAxis, 1, target, to, duration, "MoveY"));
}
Tween Tweens::MoveZ(TweenTransform target, float to, float duration) {
    return HandleOf(AxisTween(Kind::PositionAxis, 2, target, to, duration, "MoveZ"));
}
Tween Tweens::LocalMove(TweenTransform target, Vector3 to, float duration) {
    return HandleOf(VectorTween(Kind::LocalPosition, target, to, duration, "LocalMove"));
}
Tween Tweens::LocalMoveX(TweenTransform target, float to, float duration) {
    return HandleOf(AxisTween(Kind::LocalPositionAxis, 0, target, to, duration, "LocalMoveX"));
}
Tween Tweens::LocalMoveY(TweenTransform target, float to, float duration) {
    return HandleOf(AxisTween(Kind::LocalPositionAxis, 1, target, to, duration, "LocalMoveY"));
}
Tween Tweens::LocalMoveZ(TweenTransform target, float to, float duration) {
    return HandleOf(AxisTween(Kind::LocalPositionAxis, 2, target, to, duration, "LocalMoveZ"));
}
Tween Tweens::Rotate(TweenTransform target, Vector3 toEuler, float duration, RotateMode mode) {
    return HandleOf(RotationTween(Kind::Rotation, target, toEuler, duration, mode, "Rotate"));
}
Tween Tweens::LocalRotate(TweenTransform target, Vector3 toEuler, float duration, RotateMode mode) {
    return HandleOf(RotationTween(Kind::LocalRotation, target, toEuler, duration, mode, "LocalRotate"));
}
Tween Tweens::Scale(TweenTransform target, Vector3 to, float duration) {
    return HandleOf(VectorTween(Kind::LocalScale, target, to, duration, "Scale"));
}
Tween Tweens::Scale(TweenTransform target, float uniform, float duration) {
    return Scale(target, Vector3{uniform, uniform, uniform}, duration);
}

Tween Tweens::MaterialColor(const GameObject* owner, std::shared_ptr<Material> material,
                            const std::string& property, Color to, float duration) {
    if (!material) {
        Log::Error("Tweens::MaterialColor: no material to tween");
        return {};
    }
    Pool& pool = Pool::Get();
    uint32_t slot = pool.Create(Kind::MaterialColor, duration, owner, material.get());
    Record& r = Newest();
    Put4(r.b, to);
    auto& extra = pool.ExtraOf(r);
    // Shared ownership in the Extra keeps the raw pointer given to Create valid even if the
    // renderer drops the material. The move must follow material.get(), as it leaves the parameter
    // null.
    extra.material = std::move(material);
    extra.property = property;
    return HandleOf(slot);
}

Tween Tweens::MaterialColor(const GameObject* owner, std::shared_ptr<Material> material, Color to,
                            float duration) {
    return MaterialColor(owner, std::move(material), "_Color", to, duration);
}

Tween Tweens::MaterialColor(MeshRenderer* renderer, const std::string& property, Color to, float duration) {
    if (!renderer) {
        Log::Error("Tweens::MaterialColor: no renderer to tween");
        return {};
    }
    renderer->material(0);  // its own copy, so the colour change touches this object only
    // Read after the call above to pick up the object's own copy; fetched earlier, it could be the
    // material other objects share.
    return MaterialColor(renderer->gameObject(), renderer->sharedMaterials[0], property, to, duration);
}

Tween Tweens::ColorOf(const Object* target, ColorGetter getter, ColorSetter setter, Color to,
                      float duration) {
    if (!HasAccessors(getter, setter, "ColorOf")) return {};
    Pool& pool = Pool::Get();
    // The object pointer stays null because values travel through the accessors; target ties the
    // tween to an owner for KillTarget and unloading.
    uint32_t slot = pool.Create(Kind::ColorAccessor, duration, target, nullptr);
    Record& r = Newest();
    Put4(r.b, to);
    auto& extra = pool.ExtraOf(r);
    extra.getColor = std::move(getter);
    extra.setColor = std::move(setter);
    return HandleOf(slot);
}

Tween Tweens::FloatOf(const Object* target, FloatGetter getter, FloatSetter setter, float to,
                      float duration) {
    if (!HasAccessors(getter, setter, "FloatOf")) return {};
    Pool& pool = Pool::Get();
    uint32_t slot = pool.Create(Kind::FloatAccessor, duration, target, nullptr);
    Record& r = Newest();
    r.b[0] = to;
    auto& extra = pool.ExtraOf(r);
    extra.getFloat = std::move(getter);
    extra.setFloat = std::move(setter);
    return HandleOf(slot);
}

Sequence Tweens::NewSequence() {
    Pool& pool = Pool::Get();
    uint32_t slot = pool.Create(Kind::Sequence, 0.0f, nullptr, nullptr);
    Record& r = Newest();
    // Replaces the default ease so the timeline runs at an even speed, while the tweens inside
    // keep their own easing.
    r.ease = Ease::Linear;
    // Allocates the Extra now, since the list of steps lives there.
    pool.ExtraOf(r);
    return Sequence(slot, pool.GenerationOf(slot));
}

int Tweens::PlayBackwards(std::string_view id) {
    return ForEachWithId(id, [](Record& r) { Pool::Get().PlayBackwards(r); });
}

int Tweens::PlayForward(std::string_view id) {
    return ForEachWithId(id, [](Record& r) { Pool::Get().PlayForward(r); });
}

int Tweens::Kill(std::string_view id) {
    return ForEachWithId(id, [](Record& r) { Pool::Get().Kill(r); });
}

int Tweens::KillTarget(const Object* target) {
    // Null matches nothing; it does not select the tweens that have no target.
    if (!target) return 0;
    int count = 0;
    Pool& pool = Pool::Get();
    // This loop relies on Kill flagging records in place: adding or erasing one here would
    // invalidate its iterators.
    for (Record& r : pool.records()) {
        // Unlike the id controls, this reaches tweens inside sequences. Those already flagged by
        // the killing of their sequence are skipped and not counted.
        if ((r.flags & flag::KILLED) || !MatchesTarget(r, target)) continue;
        pool.Kill(r);
        ++count;
    }
    return count;
}

void Tweens::KillAll() {
    Pool::Get().Clear();
}

bool Tweens::IsTweening(std::string_view id) {
    return Count(id) > 0;
}

// Paused tweens count too, as the filter looks at the id, the killed flag and sequence membership,
// not at PLAYING.
int Tweens::Count(std::string_view id) {
    return ForEachWithId(id, [](Record&) {});
}

// Counts every record not killed, including members of sequences: one sequence holding two tweens
// gives 3.
int Tweens::ActiveCount() {
    return static_cast<int>(Pool::Get().LiveCount());
}

}  // namespace engine
