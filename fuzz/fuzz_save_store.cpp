// Fuzzes opening a save file: the input is the bytes of save.db, optionally followed by the marker
// WAL_MARKER and the bytes of its save.db-wal. The store opens it, reads and writes a few keys of
// each type, closes and opens it again.
//
// Invariants (a violation traps):
// - no byte of the player's file is lost: when the open fails, save.db still holds the input or
//   the file was set aside; a file set aside holds exactly the input (and its -wal the -wal input);
// - at most one file is set aside per open, and only when the open did not just fail for lack of
//   a database;
// - the values read match their types; what was written and reported saved reads back after the
//   file is closed and opened again, and a file the store just wrote is never set aside;
// - a value written before any file was open is carried into the file opened.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/save_store.hpp"
#include "fuzz_support.hpp"

namespace fs = std::filesystem;
using engine::SaveDatabase;
using engine::SaveStore;
using fuzz::Require;

namespace {

constexpr std::string_view WAL_MARKER = "FROSTMILL-WAL:";

struct Files {
    std::string_view db;
    std::string_view wal;
    bool hasWal = false;
};

Files Split(std::string_view input) {
    Files files;
    size_t at = input.find(WAL_MARKER);
    if (at == std::string_view::npos) {
        files.db = input;
        return files;
    }
    files.db = input.substr(0, at);
    files.wal = input.substr(at + WAL_MARKER.size());
    files.hasWal = true;
    return files;
}

bool IsSidecar(const std::string& name) {
    return name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
}

std::vector<fs::path> SetAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("save.db.damaged-") && !IsSidecar(name)) found.push_back(entry.path());
    }
    return found;
}

// Deterministic small values drawn from the input, so that a crash reproduces.
struct Draw {
    std::string_view bytes;
    size_t at = 0;
    std::uint8_t Byte() { return bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[at++ % bytes.size()]); }
    std::uint32_t Word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = (w << 8) | Byte();
        return w;
    }
    std::string Text(size_t maxLength) {
        size_t length = Byte() % (maxLength + 1);
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char>(' ' + Byte() % 95);  // printable ASCII: any encoding keeps it
        return text;
    }
};

// Reads every value with each getter: the getter of the value's own type returns it, the others
// return their default.
void ReadEveryValue(SaveDatabase& store) {
    // A copy: reads never change the values, but the check should not trust that.
    std::map<std::string, SaveDatabase::Value, std::less<>> values = store.Values();
    for (const auto& [key, value] : values) {
        Require(store.HasKey(key), "a loaded key is present");
        std::int32_t i = store.GetInt(key, 12345);
        float f = store.GetFloat(key, 0.5f);
        std::string s = store.GetString(key, "default");
        if (auto* vi = std::get_if<std::int32_t>(&value)) {
            Require(i == *vi && f == 0.5f && s == "default", "an int reads as itself and as defaults");
        } else if (auto* vf = std::get_if<float>(&value)) {
            Require((f == *vf || (std::isnan(f) && std::isnan(*vf))) && i == 12345 && s == "default",
                    "a float reads as itself and as defaults");
        } else {
            Require(s == std::get<std::string>(value) && i == 12345 && f == 0.5f,
                    "a string reads as itself and as defaults");
        }
    }
}

std::string Describe(const SaveDatabase::Value& value) {
    if (auto* i = std::get_if<std::int32_t>(&value)) return "int " + std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) return "float " + std::to_string(*f);
    return "string \"" + std::get<std::string>(value) + "\"";
}

// Prints both sets of values (for looking at a failing input).
void PrintValues(const char* title, const std::map<std::string, SaveDatabase::Value, std::less<>>& values) {
    std::fprintf(stderr, "%s (%zu values):\n", title, values.size());
    for (const auto& [key, value] : values)
        std::fprintf(stderr, "  '%s' = %s\n", key.c_str(), Describe(value).c_str());
}

bool SameValues(const std::map<std::string, SaveDatabase::Value, std::less<>>& a,
                const std::map<std::string, SaveDatabase::Value, std::less<>>& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.index() != ib->second.index()) return false;
        if (auto* fa = std::get_if<float>(&ia->second)) {
            float fb = std::get<float>(ib->second);
            if (!(*fa == fb || (std::isnan(*fa) && std::isnan(fb)))) return false;
        } else if (ia->second != ib->second) {
            return false;
        }
    }
    return true;
}

