#pragma once
// Stamps for changed data (a mesh's or a texture's contents): every call returns a number never
// returned before in the process, so that a stamp names one state of one object. Two objects
// never share a stamp even when one takes the other's place in memory, and caches keyed by
// address and stamp cannot mistake a new object for an old one.

#include <atomic>
#include <cstdint>

namespace engine {

inline uint64_t NextChangeStamp() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
