#pragma once
// The program's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<double> seconds;  // headless: stop after this much game time
    std::string saveDir;
    std::string assets;
    std::optional<uint64_t> seed;
    std::string logLevel = "warn";
    int autoplay = 0;  // levels the built-in player plays (0: none)
    std::string skill = "perfect";
    std::string screenshot;    // PNG to write
    std::optional<double> at;  // game time of the screenshot
    bool checkContent = false;
    std::string checkContentFile;

    // The window's frame meter.
    bool showFps = false;  // overlay the frames a second and the frame's split (F3 toggles)
    std::string frameLog;  // file to write one line per window frame to
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the line was understood
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace app
