#include "engine/store/save_store.hpp"

#include <memory>

#include "engine/core/log.hpp"

namespace engine {

namespace {

std::unique_ptr<SaveDatabase>& Store() {
    static std::unique_ptr<SaveDatabase> store = std::make_unique<SaveDatabase>();
    return store;
}

bool gWarnedMemoryOnly = false;

// The store for a static call; the first call while no file is open says so once.
SaveDatabase& Use() {
    SaveDatabase& store = *Store();
    if (!store.IsOpen() && !gWarnedMemoryOnly) {
        gWarnedMemoryOnly = true;
        Log::Warn("SaveStore: no save file is open; values are kept in memory only and not saved");
    }
    return store;
}

void CarryOver(const SaveDatabase& from, SaveDatabase& to) {
    for (const auto& [key, value] : from.Values()) {
        if (auto* i = std::get_if<std::int32_t>(&value)) to.SetInt(key, *i);
        if (auto* f = std::get_if<float>(&value)) to.SetFloat(key, *f);
        if (auto* s = std::get_if<std::string>(&value)) to.SetString(key, *s);
    }
}

}  // namespace

bool SaveStore::OpenDefault(const std::filesystem::path& saveDir, std::string* error) {
    // Opening the file that is already open: its lock is ours, so the file is closed first and
    // its values are kept in memory meanwhile (those it could not save yet are written below).
    if (Store()->IsOpen() && Store()->Path() == saveDir / FILE_NAME) {
        std::unique_ptr<SaveDatabase> reopened = std::move(Store());
        reopened->Close();
        Store() = std::make_unique<SaveDatabase>();
        CarryOver(*reopened, *Store());
    }
    auto opened = std::make_unique<SaveDatabase>();
    // On failure the previous store stays current, so no write goes missing.
    if (!opened->Open(saveDir / FILE_NAME, error)) return false;
    SaveDatabase& previous = *Store();
    if (!previous.IsOpen() && previous.Count() > 0) {
        Log::Info(Str("SaveStore: saving ", previous.Count(), " values written before the file was opened"));
        CarryOver(previous, *opened);
    }
    Store() = std::move(opened);
    gWarnedMemoryOnly = false;
    Log::Info(Str("SaveStore: opened ", Store()->Path().string(), " (", Store()->Count(), " values)"));
    return true;
}

void SaveStore::CloseDefault() {
    Store() = std::make_unique<SaveDatabase>();
    gWarnedMemoryOnly = false;
}

bool SaveStore::IsOpen() {
    return Store()->IsOpen();
}
SaveDatabase& SaveStore::Current() {
    return *Store();
}

std::int32_t SaveStore::GetInt(std::string_view key, std::int32_t def) {
    return Use().GetInt(key, def);
}
bool SaveStore::SetInt(std::string_view key, std::int32_t value) {
    return Use().SetInt(key, value);
}
float SaveStore::GetFloat(std::string_view key, float def) {
    return Use().GetFloat(key, def);
}
bool SaveStore::SetFloat(std::string_view key, float value) {
    return Use().SetFloat(key, value);
}
std::string SaveStore::GetString(std::string_view key, std::string_view def) {
    return Use().GetString(key, def);
}
bool SaveStore::SetString(std::string_view key, std::string_view value) {
    return Use().SetString(key, value);
}
bool SaveStore::HasKey(std::string_view key) {
    return Use().HasKey(key);
}

bool SaveStore::Flush() {
    return Store()->Flush();
}
bool SaveStore::HasUnsaved() {
    return Store()->HasUnsaved();
}
std::string SaveStore::SaveProblem() {
    return Store()->SaveProblem();
}
void SaveStore::Checkpoint() {
    Store()->Checkpoint();
}

SaveStore::Batch::Batch() : store_(&Current()) {
    store_->BeginBatch();
}
SaveStore::Batch::~Batch() {
    Commit();
}
bool SaveStore::Batch::Commit() {
    if (!open_) return !store_->HasUnsaved();
    open_ = false;
    // The store may have been replaced meanwhile (a file opened): then its writes went there.
    if (store_ != &Current()) return !Current().HasUnsaved();
    return store_->CommitBatch();
}

}  // namespace engine
