#pragma once
// A hash map from 64-bit keys to 32-bit values for the splitter's inner loops.
//
// One flat array probed linearly: inserting allocates nothing until the table has to grow, and
// Reset() empties it while keeping its memory, so a cutter that is used again does not allocate at
// all. The key ~0 is reserved as the empty marker.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class FlatIndexMap {
  public:
    static constexpr uint32_t NONE = 0xFFFFFFFFu;
    static constexpr uint64_t EMPTY_KEY = ~uint64_t{0};

    /// Empties the map and sizes it for about `expected` entries.
    void Reset(size_t expected) {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        keys_.assign(capacity, EMPTY_KEY);
        values_.resize(capacity);
        mask_ = capacity - 1;
        shift_ = 64 - Log2(capacity);
        count_ = 0;
    }

    /// The value stored under `key`, or NONE.
    uint32_t Find(uint64_t key) const {
        assert(key != EMPTY_KEY);
        if (keys_.empty()) return NONE;
        for (size_t slot = Slot(key);; slot = (slot + 1) & mask_) {
            if (keys_[slot] == key) return values_[slot];
            if (keys_[slot] == EMPTY_KEY) return NONE;
        }
    }

    /// Stores `value` under `key`, replacing what was there.
    void Set(uint64_t key, uint32_t value) {
        assert(key != EMPTY_KEY);
        if ((count_ + 1) * 2 > keys_.size()) Grow();
        for (size_t slot = Slot(key);; slot = (slot + 1) & mask_) {
            if (keys_[slot] == key) {
                values_[slot] = value;
                return;
            }
            if (keys_[slot] == EMPTY_KEY) {
                keys_[slot] = key;
                values_[slot] = value;
                ++count_;
                return;
            }
        }
    }

    size_t size() const { return count_; }

  private:
    static unsigned Log2(size_t v) {
        unsigned bits = 0;
        while ((size_t{1} << bits) < v)
            ++bits;
        return bits;
    }
    // Fibonacci hashing spreads the packed index pairs, whose low bits are much alike.
    size_t Slot(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }

    void Grow() {
        std::vector<uint64_t> oldKeys = std::move(keys_);
        std::vector<uint32_t> oldValues = std::move(values_);
        Reset(oldKeys.size());
        for (size_t i = 0; i < oldKeys.size(); ++i)
            if (oldKeys[i] != EMPTY_KEY) Set(oldKeys[i], oldValues[i]);
    }

    std::vector<uint64_t> keys_;
    std::vector<uint32_t> values_;
    size_t mask_ = 0;
    unsigned shift_ = 64;
    size_t count_ = 0;
};

}  // namespace engine
