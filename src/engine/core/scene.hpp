#pragma once
// A scene holds its objects in creation order and the behaviours that get frame calls.
// SceneManager builds scenes by registered functions and swaps them at the end of a frame.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"

namespace engine {

class Scene {
  public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> RootObjects() const;
    GameObject* FindRoot(std::string_view name) const;
    /// Behaviours in frame-call order (entries of destroyed ones are dropped at the end of a frame).
    std::vector<Handle<Behaviour>>& behaviours() { return behaviours_; }
    /// The rules of the scene's transform tree, or "" when all hold: every object listed here
    /// belongs to this scene and its transform points back at it; each parent is in the same
    /// scene and lists the child exactly once; each listed child names that parent; no transform
    /// is its own ancestor.
    std::string Validate() const;

  private:
    friend class GameObject;
    friend class SceneManager;
    friend class Runtime;
    GameObject* Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject* object);
    void DestroyAll();

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Handle<Behaviour>> behaviours_;  // frame-call order: creation order
};

/// Collects the behaviours created while it is open (a scene build or a prefab) and gives them
/// Awake and OnEnable together when the outermost batch closes, so that scene data assigned right
/// after AddComponent is in place when Awake runs.
class ConstructionBatch {
  public:
    ConstructionBatch();
    ~ConstructionBatch();
    ConstructionBatch(const ConstructionBatch&) = delete;
    ConstructionBatch& operator=(const ConstructionBatch&) = delete;
    static bool Open();
    static void Defer(Behaviour* behaviour);
};

class SceneManager {
  public:
    using Builder = std::function<void(Scene&)>;
    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);
    /// Takes effect at the end of the frame: every object of the old scene is destroyed (objects kept
    /// across loads survive), then the new scene is built.
    static void LoadScene(const std::string& name);
    static bool LoadPending();
    static Scene* activeScene();
    static Scene* persistentScene();
    /// The scene that new root objects go to right now.
    static Scene* targetScene();
    /// Runs a pending load now (the runtime calls this at the end of the frame).
    static void ProcessPendingLoad();
    /// Builds a scene at once (start-up and tests).
    static void LoadSceneImmediate(const std::string& name);
    /// Destroys every scene, including kept objects, and forgets pending loads (tests, shutdown).
    static void UnloadAll();
    static int loadCount();
    /// Called after each scene is unloaded and before the next is built (tweens, routines hook here).
    static void AddUnloadHook(std::function<void(Scene&)> hook);
    /// Scene::Validate of the active and the kept scene, or "" (checked builds run it after
    /// every load).
    static std::string Validate();
};

}  // namespace engine
