#pragma once
// Components live on a GameObject. Behaviours get the lifecycle calls:
//   Awake      once, when created (inside a scene build or a prefab, after the whole batch exists)
//   OnEnable   when it becomes enabled and its object active
//   Start      once, before its first Update, at the start of the next frame
//   Update     every frame while enabled and active
//   OnDisable  when it stops being enabled-and-active (also before destruction)
//   OnDestroy  when it is destroyed

#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/object.hpp"

namespace engine {

class GameObject;
class Transform;
class Routine;
class RoutineHandle;
class Behaviour;
void DisableForDestruction(Behaviour* b);
void FinishDestruction(Behaviour* b);

class Component : public Object {
  public:
    ~Component() override = default;
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;

    template <typename T>
    T* GetComponent() const;

  protected:
    Component() = default;

  private:
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
};

class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Scheduled calls of this object's methods by name after a delay in (scaled) seconds.
    // The name is kept for logs, cancelling and tests; the call is dropped if this is destroyed.
    template <typename T>
    void Invoke(const std::string& methodName, float delaySeconds, void (T::*method)()) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        T* self = static_cast<T*>(this);
        InvokeFunction(methodName, delaySeconds, [self, method] { (self->*method)(); });
    }
    void InvokeFunction(const std::string& methodName, float delaySeconds, std::function<void()> call);
    void CancelInvoke(const std::string& methodName);
    void CancelInvoke();
    bool IsInvoking(const std::string& methodName) const;

    /// Starts a step routine owned by this behaviour; it runs at once up to its first wait.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& routine);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    /// Checks the references its scene must have set, in the frame it starts: every behaviour
    /// starting in a frame is checked before any of them starts. A wrong scene throws from here.
    virtual void CheckReferences() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    bool started() const { return started_; }

  private:
    friend class GameObject;
    friend class Scene;
    friend class Runtime;
    friend class ConstructionBatch;
    friend void DisableForDestruction(Behaviour*);
    friend void FinishDestruction(Behaviour*);
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable yet
};

}  // namespace engine
