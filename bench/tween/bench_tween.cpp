// Cost of one frame's pass over many live tweens. Each benchmark keeps TWEEN_COUNT tweens alive
// (endless back-and-forth loops) and times Tweens::Advance; "per_tween" is the time of one
// tween's update (printed with an SI prefix: "20n" is 20 ns).

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/tween/tweens.hpp"

using namespace engine;

namespace {

constexpr int TWEEN_COUNT = 10000;
constexpr float FRAME = 1.0f / 60.0f;

// Lays the objects out in rows of 100: object 250 starts at (50, 2, 0).
std::vector<GameObject*> MakeObjects(int count) {
    std::vector<GameObject*> objects;
    objects.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("o");
        go->transform()->SetLocalPosition({static_cast<float>(i % 100), static_cast<float>(i / 100), 0});
        objects.push_back(go);
    }
    return objects;
}

void RunFrames(benchmark::State& state, int count) {
    Tweens::Advance(FRAME, FRAME);  // start them all: the first pass reads start values
    for (auto _ : state)
        Tweens::Advance(FRAME, FRAME);
    // The count passed in must be the number of tweens, not of objects, because it is the divisor
    // here: the rate flag divides count * iterations by the elapsed time, and the invert flag
    // turns that into seconds per tween. With 10000 tweens, a pass of 200 us reads as 20n.
    state.counters["per_tween"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["live"] = Tweens::ActiveCount();
}

// Looping is added here, so a factory passed as make only describes one leg and must return
// something that takes SetLoops. Building the tweens stays outside the timed loop. The library may
// call a benchmark several times with different iteration counts, so each call sets up from a
// reset runtime.
template <typename Make>
void BenchKind(benchmark::State& state, Make make) {
    Tweens::Install();
    Runtime::Reset();
    auto objects = MakeObjects(TWEEN_COUNT);
    for (int i = 0; i < TWEEN_COUNT; ++i) {
        make(objects[static_cast<size_t>(i)], i).SetLoops(-1, LoopType::Yoyo);
    }
    RunFrames(state, TWEEN_COUNT);
    Runtime::Reset();
}

// Cycles through 0.5 to 2.0 seconds in steps of 0.25: i = 6 gives 2.0 and i = 7 is back at 0.5. At
// FRAME that is about 30 to 120 passes per leg, which keeps the tweens from all turning round in
// the same pass.
float Duration(int i) {
    return 0.5f + static_cast<float>(i % 7) * 0.25f;
}

void BM_LocalMove(benchmark::State& state) {
    BenchKind(state, [](GameObject* go, int i) { return Tweens::LocalMove(go, {1, 2, 3}, Duration(i)); });
}
void BM_LocalMoveY(benchmark::State& state) {
    BenchKind(state,
              [](GameObject* go, int i) { return Tweens::LocalMoveY(go, 5, Duration(i)).SetRelative(); });
}
void BM_Scale(benchmark::State& state) {
    BenchKind(state, [](GameObject* go, int i) {
        return Tweens::Scale(go, 1.2f, Duration(i)).SetEase(Ease::InOutCubic);
    });
}
void BM_LocalRotateShortest(benchmark::State& state) {
    BenchKind(state, [](GameObject* go, int i) {
        return Tweens::LocalRotate(go, {-120, 30, 0}, Duration(i));
    });
}
void BM_LocalRotateEuler(benchmark::State& state) {
    BenchKind(state, [](GameObject* go, int i) {
        return Tweens::LocalRotate(go, {360, 0, 0}, Duration(i), RotateMode::Euler);
    });
}
void BM_FloatAccessor(benchmark::State& state) {
    // Static, so the lambda can use it without a capture and the pointers held by the accessors
    // outlive this call. Resizing it while tweens are alive would leave those pointers dangling.
    static std::vector<float> values(TWEEN_COUNT);
    BenchKind(state, [](GameObject* go, int i) {
        float* v = &values[static_cast<size_t>(i)];
        return Tweens::FloatOf(
            go, [v] { return *v; }, [v](float x) { *v = x; }, 100, Duration(i));
    });
}
void BM_Mixed(benchmark::State& state) {
    BenchKind(state, [](GameObject* go, int i) {
        // Every branch must return the same type, since the lambda's return type is deduced.
        switch (i % 4) {
            case 0:
                return Tweens::LocalMove(go, {1, 2, 3}, Duration(i));
            case 1:
                return Tweens::Scale(go, 1.1f, Duration(i));
            case 2:
                return Tweens::LocalRotate(go, {0, 0, -1}, Duration(i)).SetRelative();
            default:
                return Tweens::LocalMoveX(go, -0.1f, Duration(i)).SetRelative();
        }
    });
}

// Sequences of two tweens each: TWEEN_COUNT / 2 sequences, TWEEN_COUNT tweens in all.
void BM_Sequences(benchmark::State& state) {
    Tweens::Install();
    Runtime::Reset();
    auto objects = MakeObjects(TWEEN_COUNT / 2);
    for (GameObject* go : objects) {
        Tweens::NewSequence()
            .Append(Tweens::LocalMove(go, {1, 2, 3}, 0.5f))
            .Append(Tweens::Scale(go, 1.2f, 0.5f))
            .SetLoops(-1, LoopType::Yoyo);
    }
    // There are half as many objects but two tweens for each, so the divisor is still TWEEN_COUNT.
    RunFrames(state, TWEEN_COUNT);
    Runtime::Reset();
}

}  // namespace

BENCHMARK(BM_LocalMove);
BENCHMARK(BM_LocalMoveY);
BENCHMARK(BM_Scale);
BENCHMARK(BM_LocalRotateShortest);
BENCHMARK(BM_LocalRotateEuler);
BENCHMARK(BM_FloatAccessor);
BENCHMARK(BM_Mixed);
BENCHMARK(BM_Sequences);

int main(int argc, char** argv) {
    Log::SetLevel(LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken the flags it knows out of argv, so whatever is left is a
    // mistake and ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
