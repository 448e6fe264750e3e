/*
 * Resolves path strings to prefabs, cached assets and text files, with all registrations held in
 * one State object. Loading an asset tries the exact path first and falls back to the longest
 * prefix registered for the requested type. LoadPrefab, LoadErased and ReadText pass the path
 * through IsSafePath before using it, and signal failure with an empty result.
 */
#include "engine/core/resources.hpp"

#include <unistd.h>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

namespace engine {

namespace {
struct AssetEntry {
    // std::type_index has no default constructor, so void fills the field until a real type is
    // assigned.
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<void>()> maker;
    std::shared_ptr<void> cached;
};
struct PrefixEntry {
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<void>(const std::string&)> maker;
};
struct State {
    std::filesystem::path root;
    std::map<std::string, std::shared_ptr<Prefab>> prefabs;
    std::map<std::string, AssetEntry> assets;
    std::map<std::string, PrefixEntry> prefixes;
};

State& S() {
    // Built on first use, so registrations made from other static initialisers work in whatever
    // order those run.
    static State s;
    return s;
}

/// The longest registered prefix of `path` for this type, or nullptr.
const std::pair<const std::string, PrefixEntry>* FindPrefix(const std::string& path, std::type_index type) {
    const std::pair<const std::string, PrefixEntry>* best = nullptr;
    for (const auto& entry : S().prefixes) {
        // The path must be longer than the prefix, so the maker gets at least one character. With
        // "A/" and "A/B/" registered for the same type, "A/B/c" selects "A/B/" and leaves "c".
        if (entry.second.type != type || path.size() <= entry.first.size()) continue;
        if (path.compare(0, entry.first.size(), entry.first) != 0) continue;
        if (!best || entry.first.size() > best->first.size()) best = &entry;
    }
    return best;
}

bool Refuse(std::string_view path, std::string* why, const char* reason) {
    if (why) *why = Str("resource path \"", path, "\" ", reason);
    return false;
}
}  // namespace

GameObject* Prefab::Instantiate(Transform* parent) const {
    if (!factory_) return nullptr;
    // The batch has to outlive the factory call; it closes on return, when the tree is built.
    ConstructionBatch batch;
    return factory_(parent);
}

void Resources::SetAssetRoot(const std::filesystem::path& root) {
    S().root = root;
}

const std::filesystem::path& Resources::AssetRoot() {
    // The default is looked up once and kept, so later changes to the environment variable have no
    // effect unless the root is set to an empty path.
    if (S().root.empty()) S().root = DefaultAssetRoot();
    return S().root;
}

std::filesystem::path Resources::DefaultAssetRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("FROSTMILL_ASSETS"); env && *env) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The first parent_path drops the program's name and the second its folder: /usr/bin/game
        // leads to /usr/share/frostmill/assets.
        auto installed = exe.parent_path().parent_path() / "share" / "frostmill" / "assets";
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return FROSTMILL_SOURCE_ASSETS;
}

