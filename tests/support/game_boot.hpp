#pragma once
// The shipped game made ready to start headless, for the tests that load its scenes: a fresh save
// store in a directory of its own, the shipped asset root and configuration, the content's scenes
// and prefabs registered, and the game's one random generator seeded.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "support/temp_dir.hpp"

namespace testsupport {

class GameBoot : public ::testing::Test {
  protected:
    /// Every call makes a fresh save directory, so a test may tear down and set up again (another
    /// seed, say) and start from nothing.
    void SetUp() override;
    void TearDown() override;

    /// The save directory of the current set-up.
    const std::filesystem::path& saveDir() const;

    /// The seed the next SetUp gives the random generator.
    uint64_t seed = 1;
    /// Whether SetUp installs the engine's frame systems as the program does (tweens, panels,
    /// physics, fluid, recorded sound, the event log in the save directory) and TearDown shuts
    /// them down.
    bool engineSystems = false;

  private:
    std::optional<TempDir> saves_;
};

}  // namespace testsupport
