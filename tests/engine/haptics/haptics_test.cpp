/*
 * Drives the static Haptics API against a real save store in a temporary directory and checks
 * which pulses are recorded, at what strength and time, and which reach a sink. Haptics keeps its
 * clock, sink and record for the whole process, so the fixture installs a hand-set clock before
 * each test and undoes everything afterwards. A test sets the time or the stored "Haptic" setting,
 * calls Pulse, then reads Recorded() or what its own sink collected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/store/save_store.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using engine::Haptics;
using engine::HapticStrength;
using engine::SaveStore;

namespace {

// Each test gets its own store directory, so a "Haptic" value written by one test cannot silence
// the next.
class HapticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SaveStore::OpenDefault(dir));
        Haptics::ClearRecorded();
        // The lambda captures this, so the clock must be replaced in TearDown before the fixture
        // object is destroyed.
        Haptics::SetClock([this] { return now; });
    }
    void TearDown() override {
        // A sink set in a test body may capture that body's locals, which are already gone here,
        // so it is dropped before anything can pulse again.
        Haptics::SetSink({});
        Haptics::SetClock({});
        Haptics::ClearRecorded();
        SaveStore::CloseDefault();
    }
    // Members initialise in declaration order, so temp has to stand before dir, which is taken
    // from it.
    testsupport::TempDir temp{"haptics"};
    const fs::path& dir = temp.path();
    double now = 0;
};

struct LevelCase {
    float intensity;
    HapticStrength strength;
    // The intensity expected in the record, which differs from the input when that lies outside 0
    // to 1.
    float recorded;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LevelCase; otherwise failures print raw bytes.
void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << c.intensity;
}

class HapticsLevels : public HapticsTest, public ::testing::WithParamInterface<LevelCase> {};

}  // namespace

TEST_P(HapticsLevels, IntensityPicksTheStrength) {
    const LevelCase& c = GetParam();
    now = 12.5;
    Haptics::Pulse(c.intensity);
    ASSERT_EQ(Haptics::Recorded().size(), 1u);
    const auto& pulse = Haptics::Recorded()[0];
    EXPECT_EQ(pulse.strength, c.strength) << engine::HapticStrengthName(pulse.strength);
    EXPECT_EQ(pulse.intensity, c.recorded);
    EXPECT_EQ(pulse.time, 12.5);
    // StrengthFor gets the raw intensity, so it too must cope with values out of range: -0.5 gives
    // Light and 3 gives Heavy.
    EXPECT_EQ(Haptics::StrengthFor(c.intensity), c.strength);
}

// The pairs 0.33/0.34 and 0.66/0.67 pin each change of strength from both sides. The last two rows
// show clamping: -0.5 is recorded as 0 and 3 as 1.
INSTANTIATE_TEST_SUITE_P(Boundaries, HapticsLevels,
                         ::testing::Values(LevelCase{0.f, HapticStrength::Light, 0.f},
                                           LevelCase{0.33f, HapticStrength::Light, 0.33f},
                                           LevelCase{0.34f, HapticStrength::Medium, 0.34f},
                                           LevelCase{0.66f, HapticStrength::Medium, 0.66f},
                                           LevelCase{0.67f, HapticStrength::Heavy, 0.67f},
                                           LevelCase{1.f, HapticStrength::Heavy, 1.f},
                                           LevelCase{-0.5f, HapticStrength::Light, 0.f},
                                           LevelCase{3.f, HapticStrength::Heavy, 1.f}));

TEST_F(HapticsTest, SilentWhileHapticIsZeroAndBackWhenOne) {
    Haptics::Pulse(1.f);  // a fresh install has vibrations on
    EXPECT_EQ(Haptics::Recorded().size(), 1u);

    SaveStore::SetInt("Haptic", 0);
    Haptics::Pulse(0.2f);
    Haptics::Pulse(0.5f);
    Haptics::Pulse(1.f);
    EXPECT_EQ(Haptics::Recorded().size(), 1u);

    SaveStore::SetInt("Haptic", 1);
    now = 3;
    Haptics::Pulse(0.5f);
    ASSERT_EQ(Haptics::Recorded().size(), 2u);
    EXPECT_EQ(Haptics::Recorded()[1].strength, HapticStrength::Medium);
    EXPECT_EQ(Haptics::Recorded()[1].time, 3.0);
}

TEST_F(HapticsTest, SettingIsReadFromTheStoreBeforeEveryPulse) {
    // The setting written by another run is honoured after a reopen, with no cached copy.
    SaveStore::SetInt("Haptic", 0);
    SaveStore::CloseDefault();
    ASSERT_TRUE(SaveStore::OpenDefault(dir));
    Haptics::Pulse(1.f);
    EXPECT_TRUE(Haptics::Recorded().empty());
    SaveStore::Current().SetInt("Haptic", 1);
    Haptics::Pulse(1.f);
    EXPECT_EQ(Haptics::Recorded().size(), 1u);
}

TEST_F(HapticsTest, NanIntensityIsIgnoredAndClearEmptiesTheRecord) {
    // The capture has to exist before the pulse whose warning it should catch.
    engine::LogCapture log;
    Haptics::Pulse(std::nanf(""));
    EXPECT_TRUE(Haptics::Recorded().empty());
    EXPECT_TRUE(log.Contains("NaN", engine::LogLevel::Warn));
    Haptics::Pulse(0.1f);
    Haptics::Pulse(0.9f);
    EXPECT_EQ(Haptics::Recorded().size(), 2u);
    Haptics::ClearRecorded();
    EXPECT_TRUE(Haptics::Recorded().empty());
}

TEST_F(HapticsTest, StrongerLevelsRumbleHarderAndLonger) {
    auto light = Haptics::RumbleFor(HapticStrength::Light);
    auto medium = Haptics::RumbleFor(HapticStrength::Medium);
    auto heavy = Haptics::RumbleFor(HapticStrength::Heavy);
    EXPECT_LT(light.durationMs, medium.durationMs);
    EXPECT_LT(medium.durationMs, heavy.durationMs);
    // The two motors are compared by their sum, so a stronger level may shift power from one motor
    // to the other.
    EXPECT_LT(light.lowFrequency + light.highFrequency, medium.lowFrequency + medium.highFrequency);
    EXPECT_LT(medium.lowFrequency + medium.highFrequency, heavy.lowFrequency + heavy.highFrequency);
    EXPECT_GT(light.durationMs, 0u);
}

TEST_F(HapticsTest, TheRecordKeepsTheLatestPulsesAndStaysBoundedOverALongSession) {
    // A long session pulses without end; the record keeps the latest pulses, in order, and its
    // storage does not grow with the session.
    const size_t pulses = 3 * Haptics::RECORD_LIMIT + 77;
    for (size_t i = 0; i < pulses; ++i) {
        // The time doubles as the pulse's serial number, which lets the loop below identify every
        // kept entry.
        now = static_cast<double>(i);
        Haptics::Pulse(0.5f);
    }
    const auto& record = Haptics::Recorded();
    EXPECT_LE(record.capacity(), Haptics::RECORD_LIMIT);
    // The record may drop old entries in blocks, but at least half the limit must remain.
    ASSERT_GE(record.size(), Haptics::RECORD_LIMIT / 2);
    for (size_t back = 0; back < record.size(); ++back)
        ASSERT_EQ(record[record.size() - 1 - back].time, static_cast<double>(pulses - 1 - back)) << back;
}

TEST_F(HapticsTest, DeliveredPulsesReachTheSinkUntilItIsRemoved) {
    std::vector<HapticStrength> felt;
    Haptics::SetSink([&felt](HapticStrength strength) { felt.push_back(strength); });
    Haptics::Pulse(0.1f);
    Haptics::Pulse(0.9f);
    SaveStore::SetInt("Haptic", 0);
    Haptics::Pulse(0.5f);  // switched off: neither recorded nor felt
    SaveStore::SetInt("Haptic", 1);
    Haptics::Pulse(0.5f);
    EXPECT_EQ(felt, (std::vector<HapticStrength>{HapticStrength::Light, HapticStrength::Heavy,
                                                 HapticStrength::Medium}));

    // The pulse without a sink and the one after Shutdown add nothing to felt but are recorded,
    // giving 5 with the three felt ones. Shutdown therefore drops the sink and leaves the record
    // alone.
    Haptics::SetSink({});
    Haptics::Pulse(1.f);
    Haptics::SetSink([&felt](HapticStrength strength) { felt.push_back(strength); });
    Haptics::Shutdown();
    Haptics::Pulse(1.f);
    EXPECT_EQ(felt.size(), 3u);
    EXPECT_EQ(Haptics::Recorded().size(), 5u);  // recorded whether or not a sink feels them
}
