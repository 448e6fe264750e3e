/*
 * Builds objects, drives the lifecycle callbacks of their behaviours and takes objects and
 * components apart again. Scenes own the objects, each object owns its components, and the parent
 * and child links between transforms are plain pointers. Activation flows from a parent down to
 * its children, with flags on each behaviour keeping OnEnable and OnDisable paired. Destroy only
 * queues a request; FlushPendingDestroys carries it out later. Callbacks may destroy or create
 * things, which is why handles are tested again after them.
 */
#include "engine/core/game_object.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {

namespace {
std::vector<Handle<GameObject>> gPendingObjects;
std::vector<Handle<Component>> gPendingComponents;

// Lists a parent before its children, and the callers run callbacks and move objects in that
// order.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children())
        CollectSubtree(c->gameObject(), out);
}
}  // namespace

void DisableForDestruction(Behaviour* b);
void FinishDestruction(Behaviour* b);

GameObject::GameObject(std::string n) : name(std::move(n)) {
    auto t = std::unique_ptr<Transform>(new Transform());
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene* scene =
        parent && parent->gameObject() ? parent->gameObject()->scene_ : SceneManager::targetScene();
    GameObject* go = scene->Adopt(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
    if (parent) {
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
    }
    // Taken after linking to the parent. Under an inactive parent this records false, so a later
    // activation counts as a change and wakes the components.
    go->wasActiveInHierarchy_ = go->activeInHierarchy();
    return go;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActivation();
}

void GameObject::OnParentChanged() {
    RefreshActivation();
}

// Compares with the state last applied, so toggling an object under an inactive parent causes no
// callbacks. Children are visited even when this object did not change.
void GameObject::RefreshActivation() {
    bool now = activeInHierarchy();
    if (now != wasActiveInHierarchy_) ApplyActivation(now);
    for (Transform* c : transform_->children())
        c->gameObject()->RefreshActivation();
}

void GameObject::ApplyActivation(bool nowActive) {
    // Recorded before the callbacks run, so a SetActive call made inside one compares against the
    // new state.
    wasActiveInHierarchy_ = nowActive;
    // Index loop: a callback may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(components_[i].get());
        if (!b) continue;
        if (nowActive) {
            if (!b->awakened_) {
                if (ConstructionBatch::Open()) continue;  // the batch wakes it when it closes
                b->awakened_ = true;
                b->Awake();
            }
            // Awake may have disabled the behaviour, deactivated the object or already led to
            // OnEnable, so all three are tested again here.
            if (b->enabled_ && !b->enableCalled_ && activeInHierarchy()) {
                b->enableCalled_ = true;
                b->OnEnable();
            }
        } else if (b->enableCalled_) {
            b->enableCalled_ = false;
            b->OnDisable();
        }
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    // Set before any callback, because Awake may already ask for gameObject() or transform().
    component->gameObject_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    auto* b = dynamic_cast<Behaviour*>(raw);
    if (!b) return;
    // Registered with the scene even if the object is inactive or Awake is deferred.
    scene_->behaviours_.push_back(Handle<Behaviour>(b));
    if (ConstructionBatch::Open()) {
        ConstructionBatch::Defer(b);
        return;
    }
    if (!activeInHierarchy()) return;  // wakes when first activated
    // Set before the call, so that an activation change inside Awake cannot run Awake a second
    // time.
    b->awakened_ = true;
    b->Awake();
    if (b->enabled_ && !b->enableCalled_ && activeInHierarchy()) {
        b->enableCalled_ = true;
        b->OnEnable();
    }
}

void GameObject::Destroy(GameObject* object) {
    // The flag drops repeated requests. Until the flush the object stays in its scene and keeps
    // its active state.
    if (!object || object->destroyPending_) return;
    object->destroyPending_ = true;
    gPendingObjects.push_back(Handle<GameObject>(object));
}

void GameObject::Destroy(Component* component) {
    if (!component) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("a Transform cannot be destroyed on its own; destroy its GameObject");
        return;
    }
    // Components carry no pending flag; a component queued twice is skipped the second time
    // because its handle is empty by then.
    gPendingComponents.push_back(Handle<Component>(component));
}

// Clearing the flag makes a second call do nothing, so OnDisable runs once per OnEnable.
void DisableForDestruction(Behaviour* b) {
    if (b->enableCalled_) {
        b->enableCalled_ = false;
        b->OnDisable();
    }
}

