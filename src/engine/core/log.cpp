/*
 * Decides where a log line goes. Write hands it to the newest live capture if there is one;
 * otherwise the level filter may drop it, and what remains goes to the installed sink or to
 * stderr. Level, sink and current capture are file-level variables, so a change affects later
 * lines from all callers. Captures nest by remembering the one they replaced, so they must end in
 * reverse order of creation.
 */
#include "engine/core/log.hpp"

#include <cstdio>

namespace engine {

namespace {
LogLevel gLevel = LogLevel::Warn;
Log::Sink gSink;
LogCapture* gCapture = nullptr;
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "error";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Info:
            return "info";
        case LogLevel::Debug:
            return "debug";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view line) {
    if (gCapture) {
        gCapture->Record(level, line);
        return;
    }
    if (!Enabled(level)) return;
    if (gSink) {
        gSink(level, line);
        return;
    }
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
}

void Log::SetLevel(LogLevel level) {
    gLevel = level;
}
LogLevel Log::Level() {
    return gLevel;
}
void Log::SetSink(Sink sink) {
    gSink = std::move(sink);
}

bool Log::ParseLevel(std::string_view text, LogLevel& out) {
    // Matching is exact, so "Warn" fails, and out keeps its old value on failure.
    for (LogLevel l : {LogLevel::Error, LogLevel::Warn, LogLevel::Info, LogLevel::Debug}) {
        if (text == LevelName(l)) {
            out = l;
            return true;
        }
    }
    return false;
}

LogCapture::LogCapture() : previousLevel_(Log::Level()) {
    previous_ = gCapture;
    gCapture = this;
}

LogCapture::~LogCapture() {
    gCapture = previous_;
}

void LogCapture::Record(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
}

bool LogCapture::Contains(std::string_view fragment, LogLevel level) const {
    for (const auto& l : lines_)
        if (l.level <= level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(std::string_view fragment) const {
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
