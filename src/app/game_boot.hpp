#pragma once
// Boots the game for the command line's options and runs it to the end. Returns the exit code.

#include "app/command_line.hpp"

namespace app {

int RunGame(const Options& options);

}  // namespace app
