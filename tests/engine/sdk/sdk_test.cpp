/*
 * Drives the two event front ends, AppEventsSdk and AttributionSdk, and checks what they leave in
 * the SdkEventLog they share, a file with one JSON object per line. All three are reached through
 * static calls and keep their state between calls, so the fixture shuts them down before and after
 * each test. The usual path opens the log in a temporary directory, calls Init and then Pump,
 * sends events and reads events.jsonl back. Order matters: app events are refused until Pump has
 * completed an Init with the log open, and attribution does not start without an app id.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/sdk/app_events_sdk.hpp"
#include "engine/sdk/attribution_sdk.hpp"
#include "engine/sdk/sdk_event_log.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using engine::AppEventsSdk;
using engine::AttributionSdk;
using engine::AttributionSettings;
using engine::LogCapture;
using engine::LogLevel;
using engine::SdkEventLog;
using nlohmann::json;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file that is missing gives an empty vector, so a check for no lines passes whether the log is
// empty or absent. A last line without a newline is still returned.
std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A blank line is not valid JSON either, so a stray one fails the test by exception instead of
// being skipped.
std::vector<json> ReadEvents(const fs::path& path) {
    std::vector<json> events;
    for (const auto& line : ReadLines(path))
        events.push_back(json::parse(line));  // throws if not JSON
    return events;
}

// Sets an environment variable, or removes it when given nullopt, and puts the earlier state back
// on destruction. The environment belongs to the whole process, so without this a key set here
// would reach later tests.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // old_ stays without a value if the variable was unset, so the destructor can tell that
        // from an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object.
    const char* name_;
    std::optional<std::string> old_;
};

class SdkTest : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Both SDKs stop before the log they write to is closed. This also runs when nothing was
    // started, so each call has to accept that.
    static void Reset() {
        AppEventsSdk::Shutdown();
        AttributionSdk::Shutdown();
        SdkEventLog::Close();
    }
    // Init only requests the start and Pump completes it, so both are needed before an event is
    // accepted. A failed ASSERT here leaves this helper only; the calling test carries on, already
    // marked as failed.
    void StartAppEvents() {
        ASSERT_TRUE(SdkEventLog::Open(dir));
        AppEventsSdk::Init();
        AppEventsSdk::Pump();
        ASSERT_TRUE(AppEventsSdk::IsInitialized());
    }
    fs::path EventFile() const { return dir / "events.jsonl"; }
    testsupport::TempDir temp{"sdk"};
    // Must stay below temp: members are initialised in the order they are declared, and this one
    // calls temp.path().
    const fs::path& dir = temp.path();
};

}  // namespace

TEST_F(SdkTest, LinesAreJsonObjectsWithTheFields) {
    StartAppEvents();
    AttributionSdk::SetAppId("com.example.app");
    ASSERT_TRUE(AttributionSdk::Init("AbCdEfGhIjKlMnOpQrStUv", "Receiver"));

    EXPECT_TRUE(AppEventsSdk::ActivateApp());
    EXPECT_TRUE(AppEventsSdk::LogAppEvent("level_reached", {{"level", "level3"}}));
    EXPECT_TRUE(
        AppEventsSdk::LogAppEvent("checkout", {{"items", 2}, {"paid", false}, {"ratio", 0.5}}, 4.25f));
    EXPECT_TRUE(AppEventsSdk::LogPurchase(1.99f, "EUR", {{"item", "coins"}}));
    EXPECT_TRUE(AttributionSdk::TrackEvent("try_buy", {{"price", "0.99"}}));

    std::vector<json> events = ReadEvents(EventFile());
    ASSERT_EQ(events.size(), 5u);
    for (const json& e : events) {
        ASSERT_TRUE(e.is_object());
        EXPECT_TRUE(e["sdk"].is_string());
        EXPECT_TRUE(e["event"].is_string());
        EXPECT_TRUE(e["parameters"].is_object());
        EXPECT_TRUE(e["time"].is_number_float());
        EXPECT_GT(e["time"].get<double>(), 1.6e9);  // seconds since the epoch, not since start-up
    }
    EXPECT_EQ(events[0]["sdk"], "app_events");
    EXPECT_EQ(events[0]["event"], "activate_app");
    // Without a value the field is left out altogether, not written as null or 0.
    EXPECT_FALSE(events[0].contains("value"));

    EXPECT_EQ(events[1]["event"], "level_reached");
    EXPECT_EQ(events[1]["parameters"], json({{"level", "level3"}}));
    EXPECT_FALSE(events[1].contains("value"));

    const json& checkout = events[2]["parameters"];
    // The type is checked apart from the value because the JSON library compares numbers across
    // types: 2.0 would also equal 2.
    EXPECT_TRUE(checkout["items"].is_number_integer());
    EXPECT_EQ(checkout["items"], 2);
    EXPECT_TRUE(checkout["paid"].is_number_integer());  // a bool is sent as 1 or 0
    EXPECT_EQ(checkout["paid"], 0);
    EXPECT_EQ(checkout["ratio"], 0.5);
    // 4.25 has an exact binary form, so it survives float to text to double unchanged. The 1.99f
    // below does not, hence the comparison as float.
    EXPECT_EQ(events[2]["value"], 4.25);

    EXPECT_EQ(events[3]["event"], "purchase");
    EXPECT_FLOAT_EQ(events[3]["value"].get<float>(), 1.99f);
    EXPECT_EQ(events[3]["currency"], "EUR");
    EXPECT_EQ(events[3]["parameters"]["item"], "coins");

    // Both SDKs append to the same file in call order, so the attribution event is the fifth line.
    EXPECT_EQ(events[4]["sdk"], "attribution");
    EXPECT_EQ(events[4]["event"], "try_buy");
    EXPECT_EQ(events[4]["app_id"], "com.example.app");
    EXPECT_EQ(events[4]["parameters"]["price"], "0.99");
}

TEST_F(SdkTest, NoEventIsWrittenBeforePumpCompletesInit) {
    ASSERT_TRUE(SdkEventLog::Open(dir));
    int callbacks = 0;
    bool initializedInCallback = false;
    // The callback runs inside Pump and must already see IsInitialized() as true, so game code may
    // log events from it.
    AppEventsSdk::Init([&] {
        ++callbacks;
        initializedInCallback = AppEventsSdk::IsInitialized();
    });
    EXPECT_TRUE(AppEventsSdk::IsInitPending());
    EXPECT_FALSE(AppEventsSdk::IsInitialized());
    EXPECT_EQ(callbacks, 0);  // initialisation never completes inside Init()

    LogCapture log;
    EXPECT_FALSE(AppEventsSdk::LogAppEvent("too_early", {{"a", 1}}));
    EXPECT_FALSE(AppEventsSdk::ActivateApp());
    EXPECT_FALSE(AppEventsSdk::LogPurchase(1.f, "USD"));
    EXPECT_TRUE(log.Contains("too_early", LogLevel::Warn));
    EXPECT_TRUE(ReadLines(EventFile()).empty());

    AppEventsSdk::Pump();
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(initializedInCallback);
    EXPECT_FALSE(AppEventsSdk::IsInitPending());
    AppEventsSdk::Pump();  // later frames do not call back again
    EXPECT_EQ(callbacks, 1);

    EXPECT_TRUE(AppEventsSdk::LogAppEvent("in_time"));
    std::vector<json> events = ReadEvents(EventFile());
    // One line only: the three calls refused earlier were dropped, not queued until initialisation
    // finished.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "in_time");
}

// The callback tells that the attempt is over, not that it worked; callers have to ask
// IsInitialized(). A failed attempt does not block the next Init.
TEST_F(SdkTest, InitFailsWithoutAnEventLogAndStillCallsBack) {
    int callbacks = 0;
    AppEventsSdk::Init([&] { ++callbacks; });
    AppEventsSdk::Pump();
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(AppEventsSdk::IsInitialized());
    EXPECT_FALSE(AppEventsSdk::LogAppEvent("lost"));

    // A later attempt, once the log is open, succeeds.
    ASSERT_TRUE(SdkEventLog::Open(dir));
    AppEventsSdk::Init([&] { ++callbacks; });
    AppEventsSdk::Pump();
    EXPECT_EQ(callbacks, 2);
    EXPECT_TRUE(AppEventsSdk::IsInitialized());
}

TEST_F(SdkTest, AttributionKeyNeverReachesTheLogOrTheFile) {
    const std::string key = "Zq7pL2mX9rT4vB8nK3wY6s";
    // Guards the sample itself: both sides are 22, the number the log message below reports.
    ASSERT_EQ(key.size(), AttributionSdk::DEVELOPER_KEY_LENGTH);
    ScopedEnv keyEnv(AttributionSettings::KEY_VARIABLE, key);
    ScopedEnv receiverEnv(AttributionSettings::RECEIVER_VARIABLE, std::string("AttributionReceiver"));

    // Capturing starts before the first SDK call, so nothing logged during start-up escapes the
    // search.
    LogCapture log;
    StartAppEvents();
    AttributionSettings settings = AttributionSettings::FromEnvironment();
    EXPECT_EQ(settings.developerKey, key);
    EXPECT_EQ(settings.callbackReceiver, "AttributionReceiver");

    AttributionSdk::SetDeveloperKey(settings.developerKey);
    AttributionSdk::SetAppId("com.example.app");
    ASSERT_TRUE(AttributionSdk::Init(settings.developerKey, settings.callbackReceiver));
    EXPECT_TRUE(AttributionSdk::HasDeveloperKey());
    EXPECT_EQ(AttributionSdk::CallbackReceiver(), "AttributionReceiver");
    EXPECT_TRUE(AttributionSdk::TrackEvent("try_buy", {{"productId", "coins_100"}}));
    EXPECT_TRUE(AppEventsSdk::LogAppEvent("level_reached"));
    // Closing comes before the search, so lines logged during shutdown and everything written to
    // disk are covered too.
    AttributionSdk::Shutdown();
    SdkEventLog::Close();

    EXPECT_TRUE(log.Contains("attribution key set (22 chars)"));
    // An empty capture would let the loop below pass without checking anything.
    EXPECT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(key.substr(0, 8)), std::string::npos) << line.text;  // not even a part
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        std::string content = ReadText(entry.path());
        EXPECT_FALSE(content.empty());
        EXPECT_EQ(content.find(key), std::string::npos) << entry.path();
        EXPECT_EQ(content.find(key.substr(0, 8)), std::string::npos) << entry.path();
    }
}

TEST_F(SdkTest, AttributionWithoutKeySaysSoAndWithoutAppIdDoesNotStart) {
    // Removes the variable, so a key set on the machine running the tests cannot change the
    // result.
    ScopedEnv keyEnv(AttributionSettings::KEY_VARIABLE, std::nullopt);
    ASSERT_TRUE(SdkEventLog::Open(dir));
    LogCapture log;
    AttributionSettings settings = AttributionSettings::FromEnvironment();
    EXPECT_TRUE(settings.developerKey.empty());

    EXPECT_FALSE(AttributionSdk::Init(settings.developerKey, "Receiver"));  // no app id yet
    EXPECT_TRUE(log.Contains("no app id", LogLevel::Error));
    EXPECT_FALSE(AttributionSdk::TrackEvent("early"));

    AttributionSdk::SetAppId("com.example.app");
    // A missing key only brings a warning and events are still written, whereas the missing app id
    // above prevented the start.
    EXPECT_TRUE(AttributionSdk::Init(settings.developerKey, "Receiver"));
    EXPECT_TRUE(log.Contains("no attribution key", LogLevel::Warn));
    EXPECT_TRUE(AttributionSdk::TrackEvent("later"));
    ASSERT_EQ(ReadEvents(EventFile()).size(), 1u);
}

TEST_F(SdkTest, BadEventsAreRefusedAndOddTextStaysValidJson) {
    StartAppEvents();
    LogCapture log;
    EXPECT_FALSE(AppEventsSdk::LogAppEvent(""));
    // JSON has no form for NaN or infinity, so such numbers are refused both as the value and, in
    // the next call, as a parameter.
    EXPECT_FALSE(AppEventsSdk::LogAppEvent("nan_value", {}, std::nanf("")));
    EXPECT_FALSE(AppEventsSdk::LogAppEvent("inf_param", {{"x", HUGE_VAL}}));
    EXPECT_FALSE(AppEventsSdk::LogAppEvent("empty_key", {{"", 1}}));
    EXPECT_FALSE(AppEventsSdk::LogPurchase(1.f, ""));
    EXPECT_TRUE(log.Contains("nan_value", LogLevel::Error));
    EXPECT_TRUE(log.Contains("inf_param", LogLevel::Error));

    // The bytes 0xff and 0xfe never occur in valid UTF-8, yet the line must still parse.
    EXPECT_TRUE(
        AppEventsSdk::LogAppEvent("odd_text", {{"quote", "say \"hi\"\n\tok"}, {"bytes", "bad\xff\xfe"}}));
    std::vector<json> events = ReadEvents(EventFile());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["parameters"]["quote"], "say \"hi\"\n\tok");
    // rfind with position 0 is a starts-with test. What replaces the invalid bytes is left open.
    EXPECT_EQ(events[0]["parameters"]["bytes"].get<std::string>().rfind("bad", 0), 0u);
}

TEST_F(SdkTest, EventLogAppendsAndClosesOffAnUnfinishedLine) {
    {
        // The inner block closes the stream, so the fragment is on disk before the log opens the
        // file.
        std::ofstream out(EventFile(), std::ios::binary);
        out << "{\"sdk\":\"app_events\",\"event\":\"old\"}\n{\"sdk\":\"app_ev";  // cut by a crash
    }
    StartAppEvents();
    EXPECT_TRUE(AppEventsSdk::LogAppEvent("after_crash"));
    std::vector<std::string> lines = ReadLines(EventFile());
    // The old line, the fragment on a line of its own, and the new event. Without the added line
    // break the new event would be glued to the fragment and lost with it.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(json::parse(lines[0])["event"], "old");
    EXPECT_EQ(lines[1], "{\"sdk\":\"app_ev");
    EXPECT_EQ(json::parse(lines[2])["event"], "after_crash");
}

TEST_F(SdkTest, EventLogThatCannotOpenReportsWhy) {
    // The temporary stream closes at the end of the statement. A regular file then stands where
    // Open expects a directory, so events.jsonl cannot be created below it.
    std::ofstream(dir / "file") << "x";
    std::string error;
    LogCapture log;
    EXPECT_FALSE(SdkEventLog::Open(dir / "file", &error));
    EXPECT_NE(error.find("events.jsonl"), std::string::npos);
    EXPECT_TRUE(log.Contains("cannot open", LogLevel::Error));
    EXPECT_FALSE(SdkEventLog::IsOpen());
}
