#pragma once
// A std::vector whose storage starts on an ALIGNMENT-byte boundary, for arrays read a whole SIMD
// vector at a time by aligned loads. Plain new aligns to 16 bytes on x86-64 and AArch64 Linux,
// but only to 8 on WebAssembly, so the alignment is asked for explicitly.

#include <cstddef>
#include <new>
#include <vector>

namespace engine {

template <typename T, size_t ALIGNMENT>
struct AlignedAllocator {
    using value_type = T;
    static_assert(ALIGNMENT >= alignof(T) && (ALIGNMENT & (ALIGNMENT - 1)) == 0);

    AlignedAllocator() = default;
    template <typename U>
    AlignedAllocator(const AlignedAllocator<U, ALIGNMENT>&) noexcept {}
    template <typename U>
    struct rebind {
        using other = AlignedAllocator<U, ALIGNMENT>;
    };

    T* allocate(size_t n) {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(ALIGNMENT)));
    }
    void deallocate(T* p, size_t) noexcept { ::operator delete(p, std::align_val_t(ALIGNMENT)); }

    friend bool operator==(const AlignedAllocator&, const AlignedAllocator&) { return true; }
};

template <typename T, size_t ALIGNMENT>
using AlignedVector = std::vector<T, AlignedAllocator<T, ALIGNMENT>>;

}  // namespace engine
