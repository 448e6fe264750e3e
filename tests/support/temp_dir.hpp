#pragma once
// A directory of one's own under the system's temporary folder, for one test: made with a fresh
// name ("frostmill-<tag>-XXXXXX", unique across processes, so tests run side by side), removed
// with everything in it when the object goes.

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
  public:
    /// A directory that cannot be made fails the running test, and path() is then empty.
    explicit TempDir(const std::string& tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Writes `text` to the file at `relative` under the directory (its folders made as needed).
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

}  // namespace testsupport
