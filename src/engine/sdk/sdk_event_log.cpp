/*
 * Appends events as JSON lines to a single file held open in process-wide state. Open must succeed
 * before Append accepts anything, and opening again closes the previous file first. Append checks
 * its whole input before it writes, so a refused event leaves nothing in the file.
 */
#include "engine/sdk/sdk_event_log.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "engine/core/log.hpp"

namespace engine {

namespace {

struct LogFile {
    std::FILE* file = nullptr;
    std::filesystem::path path;
};

LogFile& State() {
    static LogFile state;
    return state;
}

// True when the file exists, is not empty and does not end with a newline.
bool EndsMidLine(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A missing file fails to open and an empty one has its end at position 0; neither has a line
    // to finish.
    if (!in || in.tellg() <= 0) return false;
    in.seekg(-1, std::ios::end);
    // Starts as a newline so that a failed read counts as a finished line.
    char last = '\n';
    in.get(last);
    return last != '\n';
}

double SecondsSinceEpoch() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool Refuse(std::string_view sdk, std::string_view event, const std::string& why) {
    Log::Error(Str(sdk, ": event '", event, "' not recorded: ", why));
    return false;
}

}  // namespace

bool SdkEventLog::Open(const std::filesystem::path& saveDir, std::string* error) {
    Close();
    std::filesystem::path path = saveDir / FILE_NAME;
    // Checked before fopen, because append mode creates a missing file and can only write at the
    // end, not read the last byte.
    bool repair = EndsMidLine(path);
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        std::string line = "event log: cannot open " + path.string() + ": " +
                           std::error_code(errno, std::generic_category()).message();
        Log::Error(line);
        if (error) *error = line;
        return false;
    }
    if (repair) {
        Log::Warn("event log: " + path.string() + " ended in an unfinished line; starting on a new line");
        std::fputc('\n', file);
        std::fflush(file);
    }
    State() = {file, path};
    return true;
}

void SdkEventLog::Close() {
    if (State().file) std::fclose(State().file);
    State() = {};
}

bool SdkEventLog::IsOpen() {
    return State().file != nullptr;
}
std::filesystem::path SdkEventLog::Path() {
    return State().path;
}

bool SdkEventLog::Append(std::string_view sdk, std::string_view event, const EventParameters& parameters,
                         std::optional<double> value, const nlohmann::json& extra) {
    if (!IsOpen()) return Refuse(sdk, event, "no event log is open");
    if (event.empty()) return Refuse(sdk, event, "the event has no name");
    // JSON has no notation for infinity or NaN, so such a number could not be read back from the
    // line.
    if (value && !std::isfinite(*value)) return Refuse(sdk, event, "its value is not a finite number");

    nlohmann::json params = nlohmann::json::object();
    for (const auto& [key, param] : parameters) {
        if (key.empty()) return Refuse(sdk, event, "a parameter has an empty key");
        // A variant holds one alternative at a time, so just one of these three tests matches for
        // each parameter.
        if (auto* s = std::get_if<std::string>(&param)) params[key] = *s;
        if (auto* i = std::get_if<std::int64_t>(&param)) params[key] = *i;
        if (auto* d = std::get_if<double>(&param)) {
            if (!std::isfinite(*d))
                return Refuse(sdk, event, "parameter '" + key + "' is not a finite number");
            params[key] = *d;
        }
    }
    // The extra fields go in first and the fixed fields are assigned over them, so an extra field
    // named "event" cannot replace the real one. Anything but an object is ignored.
    nlohmann::json line = extra.is_object() ? extra : nlohmann::json::object();
    line["sdk"] = sdk;
    line["event"] = event;
    line["parameters"] = std::move(params);
    if (value) line["value"] = *value;
    line["time"] = SecondsSinceEpoch();

    // Text that is not valid UTF-8 is written with replacement characters instead of throwing.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.push_back('\n');
    std::FILE* file = State().file;
    // fwrite may only fill the stdio buffer, so a full disk can show up first in fflush. Both must
    // succeed before the event counts as recorded.
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
        Log::Error(Str(sdk, ": event '", event, "' could not be written to ", State().path.string(), ": ",
                       std::error_code(errno, std::generic_category()).message()));
        // The stream's error flag stays set until cleared; the file remains open and later events
        // are still attempted.
        std::clearerr(file);
        return false;
    }
    return true;
}

}  // namespace engine
