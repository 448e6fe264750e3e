/*
 * Scenes own their objects through unique_ptr, and a load replaces the active scene while the
 * persistent one stays. LoadScene only records a request; ProcessPendingLoad later hands it to
 * LoadSceneImmediate, which destroys the old scene, runs the unload hooks, makes the new scene and
 * calls its builder inside a ConstructionBatch. Behaviours deferred during the build sit in
 * gDeferred and wake when the outermost batch closes. The builders, both scenes and the pending
 * request share one SceneState.
 */
#include "engine/core/scene.hpp"

#include <algorithm>
#include <unordered_set>

#include "engine/core/invariants.hpp"
#include "engine/core/log.hpp"

namespace engine {

void DisableForDestruction(Behaviour* b);
void FinishDestruction(Behaviour* b);

Scene::~Scene() {
    DestroyAll();
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->transform()->parent()) out.push_back(o.get());
    return out;
}

GameObject* Scene::FindRoot(std::string_view n) const {
    for (const auto& o : objects_)
        if (!o->transform()->parent() && o->name == n) return o.get();
    return nullptr;
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

// Takes the object out of the list and passes ownership to the caller, or returns null when it is
// not listed here. Its scene_ still names this scene until an Adopt changes it.
std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    auto it =
        std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == object; });
    if (it == objects_.end()) return nullptr;
    std::unique_ptr<GameObject> out = std::move(*it);
    objects_.erase(it);
    return out;
}

std::string Scene::Validate() const {
    std::unordered_set<const Transform*> members;
    members.reserve(objects_.size());
    for (const auto& o : objects_) {
        if (!o) return Str("scene '", name_, "' lists an empty object");
        if (o->scene_ != this)
            return Str("'", o->name, "' is listed by scene '", name_, "' but belongs to ",
                       o->scene_ ? Str("scene '", o->scene_->name_, "'") : std::string("no scene"));
        const Transform* t = o->transform();
        if (!t || t->gameObject() != o.get())
            return Str("the transform of '", o->name, "' does not point back at it");
        if (!members.insert(t).second) return Str("'", o->name, "' is listed twice by scene '", name_, "'");
    }
    // Pointers are followed only once they are known to be this scene's: a broken link may dangle.
    for (const auto& o : objects_) {
        const Transform* t = o->transform();
        if (const Transform* p = t->parent_) {
            if (!members.count(p)) return Str("the parent of '", o->name, "' is not in scene '", name_, "'");
            // Counts rather than searches, so that a child listed twice is caught as well as one
            // that is missing.
            const auto listed = std::count(p->children_.begin(), p->children_.end(), t);
            if (listed != 1)
                return Str("'", o->name, "' is listed ", listed, " times among the children of its parent '",
                           p->gameObject()->name, "'");
        }
        for (const Transform* c : t->children_) {
            if (!members.count(c)) return Str("a child of '", o->name, "' is not in scene '", name_, "'");
            if (c->parent_ != t)
                return Str("'", c->gameObject()->name, "' is listed as a child of '", o->name, "' but names ",
                           c->parent_ ? "another parent" : "no parent");
        }
    }
    // Every parent is a member now, so a walk up that takes more steps than there are objects has
    // gone round a loop.
    for (const auto& o : objects_) {
        const Transform* t = o->transform();
        // With 3 objects the longest sound chain takes 2 steps up, so a fourth step proves a loop.
        size_t steps = 0;
        for (const Transform* up = t->parent_; up; up = up->parent_)
            if (++steps > objects_.size()) return Str("'", o->name, "' is its own ancestor (a parent cycle)");
    }
    return {};
}

void Scene::DestroyAll() {
    // Every behaviour is disabled, then every one is told it is destroyed, then all go at once, so
    // that no OnDestroy sees a half-deleted scene.
    std::vector<Handle<Behaviour>> all = behaviours_;
    // Both passes walk a copy, since a callback that creates a behaviour may reallocate
    // behaviours_. Each handle is tested again in the second pass, because its behaviour may have
    // gone during the first.
    for (auto& h : all)
        if (h) DisableForDestruction(h.Get());
    for (auto& h : all)
        if (h) FinishDestruction(h.Get());
    // Objects created by those callbacks belong to this scene too and go with it.
    for (auto& o : objects_)
        o->transform()->children_.clear();
    objects_.clear();
    behaviours_.clear();
}

namespace {
int gBatchDepth = 0;
// Handles rather than pointers, so a behaviour destroyed before the batch closes reads as null and
// is skipped.
std::vector<Handle<Behaviour>> gDeferred;

struct SceneState {
    std::map<std::string, SceneManager::Builder> builders;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    // Set only while a builder runs; targetScene prefers it over the active scene.
    Scene* building = nullptr;
    std::string pending;
    bool hasPending = false;
    int loads = 0;
    std::vector<std::function<void(Scene&)>> unloadHooks;
};
SceneState& State() {
    // Built on first use, so a Register call made during static initialisation finds the maps
    // ready.
    static SceneState s;
    return s;
}
}  // namespace

