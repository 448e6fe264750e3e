#pragma once
// A named thing in a scene: a Transform, components, a tag, a layer and an active flag.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Scene;

class GameObject : public Object {
  public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    /// Creates an object under `parent` (in the parent's scene), or at the root of the scene being
    /// built, else of the active scene.
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    /// Adds a component. Outside a construction batch a behaviour gets Awake (and OnEnable) at once;
    /// inside one (a scene build, a prefab) once the batch closes.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// Depth-first, this object first. Inactive objects are skipped unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* c : transform_->children())
            if (auto* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Destroys an object (with its children) or a component at the end of the frame.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    /// Destroys at once (use only outside frame callbacks of the object itself).
    static void DestroyImmediate(GameObject* object);
    bool destroyPending() const { return destroyPending_; }

    /// Runtime only: carries out the destroys asked for during the frame.
    static void FlushPendingDestroys();

    /// Keeps the (root) object across scene loads.
    static void DontDestroyOnLoad(GameObject* object);

    /// First active object with this name in any loaded scene.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);

    ~GameObject() override;

  private:
    friend class Scene;
    friend class Transform;
    friend struct TransformTreeTestAccess;  // tests: breaks the tree's rules on purpose
    friend class Runtime;
    friend void DisableForDestruction(Behaviour*);
    friend void FinishDestruction(Behaviour*);
    explicit GameObject(std::string name);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* c : transform_->children())
            c->gameObject()->template CollectInChildren<T>(out, includeInactive);
    }
    void Attach(std::unique_ptr<Component> component);
    void OnParentChanged();
    void RefreshActivation();
    void ApplyActivation(bool nowActive);

    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool wasActiveInHierarchy_ = true;
    bool destroyPending_ = false;
};

template <typename T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace engine