void FinishDestruction(Behaviour* b) {
    // A behaviour that never woke gets no OnDestroy. Its scheduled calls and routines are
    // cancelled afterwards, which also covers those started by OnDestroy itself.
    if (b->awakened_) b->OnDestroy();
    Scheduler::Cancel(b, {});
    RoutineRunner::StopAll(b);
}

// Works in passes over the whole subtree: every OnDisable comes first, then every OnDestroy, and
// only then is memory released. Callbacks can therefore still reach other objects of the subtree.
void GameObject::DestroyImmediate(GameObject* object) {
    if (!object) return;
    Handle<GameObject> keep(object);
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    std::vector<Handle<GameObject>> handles(subtree.begin(), subtree.end());
    // Marks everything up front, so a Destroy call on one of these objects from a callback is
    // ignored.
    for (GameObject* go : subtree)
        go->destroyPending_ = true;
    for (auto& h : handles)
        if (h)
            for (auto& c : h->components_)
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) DisableForDestruction(b);
    for (auto& h : handles)
        if (h)
            for (size_t i = 0; i < h->components_.size(); ++i)
                if (auto* b = dynamic_cast<Behaviour*>(h->components_[i].get())) FinishDestruction(b);
    // A callback may have destroyed the root already, which leaves nothing to detach.
    if (!keep) return;
    // A parent outside the subtree would otherwise keep a pointer to a deleted child.
    keep->transform_->DetachFromParent();
    // Children are owned by the scene like every object; take them all out and delete them together.
    std::vector<std::unique_ptr<GameObject>> owned;
    for (auto& h : handles)
        if (h) owned.push_back(h->scene_->Release(h.Get()));
    // Child lists are emptied before anything is deleted, so none still points to an object that
    // went earlier.
    for (auto& o : owned)
        o->transform_->children_.clear();
    owned.clear();
}

void GameObject::FlushPendingDestroys() {
    // Callbacks can queue further destroys, so this repeats until both lists stay empty. Each list
    // is moved out first, because pushing to it during the loop would invalidate the iteration.
    while (!gPendingComponents.empty() || !gPendingObjects.empty()) {
        auto components = std::move(gPendingComponents);
        gPendingComponents.clear();
        for (auto& h : components) {
            Component* c = h.Get();
            if (!c) continue;
            GameObject* owner = c->gameObject();
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                DisableForDestruction(b);
                FinishDestruction(b);
            }
            // The callbacks may have destroyed the component or its whole object. A live handle
            // means that owner, which holds the component, is still valid too.
            if (!h) continue;
            auto& list = owner->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        auto objects = std::move(gPendingObjects);
        gPendingObjects.clear();
        for (auto& h : objects)
            if (h) DestroyImmediate(h.Get());
    }
}

// Moves the entire tree from its root, so parents and siblings of the given object are kept as
// well.
void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object->transform_->root()->gameObject();
    Scene* target = SceneManager::persistentScene();
    if (root->scene_ == target) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    Scene* from = root->scene_;
    for (GameObject* go : subtree) {
        target->Adopt(from->Release(go));
        for (auto& c : go->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                // The behaviour's registration has to follow its object, or the old scene would go
                // on listing it.
                std::erase_if(from->behaviours_, [&](const Handle<Behaviour>& h) { return h.Get() == b; });
                target->behaviours_.push_back(Handle<Behaviour>(b));
            }
    }
}

namespace {
template <typename Pred>
GameObject* FindIn(Scene* scene, Pred pred) {
    if (!scene) return nullptr;
    for (const auto& o : scene->objects())
        if (o->activeInHierarchy() && pred(*o)) return o.get();
    return nullptr;
}
}  // namespace

// On a duplicate name the active scene wins over the persistent one, and within a scene the
// earlier object in its list wins.
GameObject* GameObject::Find(std::string_view n) {
    auto pred = [&](const GameObject& g) { return g.name == n; };
    if (auto* g = FindIn(SceneManager::activeScene(), pred)) return g;
    return FindIn(SceneManager::persistentScene(), pred);
}

GameObject* GameObject::FindWithTag(std::string_view t) {
    auto pred = [&](const GameObject& g) { return g.tag == t; };
    if (auto* g = FindIn(SceneManager::activeScene(), pred)) return g;
    return FindIn(SceneManager::persistentScene(), pred);
}

}  // namespace engine
