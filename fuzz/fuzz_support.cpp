/*
 * Gives the fuzz targets a private scratch folder, byte-exact file access, an invariant check that
 * traps, and control over logging. The first use of the scratch root picks a base folder, clears
 * out folders whose owning process is gone and makes one named after this process id; later uses
 * return the same path. Parallel fuzzing processes therefore never share files, while fresh
 * folders inside the root are emptied on each request.
 */
#include "fuzz_support.hpp"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "engine/core/log.hpp"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

fs::path ChooseBase() {
    if (const char* chosen = std::getenv("FROSTMILL_FUZZ_TMP"); chosen && *chosen) return chosen;
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
    return fs::temp_directory_path();
}

constexpr std::string_view ROOT_PREFIX = "frostmill-fuzz-";

// libFuzzer often ends a process with _Exit (time limit, fork-mode jobs, crashes), so exit handlers
// do not run: each process removes the folders of processes that are gone instead.
void RemoveStaleRoots(const fs::path& base) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(base, ec)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with(ROOT_PREFIX)) continue;
        std::string digits = name.substr(ROOT_PREFIX.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        pid_t owner = static_cast<pid_t>(std::stol(digits));
        // Signal 0 delivers nothing and only tests whether the process exists. Other errors, such
        // as EPERM for another user's live process, leave the folder alone.
        if (kill(owner, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
}

fs::path MakeRoot() {
    fs::path base = ChooseBase();
    RemoveStaleRoots(base);
    fs::path root = base / (std::string(ROOT_PREFIX) + std::to_string(getpid()));
    std::error_code ec;
    // A folder with this process's own id can be left over from an earlier process with the same
    // number; the stale sweep skips it because that id is alive now.
    fs::remove_all(root, ec);
    fs::create_directories(root, ec);
    if (ec) {
        std::fprintf(stderr, "frostmill fuzz: cannot make %s: %s\n", root.c_str(), ec.message().c_str());
        std::abort();
    }
    return root;
}

void RemoveRoot() {
    std::error_code ec;
    fs::remove_all(ScratchRoot(), ec);
}

}  // namespace

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "frostmill fuzz: invariant broken: %s\n", what);
    // The trap ends the process without normal exit handling, so the message is pushed out first.
    std::fflush(stderr);
    __builtin_trap();
}

const fs::path& ScratchRoot() {
    static const fs::path root = [] {
        fs::path made = MakeRoot();
        std::atexit(RemoveRoot);
        return made;
    }();
    return root;
}

fs::path FreshFolder(const std::string& name) {
    fs::path folder = ScratchRoot() / name;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    Require(!ec, "the scratch folder can be made");
    return folder;
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in the stream state checked next.
    out.close();
    Require(static_cast<bool>(out), "the scratch file can be written");
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void QuietLog() {
    const char* keep = std::getenv("FROSTMILL_FUZZ_LOG");
    if (keep && *keep == '1') {
        engine::Log::SetLevel(engine::LogLevel::Debug);
        return;
    }
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
}

}  // namespace fuzz
