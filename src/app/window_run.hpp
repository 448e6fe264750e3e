#pragma once
// The game in an SDL window (or one screenshot). Opening comes first, so that a machine without a
// display is told so before anything else starts.

#include <memory>
#include <string>

#include "app/command_line.hpp"

namespace app {

class Window {
  public:
    /// Opens the window, or returns nullptr with a one-line reason.
    static std::unique_ptr<Window> Open(const Options& options, std::string& error);
    virtual ~Window() = default;
    /// Plays until the player quits (or the screenshot is taken). Returns the exit code.
    virtual int Run() = 0;
};

}  // namespace app
