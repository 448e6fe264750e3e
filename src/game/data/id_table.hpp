#pragma once
// A lookup table from a key to a shared record that enumerates in insertion order.
//
// Assigning to a key that is already present replaces the record but keeps the key's place, so a
// later record with the same id takes the earlier one's position in enumeration order. Readers
// enumerate the tables and draw from what they collect, so the order is part of the contract.

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace game {

template <typename Key, typename Record>
class IdTable {
  public:
    using Entry = std::pair<Key, std::shared_ptr<Record>>;

    /// Stores `record` under `key`: replaces in place when the key exists, appends otherwise.
    void Assign(const Key& key, std::shared_ptr<Record> record) {
        auto found = index_.find(key);
        if (found != index_.end()) {
            entries_[found->second].second = std::move(record);
            return;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(record));
    }

    /// The record under `key`, or nullptr.
    std::shared_ptr<Record> Find(const Key& key) const {
        auto found = index_.find(key);
        return found == index_.end() ? nullptr : entries_[found->second].second;
    }
    bool Contains(const Key& key) const { return index_.count(key) > 0; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void Clear() {
        entries_.clear();
        index_.clear();
    }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<Entry> entries_;
    std::unordered_map<Key, size_t> index_;
};

}  // namespace game
