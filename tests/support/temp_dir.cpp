/*
 * Creates, fills and finally deletes a test's directory; path_ stays empty if creation failed.
 */
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace testsupport {

TempDir::TempDir(const std::string& tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("frostmill-" + tag + "-XXXXXX")).string();
    // mkdtemp writes the real name over the X's in pattern itself.
    if (mkdtemp(pattern.data()))
        path_ = pattern;
    else
        ADD_FAILURE() << "cannot make a directory like " << pattern << ": " << std::strerror(errno);
}

TempDir::~TempDir() {
    // Passing ec keeps remove_all from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& text) const {
    auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes with this statement, so the file is complete on return.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

}  // namespace testsupport
