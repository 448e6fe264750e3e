#include "engine/core/object.hpp"

#include <vector>

namespace engine {

namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// Slot 0 is a sentinel so that a default handle never resolves. The tables are never freed: objects
// held by other statics (scenes, caches) may die during process exit after any table would have.
std::vector<Slot>& Slots() {
    static auto* slots = new std::vector<Slot>(1);
    return *slots;
}
std::vector<uint32_t>& FreeSlots() {
    static auto* free = new std::vector<uint32_t>();
    return *free;
}
size_t gLive = 0;
}  // namespace

Object::Object() {
    auto& slots = Slots();
    auto& free = FreeSlots();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = this;
    id_ = {index, slots[index].generation};
    ++gLive;
}

Object::~Object() {
    auto& slots = Slots();
    Slot& s = slots[id_.index];
    assert(s.object == this);
    s.object = nullptr;
    ++s.generation;
    FreeSlots().push_back(id_.index);
    --gLive;
}

Object* Object::Resolve(ObjectId id) {
    auto& slots = Slots();
    if (id.index >= slots.size()) return nullptr;
    const Slot& s = slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

size_t Object::LiveCount() {
    return gLive;
}

}  // namespace engine
