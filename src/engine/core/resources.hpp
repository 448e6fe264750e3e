#pragma once
// Game content by path ("ModelPrefab/Model3", "SpritePrefab/Taste/mango", "data/game_data").
//
// Prefabs are factories registered by content; pictures, meshes and clips are made once per
// process by registered makers and cached. Files are read from the asset root. A path that leaves
// the asset root ("../", absolute, backslashes) or names nothing is refused with a logged error.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class GameObject;
class Transform;

/// A template that builds an object tree; Instantiate builds one under a parent.
class Prefab {
  public:
    using Factory = std::function<GameObject*(Transform* parent)>;
    Prefab(std::string path, Factory factory) : path_(std::move(path)), factory_(std::move(factory)) {}
    const std::string& path() const { return path_; }
    /// Builds the tree in one construction batch: its behaviours wake once it is complete.
    GameObject* Instantiate(Transform* parent = nullptr) const;

  private:
    std::string path_;
    Factory factory_;
};

class Resources {
  public:
    static void SetAssetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& AssetRoot();
    /// The asset root the program was built or installed with (independent of the working
    /// directory): $FROSTMILL_ASSETS, else <exe>/../share/frostmill/assets, else the source tree's.
    static std::filesystem::path DefaultAssetRoot();

    /// Whether a resource path stays inside the asset root; `why` says what is wrong.
    static bool IsSafePath(std::string_view path, std::string* why = nullptr);

    static void RegisterPrefab(const std::string& path, Prefab::Factory factory);
    /// The prefab, or nullptr (logged) when the path is unsafe or unknown.
    static std::shared_ptr<Prefab> LoadPrefab(const std::string& path);
    static GameObject* Instantiate(const std::string& path, Transform* parent = nullptr);

    /// Registers a maker for a typed asset; Load<T> makes it on first use and caches it.
    template <typename T>
    static void Register(const std::string& path, std::function<std::shared_ptr<T>()> maker) {
        RegisterErased(path, typeid(T),
                       [maker = std::move(maker)]() -> std::shared_ptr<void> { return maker(); });
    }
    /// Registers a maker for every path under `prefix` (ending in '/'); it gets the rest of the
    /// path ("SpritePrefab/Taste/" + "mango" gives "mango") and returns nullptr for names it does
    /// not know. Exact registrations win over prefixes; the longest prefix wins among prefixes.
    template <typename T>
    static void RegisterPrefix(const std::string& prefix,
                               std::function<std::shared_ptr<T>(const std::string&)> maker) {
        RegisterPrefixErased(prefix, typeid(T),
                             [maker = std::move(maker)](const std::string& rest) -> std::shared_ptr<void> {
                                 return maker(rest);
                             });
    }
    template <typename T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadErased(path, typeid(T)));
    }
    static bool Exists(const std::string& path);

    /// Largest text resource ReadText reads.
    static constexpr std::uintmax_t MAX_TEXT_BYTES = 16u << 20;

    /// Reads a regular file of at most `maxBytes`. A FIFO, a device, a directory or a larger file
    /// is refused without reading (so nothing blocks or grows without end): returns nothing and
    /// sets `error` to a message naming the file and what is wrong with it.
    static std::optional<std::string> ReadRegularFile(const std::filesystem::path& file,
                                                      std::uintmax_t maxBytes, std::string* error = nullptr);

    /// Reads a text file under the asset root; "data/game_data" finds "data/game_data.json".
    /// On failure returns nothing and sets `error` to a message naming the file: not found, or
    /// found but not a regular file of at most MAX_TEXT_BYTES, or unreadable.
    static std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr,
                                               std::filesystem::path* resolved = nullptr);

    /// Forgets cached assets (makers stay registered).
    static void ClearCache();
    /// Forgets everything (tests).
    static void UnregisterAll();

  private:
    static void RegisterErased(const std::string& path, std::type_index type,
                               std::function<std::shared_ptr<void>()> maker);
    static void RegisterPrefixErased(const std::string& prefix, std::type_index type,
                                     std::function<std::shared_ptr<void>(const std::string&)> maker);
    static std::shared_ptr<void> LoadErased(const std::string& path, std::type_index type);
};

}  // namespace engine