bool Resources::IsSafePath(std::string_view path, std::string* why) {
    if (path.empty()) return Refuse(path, why, "is empty");
    if (path.front() == '/' || path.front() == '~') return Refuse(path, why, "is absolute");
    // The loop below splits on '/' only, so a ".." set off by backslashes would not be seen as a
    // part.
    if (path.find('\\') != std::string_view::npos) return Refuse(path, why, "contains a backslash");
    if (path.find('\0') != std::string_view::npos) return Refuse(path, why, "contains a NUL byte");
    if (path.size() >= 2 && path[1] == ':') return Refuse(path, why, "names a drive");
    size_t start = 0;
    // Using <= lets a trailing slash produce a last, empty part: for "a/" start becomes 2, equal
    // to the size, and the path is refused. Whole parts are compared, so "a..b" passes while
    // "a/../b" does not.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return Refuse(path, why, "leaves the asset root");
        if (part.empty()) return Refuse(path, why, "has an empty part (\"//\" or a trailing \"/\")");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

void Resources::RegisterPrefab(const std::string& path, Prefab::Factory factory) {
    // Registering a path again replaces the table's prefab; holders of the earlier shared_ptr keep
    // the old one.
    S().prefabs[path] = std::make_shared<Prefab>(path, std::move(factory));
}

std::shared_ptr<Prefab> Resources::LoadPrefab(const std::string& path) {
    std::string why;
    if (!IsSafePath(path, &why)) {
        Log::Error(why);
        return nullptr;
    }
    auto it = S().prefabs.find(path);
    if (it == S().prefabs.end()) {
        Log::Error(Str("no prefab at \"", path, "\""));
        return nullptr;
    }
    return it->second;
}

GameObject* Resources::Instantiate(const std::string& path, Transform* parent) {
    auto prefab = LoadPrefab(path);
    return prefab ? prefab->Instantiate(parent) : nullptr;
}

void Resources::RegisterErased(const std::string& path, std::type_index type,
                               std::function<std::shared_ptr<void>()> maker) {
    // Replacing the whole entry also drops an asset cached under this path, so the next load calls
    // the new maker.
    S().assets[path] = AssetEntry{type, std::move(maker), nullptr};
}

void Resources::RegisterPrefixErased(const std::string& prefix, std::type_index type,
                                     std::function<std::shared_ptr<void>(const std::string&)> maker) {
    S().prefixes[prefix] = PrefixEntry{type, std::move(maker)};
}

std::shared_ptr<void> Resources::LoadErased(const std::string& path, std::type_index type) {
    std::string why;
    if (!IsSafePath(path, &why)) {
        Log::Error(why);
        return nullptr;
    }
    auto it = S().assets.find(path);
    if (it == S().assets.end()) {
        if (const auto* prefix = FindPrefix(path, type)) {
            // Made once per path, then cached like an exact registration.
            std::shared_ptr<void> made = prefix->second.maker(path.substr(prefix->first.size()));
            // A null result is not cached; it falls through to the "no resource" error, and the
            // maker is asked again on the next load.
            if (made) {
                S().assets[path] = AssetEntry{type, nullptr, made};
                return made;
            }
        }
        Log::Error(Str("no resource at \"", path, "\""));
        return nullptr;
    }
    AssetEntry& e = it->second;
    // Load<T> casts the returned void pointer without a check, so this comparison is what keeps an
    // asset from being read as the wrong type.
    if (e.type != type) {
        Log::Error(Str("resource \"", path, "\" is of another type"));
        return nullptr;
    }
    // A maker that returns null runs again on the next load. It may itself load other paths, since
    // inserting into a std::map leaves the reference e valid.
    if (!e.cached && e.maker) e.cached = e.maker();
    return e.cached;
}

bool Resources::Exists(const std::string& path) {
    if (!IsSafePath(path)) return false;
    // Answers from the exact-path tables alone, without running a maker or looking at files.
    return S().assets.count(path) > 0 || S().prefabs.count(path) > 0;
}

std::optional<std::string> Resources::ReadRegularFile(const std::filesystem::path& file,
                                                      std::uintmax_t maxBytes, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    std::error_code ec;
    // The type is asked of the file system before opening: opening a FIFO blocks.
    std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return fail("not found");
    if (std::filesystem::is_directory(status)) return fail("is a directory, not a file");
    if (!std::filesystem::is_regular_file(status))
        return fail("is not a regular file (a device, FIFO or socket is not read)");
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return fail("cannot be read (" + ec.message() + ")");
    if (size > maxBytes)
        return fail(Str("is ", size, " bytes, larger than the ", maxBytes, " bytes a file may have"));
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    // Read at most one byte past the limit, so a file that grows meanwhile is still caught.
    std::string text(static_cast<size_t>(maxBytes) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the eof and fail bits, which is the normal case here, so
    // only bad() counts as an error. With a limit of 10 the buffer holds 11 bytes: a 4-byte file
    // is trimmed to 4, while 11 bytes received means the limit was passed.
    if (in.bad()) return fail("cannot be read");
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > maxBytes) return fail(Str("grew past the ", maxBytes, " bytes a file may have"));
    return text;
}

std::optional<std::string> Resources::ReadText(const std::string& path, std::string* error,
                                               std::filesystem::path* resolved) {
    std::string why;
    if (!IsSafePath(path, &why)) {
        Log::Error(why);
        if (error) *error = why;
        return std::nullopt;
    }
    const auto& root = AssetRoot();
    std::error_code ec;
    // The order decides which file wins: "data/x" tries "data/x.json", then "data/x.txt", then
    // "data/x". Once a candidate is accepted, a failure to read it ends the search instead of
    // moving on to the next extension.
    for (const char* ext : {".json", ".txt", ""}) {
        auto file = root / (path + ext);
        std::filesystem::file_status status = std::filesystem::status(file, ec);
        if (!std::filesystem::exists(status)) continue;
        // A folder of the bare name is not the file looked for; anything else found is it.
        if (*ext == '\0' && std::filesystem::is_directory(status)) continue;
        // A link may not lead out of the root either.
        auto canonicalRoot = std::filesystem::weakly_canonical(root, ec);
        auto canonicalFile = std::filesystem::weakly_canonical(file, ec);
        // Comparing by path components keeps a sibling folder from passing as the root: relative
        // to /assets, /assets2/f becomes "../assets2/f" and is refused, though the strings share a
        // beginning. Both sides are canonical because the root may itself be reached through a
        // link.
        auto rel = canonicalFile.lexically_relative(canonicalRoot);
        if (rel.empty() || *rel.begin() == "..") {
            std::string msg = Str("resource \"", path, "\" leads out of the asset root");
            Log::Error(msg);
            if (error) *error = msg;
            return std::nullopt;
        }
        std::optional<std::string> text = ReadRegularFile(file, MAX_TEXT_BYTES, error);
        // Set only on success, and includes the extension that matched.
        if (text && resolved) *resolved = file;
        return text;
    }
    if (error) *error = Str("resource \"", path, "\" not found under ", root.string());
    return std::nullopt;
}

void Resources::ClearCache() {
    for (auto& [_, e] : S().assets)
        e.cached.reset();
}

void Resources::UnregisterAll() {
    // The asset root is kept; only the registrations go.
    S().prefabs.clear();
    S().assets.clear();
    S().prefixes.clear();
}

}  // namespace engine
