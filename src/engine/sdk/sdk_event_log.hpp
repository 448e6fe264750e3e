#pragma once
// The local event log that stands in for the analytics services: every event either SDK accepts
// is appended to `<saveDir>/events.jsonl` as one JSON object per line, flushed at once, with the
// fields "sdk", "event", "parameters" (object), "value" (when given) and "time" (seconds since the
// epoch). Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace engine {

/// A parameter value: text, integer (bools become 1 and 0) or number.
using EventParameterValue = std::variant<std::string, std::int64_t, double>;
using EventParameters = std::map<std::string, EventParameterValue, std::less<>>;

class SdkEventLog {
  public:
    static constexpr const char* FILE_NAME = "events.jsonl";

    /// Opens `<saveDir>/events.jsonl` for appending (creating it). Returns false, with the reason
    /// in `error` and in an error line, when it cannot be opened. A last line left unfinished by
    /// an earlier crash is closed off so that the new lines stay whole.
    static bool Open(const std::filesystem::path& saveDir, std::string* error = nullptr);
    static void Close();
    static bool IsOpen();
    static std::filesystem::path Path();

    /// Appends one event line. Refuses (false, with an error line) an empty event name, an empty
    /// parameter key, a value or number parameter that is not finite, and any event while the log
    /// is closed. `extra` fields are added at the top level of the line.
    static bool Append(std::string_view sdk, std::string_view event, const EventParameters& parameters,
                       std::optional<double> value, const nlohmann::json& extra = nlohmann::json::object());
};

}  // namespace engine