ConstructionBatch::ConstructionBatch() {
    ++gBatchDepth;
}

ConstructionBatch::~ConstructionBatch() {
    // An inner batch only lowers the depth. For a prefab inside a scene build it goes from 2 to 1
    // and nothing wakes; the outer batch takes it to 0 and wakes them all.
    if (--gBatchDepth > 0) return;
    // Awake then OnEnable for each behaviour in creation order; ones created by these calls
    // (outside any batch now) wake at once as usual.
    auto deferred = std::move(gDeferred);
    gDeferred.clear();
    for (auto& h : deferred) {
        Behaviour* b = h.Get();
        if (!b || b->awakened_ || !b->gameObject()->activeInHierarchy()) continue;
        // Raised before the call, so that code reached from Awake already sees this behaviour as
        // awakened and does not wake it twice.
        b->awakened_ = true;
        b->Awake();
        // Everything is checked afresh, because Awake may have destroyed, disabled or deactivated
        // the behaviour, or already caused its OnEnable.
        if (h && b->enabled_ && !b->enableCalled_ && b->gameObject()->activeInHierarchy()) {
            b->enableCalled_ = true;
            b->OnEnable();
        }
    }
}

bool ConstructionBatch::Open() {
    return gBatchDepth > 0;
}
void ConstructionBatch::Defer(Behaviour* b) {
    gDeferred.push_back(Handle<Behaviour>(b));
}

void SceneManager::Register(const std::string& name, Builder builder) {
    State().builders[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) {
    return State().builders.count(name) > 0;
}

void SceneManager::LoadScene(const std::string& name) {
    auto& s = State();
    // An unknown name leaves an earlier pending request in place, while a known one replaces it,
    // so the last valid request of a frame wins.
    if (!s.builders.count(name)) {
        Log::Error(Str("no scene is registered under \"", name, "\""));
        return;
    }
    s.pending = name;
    s.hasPending = true;
}

bool SceneManager::LoadPending() {
    return State().hasPending;
}

Scene* SceneManager::activeScene() {
    auto& s = State();
    if (!s.active) s.active = std::make_unique<Scene>("Untitled");
    return s.active.get();
}

Scene* SceneManager::persistentScene() {
    auto& s = State();
    if (!s.persistent) s.persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    return s.persistent.get();
}

Scene* SceneManager::targetScene() {
    auto& s = State();
    return s.building ? s.building : activeScene();
}

void SceneManager::ProcessPendingLoad() {
    auto& s = State();
    if (!s.hasPending) return;
    // Cleared before the load, so that a LoadScene call made while the new scene is built stays
    // pending for the next time round.
    s.hasPending = false;
    LoadSceneImmediate(s.pending);
}

void SceneManager::LoadSceneImmediate(const std::string& name) {
    auto& s = State();
    auto it = s.builders.find(name);
    if (it == s.builders.end()) {
        Log::Error(Str("no scene is registered under \"", name, "\""));
        return;
    }
    if (s.active) {
        std::unique_ptr<Scene> old = std::move(s.active);
        old->DestroyAll();
        for (auto& hook : s.unloadHooks)
            hook(*old);
    }
    s.active = std::make_unique<Scene>(name);
    ++s.loads;
    Builder builder = it->second;  // a builder may register scenes; keep our own copy
    {
        // The inner braces close the batch, and so run Awake and OnEnable, before the tree is
        // validated. By then building is null again, and root objects made in Awake go to the
        // active scene, which is the one just built.
        ConstructionBatch batch;
        s.building = s.active.get();
        builder(*s.active);
        s.building = nullptr;
    }
    FROSTMILL_EXPECT_VALID(Str("after loading scene '", name, "'"), Validate());
}

void SceneManager::UnloadAll() {
    auto& s = State();
    s.hasPending = false;
    if (s.active) {
        // The scene stays in its slot until its hooks have run, so a callback asking for
        // activeScene gets this one instead of causing a new one to be made.
        s.active->DestroyAll();
        for (auto& hook : s.unloadHooks)
            hook(*s.active);
        s.active.reset();
    }
    if (s.persistent) {
        s.persistent->DestroyAll();
        for (auto& hook : s.unloadHooks)
            hook(*s.persistent);
        s.persistent.reset();
    }
}

int SceneManager::loadCount() {
    return State().loads;
}

std::string SceneManager::Validate() {
    auto& s = State();
    for (const Scene* scene : {s.active.get(), s.persistent.get()})
        if (scene)
            if (std::string problem = scene->Validate(); !problem.empty()) return problem;
    return {};
}

void SceneManager::AddUnloadHook(std::function<void(Scene&)> hook) {
    State().unloadHooks.push_back(std::move(hook));
}

}  // namespace engine
