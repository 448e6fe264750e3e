#pragma once
// Shared set-up of game tests: a temporary save directory and asset root per test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/store/save_store.hpp"

namespace gametest {

class TempDir {
  public:
    TempDir() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() / ("frostmill-game-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path Write(const std::string& relative, const std::string& text) const {
        auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

  private:
    std::filesystem::path path_;
};

/// Opens a fresh save store in its own directory and points the asset root at another one.
class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::Reset();
        ASSERT_TRUE(engine::SaveStore::OpenDefault(saves.path()));
        engine::Resources::SetAssetRoot(assets.path());
    }
    void TearDown() override {
        engine::Runtime::Reset();
        engine::SaveStore::CloseDefault();
        engine::Resources::SetAssetRoot(engine::Resources::DefaultAssetRoot());
    }
    TempDir saves, assets;
};

}  // namespace gametest
