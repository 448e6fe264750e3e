#pragma once
// Helpers shared by the fuzz targets: a scratch folder per process, whole-file reads and writes,
// a quiet log, and the check that stops a run when an invariant breaks.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

/// Stops the run (libFuzzer keeps the input) when `ok` is false. Invariant violations are not
/// crashes of the code itself, so the reason is printed first.
void Require(bool ok, const char* what);

/// A folder for this process, "frostmill-fuzz-<pid>" in $FROSTMILL_FUZZ_TMP, else /dev/shm (fast, no
/// disk wear from the many syncs), else the system temp folder. Removed at exit, or by a later run
/// once the process is gone.
const std::filesystem::path& ScratchRoot();

/// An empty folder `name` below the scratch root (emptied when it exists).
std::filesystem::path FreshFolder(const std::string& name);

void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);

/// Drops every log line: the targets log on purpose for most inputs and the output would only
/// slow the run. FROSTMILL_FUZZ_LOG=1 keeps the lines (for looking at one input).
void QuietLog();

}  // namespace fuzz
