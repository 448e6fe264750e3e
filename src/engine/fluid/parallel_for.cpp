#include "engine/fluid/parallel_for.hpp"

namespace engine::parallel {

Arena::Arena(int maxThreads) : maxThreads_(maxThreads) {
#if FROSTMILL_TBB
    // Copied out: the ternary would bind a reference to the constant, which oneTBB never defines.
    const int automatic = tbb::task_arena::automatic;
    if (maxThreads != 1) arena_ = std::make_unique<tbb::task_arena>(maxThreads > 0 ? maxThreads : automatic);
#endif
}

Arena::~Arena() = default;

}  // namespace engine::parallel
