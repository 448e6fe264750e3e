#pragma once
// Four-lane float vectors for the solver's neighbour loops, on GCC's vector extensions: the same
// source compiles to SSE on x86-64, to NEON on 64-bit ARM, to WebAssembly's SIMD with -msimd128,
// and to plain scalar code elsewhere. Only the square root and the lane mask need the instruction
// set by name. Private to the solver.

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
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
/// Load and Store at an address known to be a multiple of 16 bytes (a whole vector of an array
/// that starts on one, an AlignedVector's): an aligned access, which also costs a sanitizer build
/// one check instead of two.
inline F4 LoadAligned(const float* p) {
    return *static_cast<const F4*>(__builtin_assume_aligned(p, sizeof(F4)));
}
inline void StoreAligned(float* p, F4 v) {
    *static_cast<F4*>(__builtin_assume_aligned(p, sizeof(F4))) = v;
}
inline F4 Sqrt(F4 v) {
#if defined(__SSE2__)
    return F4(_mm_sqrt_ps(__m128(v)));
#elif defined(__aarch64__) && defined(__ARM_NEON)
    return F4(vsqrtq_f32(float32x4_t(v)));
#elif defined(__wasm_simd128__)
    return F4(wasm_f32x4_sqrt(v128_t(v)));
#else
    return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
/// Four records of four floats (x, y, z, w; record k at records + 4 k, 16-byte aligned), at four
/// indices, turned into one vector per field: lane l of each comes from record index[l]. Four
/// loads and a transpose instead of a load per lane and field.
inline void GatherRecords(const float* records, const uint32_t* index, F4& x, F4& y, F4& z, F4& w) {
    const F4 a = LoadAligned(records + 4 * size_t(index[0])), b = LoadAligned(records + 4 * size_t(index[1])),
             c = LoadAligned(records + 4 * size_t(index[2])), d = LoadAligned(records + 4 * size_t(index[3]));
#if defined(__clang__)
    const F4 ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const F4 ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7), cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    x = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    y = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    z = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    w = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
#else
    const I4 lo{0, 4, 1, 5}, hi{2, 6, 3, 7}, first{0, 1, 4, 5}, second{2, 3, 6, 7};
    const F4 ab0 = __builtin_shuffle(a, b, lo), cd0 = __builtin_shuffle(c, d, lo);
    const F4 ab1 = __builtin_shuffle(a, b, hi), cd1 = __builtin_shuffle(c, d, hi);
    x = __builtin_shuffle(ab0, cd0, first);
    y = __builtin_shuffle(ab0, cd0, second);
    z = __builtin_shuffle(ab1, cd1, first);
    w = __builtin_shuffle(ab1, cd1, second);
#endif
}
/// Bit l set when lane l of a comparison's result is true.
inline unsigned Bits(I4 mask) {
#if defined(__SSE2__)
    return unsigned(_mm_movemask_ps(__m128(mask)));
#elif defined(__wasm_simd128__)
    return unsigned(wasm_i32x4_bitmask(v128_t(mask)));
#else
    const I4 b = mask & I4{1, 2, 4, 8};
    return unsigned(b[0] | b[1] | b[2] | b[3]);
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
