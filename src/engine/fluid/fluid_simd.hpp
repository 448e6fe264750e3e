#pragma once
// Four-lane float vectors for the solver's neighbour loops, on GCC's vector extensions: the same
// source compiles to SSE on x86-64 and to NEON on 64-bit ARM, and to plain scalar code elsewhere.
// Only the square root needs the instruction set by name. Private to the solver.

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace engine::simd {

typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

inline F4 Splat(float v) {
    return F4{v, v, v, v};
}
inline F4 Load(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(float* p, F4 v) {
    std::memcpy(p, &v, sizeof v);
}
/// Lanes of `values` at four indices.
inline F4 Gather(const float* values, const uint32_t* index) {
    return F4{values[index[0]], values[index[1]], values[index[2]], values[index[3]]};
}
inline F4 Sqrt(F4 v) {
#if defined(__SSE2__)
    return F4(_mm_sqrt_ps(__m128(v)));
#elif defined(__aarch64__) && defined(__ARM_NEON)
    return F4(vsqrtq_f32(float32x4_t(v)));
#else
    return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
inline F4 Select(I4 mask, F4 yes, F4 no) {
    return mask ? yes : no;
}
inline F4 Max(F4 a, F4 b) {
    return a > b ? a : b;
}
/// Lane sum in a fixed order (the same whatever thread runs it).
inline float Sum(F4 v) {
    return (v[0] + v[1]) + (v[2] + v[3]);
}

}  // namespace engine::simd
