/*
 * Opens the game's SDL window from the command line's options and runs it, with an optional text
 * log of frame timings. Window::Open opens the log file first, then creates the host, so an
 * unwritable path fails before there is a window. Both go to an SdlWindow, which connects the
 * drawing and, when there is a log, an observer that passes frame timings to FrameLog::Write. Run
 * hands over to the host's loop and returns its code.
 */
#include "app/window_run.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/level_step.hpp"
#include "app/window_draw.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/sdl_host.hpp"

namespace app {

namespace {
/// One line per frame: wall time and game time in seconds, the level's step, the frame's
/// milliseconds in all and by stage, the renderer's quality step, and whether the frame drew a new
/// picture (0: nothing had changed, the window kept the one it showed).
class FrameLog {
  public:
    // Empties a file already at this path. On failure file_ stays null and error carries the
    // system's reason.
    bool Open(const std::string& path, std::string& error) {
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) {
            error = "cannot write the frame log " + path + ": " + std::strerror(errno);
            return false;
        }
        std::fputs("# time_s game_s step frame_ms update_ms fluid_ms render_ms quality drawn\n", file_);
        // Wall times count from here, before the window is created, so the first row includes the
        // time that creation took.
        start_ = engine::FrameMeter::Clock::now();
        return true;
    }
    ~FrameLog() {
        if (file_) std::fclose(file_);
    }
    void Write(const engine::FrameTimes& t, int quality, bool drawn) {
        if (!file_) return;
        const double wall = std::chrono::duration<double>(engine::FrameMeter::Clock::now() - start_).count();
        const std::string_view step = LevelStepName(CurrentLevelStep());
        // A string_view need not end in a zero byte, so the step's name is printed by its length.
        std::fprintf(file_, "%.4f %.4f %.*s %.3f %.3f %.3f %.3f %d %d\n", wall, engine::Time::unscaledTime(),
                     static_cast<int>(step.size()), step.data(), t.total(), t.update, t.fluid, t.render,
                     quality, drawn ? 1 : 0);
    }

  private:
    std::FILE* file_ = nullptr;
    engine::FrameMeter::Clock::time_point start_{};
};

class SdlWindow : public Window {
  public:
    explicit SdlWindow(std::unique_ptr<engine::SdlHost> host, std::unique_ptr<FrameLog> log)
        : host_(std::move(host)), log_(std::move(log)) {
        ConnectWindowDraw(*host_);
        // The observer holds a raw this, so the object must stay at one address; Window::Open
        // keeps it behind a unique_ptr.
        if (log_)
            host_->SetFrameObserver([this](const engine::FrameTimes& t) {
                log_->Write(t, host_->renderer().qualityStep(), host_->renderer().stats().drawn);
            });
    }
    int Run() override { return host_->Run(); }

  private:
    std::unique_ptr<engine::SdlHost> host_;
    std::unique_ptr<FrameLog> log_;
};
}  // namespace

std::unique_ptr<Window> Window::Open(const Options& options, std::string& error) {
    engine::SdlHostOptions hostOptions;
    if (!options.screenshot.empty()) {
        hostOptions.screenshotPath = options.screenshot;
        hostOptions.screenshotAt = static_cast<float>(options.at.value_or(0));
    }
    hostOptions.showFps = options.showFps;
    std::unique_ptr<FrameLog> log;
    if (!options.frameLog.empty()) {
        log = std::make_unique<FrameLog>();
        if (!log->Open(options.frameLog, error)) return nullptr;
    }
    auto host = engine::SdlHost::Create(hostOptions, error);
    if (!host) return nullptr;
    return std::make_unique<SdlWindow>(std::move(host), std::move(log));
}

}  // namespace app
