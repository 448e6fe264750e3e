#pragma once
// The fluid's parallel loops, on oneTBB's worker threads where the build has them and in order on
// the calling thread where it has not (WebAssembly, or FROSTMILL_TBB=0). Callers write loop bodies
// whose results do not depend on how the range is split or on which thread runs a piece (each
// piece writes only its own slots; reductions are exact, such as min and max), so both ways give
// bit-identical results.
//
// A loop runs in order on the calling thread, too, inside a SerialScope, and inside a one-thread
// Arena: that is how a desktop build runs the very code a build without threads runs (tests
// compare it with many threads).

#include <cstddef>
#include <memory>

#if !defined(FROSTMILL_TBB)
#if defined(__EMSCRIPTEN__)
#define FROSTMILL_TBB 0
#else
#define FROSTMILL_TBB 1
#endif
#endif

#if FROSTMILL_TBB
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>
#endif

namespace engine::parallel {

/// True when loops can run on worker threads in this build.
inline constexpr bool THREADED = FROSTMILL_TBB != 0;

namespace detail {
inline thread_local bool serialHere = false;
}

/// While one lives, loops started on its thread run there alone, in order.
class SerialScope {
  public:
    SerialScope() : previous_(detail::serialHere) { detail::serialHere = true; }
    ~SerialScope() { detail::serialHere = previous_; }
    SerialScope(const SerialScope&) = delete;
    SerialScope& operator=(const SerialScope&) = delete;

  private:
    bool previous_;
};

/// Whether a loop started on this thread now would run in order on it.
inline bool Serial() {
    return !THREADED || detail::serialHere;
}

/// Calls body(first, last) on disjoint pieces that together cover [begin, end); a piece is
/// split no finer than `grain` indices. Serially, or when `serial` is set (a loop too small to
/// hand out), that is one call for the whole range, also when it is empty.
template <typename Body>
void ForRanges(size_t begin, size_t end, size_t grain, Body&& body, bool serial = false) {
#if FROSTMILL_TBB
    if (!serial && begin < end && !Serial()) {
        tbb::parallel_for(tbb::blocked_range<size_t>(begin, end, grain),
                          [&](const tbb::blocked_range<size_t>& r) { body(r.begin(), r.end()); });
        return;
    }
#endif
    (void)grain;
    (void)serial;
    body(begin, end);
}

/// Calls body(i) for every i in [begin, end), each as a task of its own.
template <typename Body>
void ForEach(int begin, int end, Body&& body) {
#if FROSTMILL_TBB
    if (!Serial()) {
        tbb::parallel_for(begin, end, [&](int i) { body(i); });
        return;
    }
#endif
    for (int i = begin; i < end; ++i)
        body(i);
}

/// Folds [begin, end) into one value: body(first, last, value) folds a piece into `value` and
/// returns it, join(a, b) combines two pieces' values (a's piece before b's). Serially, or when
/// `serial` is set, that is body(begin, end, identity).
template <typename T, typename Body, typename Join>
T Reduce(size_t begin, size_t end, size_t grain, T identity, Body&& body, Join&& join, bool serial = false) {
#if FROSTMILL_TBB
    if (!serial && begin < end && !Serial()) {
        return tbb::parallel_reduce(
            tbb::blocked_range<size_t>(begin, end, grain), identity,
            [&](const tbb::blocked_range<size_t>& r, T value) { return body(r.begin(), r.end(), value); },
            [&](const T& a, const T& b) { return join(a, b); });
    }
#endif
    (void)grain;
    (void)join;
    (void)serial;
    return body(begin, end, identity);
}

/// Runs fn so that a thread waiting inside its loops takes no unrelated task meanwhile (one that
/// could need a lock the caller holds).
template <typename Fn>
void Isolated(Fn&& fn) {
#if FROSTMILL_TBB
    tbb::this_task_arena::isolate([&] { fn(); });
#else
    fn();
#endif
}

/// A bounded set of threads for the loops started inside Execute.
class Arena {
  public:
    /// At most maxThreads threads, the caller's included; 0 means one per core. With one, or in a
    /// build without threads, loops inside Execute run in order on the calling thread.
    explicit Arena(int maxThreads);
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    int maxThreads() const { return maxThreads_; }

    template <typename Fn>
    void Execute(Fn&& fn) {
#if FROSTMILL_TBB
        if (arena_) {
            arena_->execute([&] { fn(); });
            return;
        }
#endif
        SerialScope serial;
        fn();
    }

  private:
    int maxThreads_;
#if FROSTMILL_TBB
    std::unique_ptr<tbb::task_arena> arena_;  // nullptr on one thread
#endif
};

}  // namespace engine::parallel
