#pragma once
// Base of every scene thing that can be referred to by a weak handle.
//
// Handles are a slot index plus a generation counter. The table entry's generation is bumped when
// the object dies, so a stale handle reads as empty instead of dangling: "a reference to an object
// destroyed by a scene load counts as absent" holds by construction. The check is one array load
// and a compare.

#include <cassert>
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

struct ObjectId {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId objectId() const { return id_; }

    /// The live object behind an id, or nullptr.
    static Object* Resolve(ObjectId id);
    /// Number of live objects (for leak checks in tests).
    static size_t LiveCount();

  private:
    ObjectId id_;
};

template <typename T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* object) {
        if (object) id_ = object->objectId();
    }
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(other.Get()) {}

    /// The object, or nullptr once it has been destroyed.
    T* Get() const {
        if (id_.index == 0) return nullptr;
        return static_cast<T*>(Object::Resolve(id_));
    }
    T* lock() const { return Get(); }
    T* operator->() const {
        T* p = Get();
        assert(p && "use of a destroyed object");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return id_ == o.id_; }
    bool operator==(const T* p) const { return Get() == p; }
    void reset() { id_ = {}; }
    ObjectId id() const { return id_; }

  private:
    ObjectId id_;
};

}  // namespace engine