// Writes a few keys of each type, new ones and, when the file has keys, an existing one with
// another type. Returns whether every write reported success.
bool WriteSome(SaveDatabase& store, Draw& draw) {
    bool allSaved = true;
    allSaved &= SaveStore::SetInt("GameLevel", static_cast<std::int32_t>(draw.Word()));
    allSaved &= SaveStore::SetInt("GameCoin", 0);
    std::uint32_t bits = draw.Word();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    bool saved = SaveStore::SetFloat("GameSauceHeight", f);
    if (std::isnan(f))
        Require(!saved, "a NaN float is refused");
    else
        allSaved &= saved;
    allSaved &= SaveStore::SetFloat("GameCurCuiPiScore", 0.25f);
    allSaved &= SaveStore::SetString("GamePreviousLevel", draw.Text(40));
    allSaved &= SaveStore::SetString(draw.Text(12), draw.Text(200));
    if (store.Count() > 0) {
        // Change the type of an existing key: the next open must read the new type.
        auto first = store.Values().begin();
        std::string key = first->first;
        switch (draw.Byte() % 3) {
            case 0:
                allSaved &= SaveStore::SetString(key, "replaced");
                break;
            case 1:
                allSaved &= SaveStore::SetInt(key, -7);
                break;
            default:
                allSaved &= SaveStore::SetFloat(key, 3.5f);
                break;
        }
    }
    return allSaved;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    Files files = Split(input);
    fs::path dir = fuzz::FreshFolder("save");
    fs::path db = dir / SaveStore::FILE_NAME;
    fuzz::WriteBytes(db, files.db);
    if (files.hasWal) fuzz::WriteBytes(dir.string() + "/save.db-wal", files.wal);

    // A value written while no file is open must reach the file opened next.
    SaveStore::CloseDefault();
    SaveStore::SetInt("fuzz.early", 41);

    std::string error;
    bool opened = SaveStore::OpenDefault(dir, &error);
    std::vector<fs::path> aside = SetAside(dir);
    Require(aside.size() <= 1, "one open sets at most one file aside");
    if (!aside.empty()) {
        Require(fuzz::ReadBytes(aside[0]) == files.db, "the file set aside holds exactly the input");
        if (files.hasWal) {
            fs::path wal = aside[0].string() + "-wal";
            Require(fs::exists(wal), "the -wal file is set aside with its database");
            Require(fuzz::ReadBytes(wal) == files.wal, "the -wal set aside holds exactly the -wal input");
        }
    }
    if (!opened) {
        Require(!error.empty(), "a failed open says why");
        Require(!SaveStore::IsOpen(), "a failed open leaves the store memory-only");
        if (aside.empty())
            Require(fuzz::ReadBytes(db) == files.db, "a file that failed to open is left as it was");
        // The memory store still works.
        Require(SaveStore::GetInt("fuzz.early", 0) == 41, "the memory store keeps its values");
        SaveStore::CloseDefault();
        return 0;
    }

    SaveDatabase& store = SaveStore::Current();
    Require(store.IsOpen(), "an opened store is open");
    Require(SaveStore::GetInt("fuzz.early", 0) == 41, "values written before the open are carried over");
    ReadEveryValue(store);

    Draw draw{input, 0};
    bool allSaved = WriteSome(store, draw);
    ReadEveryValue(store);
    auto expected = store.Values();

    SaveStore::CloseDefault();
    Require(SaveStore::Current().Count() == 0, "closing leaves an empty memory store");
    error.clear();
    bool reopened = SaveStore::OpenDefault(dir, &error);
    if (allSaved) {
        Require(reopened, "a file the store just wrote opens again");
        Require(SetAside(dir).size() == aside.size(), "a file the store just wrote is never set aside");
        if (!SameValues(SaveStore::Current().Values(), expected)) {
            PrintValues("written", expected);
            PrintValues("read back", SaveStore::Current().Values());
            Require(false, "every saved value reads back");
        }
    }
    ReadEveryValue(SaveStore::Current());
    SaveStore::CloseDefault();
    return 0;
}
