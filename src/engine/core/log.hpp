#pragma once
// Levelled log lines to stderr. Tests may capture lines instead.

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };

class Log {
  public:
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Warn(std::string_view line) { Write(LogLevel::Warn, line); }
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
    static void Write(LogLevel level, std::string_view line);

    /// Lines above this level are dropped. Default: Warn.
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    static bool Enabled(LogLevel level) { return level <= Level(); }
    /// Parses "error", "warn", "info" or "debug".
    static bool ParseLevel(std::string_view text, LogLevel& out);
    static const char* LevelName(LogLevel level);

    /// Replaces the stderr sink (nullptr restores it). The sink sees every line that passes the level.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static void SetSink(Sink sink);
};

/// Collects log lines while alive (every level, whatever the filter), for tests.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    /// True when some line of at most `level` contains `fragment`.
    bool Contains(std::string_view fragment, LogLevel level = LogLevel::Debug) const;
    size_t Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

  private:
    friend class Log;
    void Record(LogLevel level, std::string_view text);
    std::vector<Line> lines_;
    LogLevel previousLevel_;
    LogCapture* previous_ = nullptr;
};

/// Concatenates its arguments with operator<<: Str("level ", n, " of ", m).
template <typename... Args>
std::string Str(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

}  // namespace engine
