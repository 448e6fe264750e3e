#pragma once
// Game tests that need a save store and an asset root of their own (configuration files written
// by the test), but not the shipped game.

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace testsupport {

/// Opens a fresh save store in its own directory and points the asset root at another one.
class GameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    TempDir saves{"saves"}, assets{"assets"};
};

}  // namespace testsupport
