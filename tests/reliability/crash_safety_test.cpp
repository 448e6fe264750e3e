// The game killed without warning (SIGKILL: a phone's task killer, a power key held down, an
// out-of-memory kill) at random moments, again and again on one save directory. After every kill:
// the save file passes SQLite's integrity check, the next start opens it without setting it aside
// as damaged, the saved level ("GameLevel") and coins ("GameCoin") are never below what the game
// had already shown the player, and they never go backwards. After the kills, a run plays on to
// the end of a few levels.
//
// Kills land in three windows, measured from the start of the program and scaled by when the
// level is seen to end (the program's speed differs between builds, machines and levels):
// start-up (loading the configuration, opening or creating the store, building the content), play
// (the writes of a level in progress) and the end of a level (the coin reward, the next level
// number, the next level's first writes).
//
// Environment:
//   FROSTMILL_CRASH_KILLS  kills of the play test (default 100; 40 in sanitizer builds, where the
//                          program runs about three times slower)
//   FROSTMILL_CRASH_SEED   seed of the kill schedule (default fixed; printed on every run)

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/store/save_database.hpp"
#include "engine/store/save_store.hpp"
#include "reliability/child_process.hpp"
#include "reliability/level_line.hpp"
#include "reliability/saved_progress.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using reliability::ChildProcess;
using reliability::Clock;
using reliability::ExitStatus;
using reliability::LevelLine;
using testsupport::TempDir;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif
#else
constexpr bool SANITIZED_BUILD = false;
#endif

constexpr int DEFAULT_KILLS = SANITIZED_BUILD ? 40 : 100;
constexpr int DEFAULT_CREATION_KILLS = SANITIZED_BUILD ? 15 : 30;
constexpr uint64_t DEFAULT_SEED = 20240611;
/// Levels far beyond any kill, so that every killed run is still playing when it dies.
const std::string ENDLESS = "100000";
/// Longest a run may take to show its first level line (a sanitizer build on a loaded machine
/// included) before the test gives up on it.
constexpr auto FIRST_LEVEL_LIMIT = 300s;

int EnvCount(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > 100000) {
        ADD_FAILURE() << name << " must be a whole number from 1 to 100000, got '" << text << "'";
        return fallback;
    }
    return static_cast<int>(value);
}

uint64_t EnvSeed() {
    const char* text = std::getenv("FROSTMILL_CRASH_SEED");
    if (!text || !*text) return DEFAULT_SEED;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0') {
        ADD_FAILURE() << "FROSTMILL_CRASH_SEED must be a whole number, got '" << text << "'";
        return DEFAULT_SEED;
    }
    return value;
}

/// Lines of the program's stderr that speak of a save store in trouble: set aside as damaged,
/// not opened, a write that failed, values kept in memory only.
std::vector<std::string> StoreTroubleLines(const std::string& stderrText) {
    std::vector<std::string> found;
    std::istringstream in(stderrText);
    for (std::string line; std::getline(in, line);) {
        bool aboutStore =
            line.find("SaveStore") != std::string::npos || line.find("damaged") != std::string::npos;
        bool onlyInformation = line.rfind("[info]", 0) == 0 || line.rfind("[debug]", 0) == 0;
        if (aboutStore && !onlyInformation) found.push_back(line);
    }
    return found;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += "  " + l + "\n";
    return text;
}

/// What a save directory is known to hold: the most the game has shown or saved so far.
struct Progress {
    int level = 1;
    int coins = 0;
};

/// One run of the built-in player on the save directory, killed after `killAfter` (or, with no
/// kill, played to its end).
struct RunOutcome {
    std::vector<LevelLine> levels;
    ExitStatus status;
    std::string stderrText;
    std::optional<Clock::duration> firstLevelTime;  // from the start to the first level line
};

class CrashSafetyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty()) << "cannot make a temporary folder";
        saveFile = dir.path() / "save" / engine::SaveStore::FILE_NAME;
    }

    /// Starts the player; kills it after `killAfter` of wall time, or lets it play `levels` levels.
    RunOutcome Play(const std::string& skill, uint64_t seed, std::optional<Clock::duration> killAfter,
                    const std::string& levels = ENDLESS) {
        RunOutcome run;
        std::vector<std::string> args = {"--headless",
                                         "--autoplay",
                                         levels,
                                         "--skill",
                                         skill,
                                         "--seed",
                                         std::to_string(seed),
                                         "--save-dir",
                                         saveFile.parent_path().string()};
        ChildProcess child(FROSTMILL_PROGRAM, args, dir.path() / "stderr.txt");
        EXPECT_TRUE(child.started()) << child.error();
        if (!child.started()) return run;
        if (killAfter) {
            child.ReadUntil(child.startTime() + *killAfter);
            child.Kill();
            run.status = child.Wait(60s);
        } else {
            run.status =
                child.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(FIRST_LEVEL_LIMIT * 4));
        }
        run.stderrText = child.ReadStderr();
        if (!child.lineTimes().empty()) run.firstLevelTime = child.lineTimes().front() - child.startTime();
        for (const std::string& text : child.lines()) {
            std::string why;
            std::optional<LevelLine> line = reliability::ParseLevelLine(text, why);
            EXPECT_TRUE(line) << "not a level line (" << why << "): " << text;
            if (line) run.levels.push_back(*line);
        }
        // A line cut short by the kill is fine: the program died while printing it.
        return run;
    }

    /// Checks one run against what the directory was known to hold before it, and returns what
    /// it is known to hold after it, from the run's lines and from the file itself.
    Progress CheckRun(const RunOutcome& run, Progress known, const std::string& what) {
        std::vector<std::string> trouble = StoreTroubleLines(run.stderrText);
        EXPECT_TRUE(trouble.empty()) << what << ": the save store was in trouble:\n" << Joined(trouble);
        std::vector<std::string> damaged = reliability::DamagedFiles(saveFile);
        EXPECT_TRUE(damaged.empty()) << what << ": save files set aside as damaged:\n" << Joined(damaged);

        if (!run.levels.empty()) {
            const LevelLine& first = run.levels.front();
            EXPECT_GE(first.level, known.level)
                << what << ": the game started at an earlier level than saved";
            EXPECT_GE(first.coins - first.reward, known.coins)
                << what << ": the game started with fewer coins than saved";
            std::string mismatch = reliability::CheckFollowOn(run.levels);
            EXPECT_EQ(mismatch, "") << what;
            // Whatever the player was shown is saved.
            known.level = std::max(known.level, run.levels.back().LevelAfter());
            known.coins = std::max(known.coins, run.levels.back().coins);
        }

        reliability::SavedProgress saved = reliability::ReadSavedProgress(saveFile);
        EXPECT_TRUE(saved.readable) << what << ": " << saveFile << " is damaged: " << saved.problem;
        if (!saved.readable || saved.needsRollback) return known;
        EXPECT_GE(saved.level, known.level) << what << ": the saved level went backwards";
        EXPECT_GE(saved.coins, known.coins) << what << ": the saved coins went backwards";
        // The file may be ahead of the lines: a kill between a write and the line that shows it.
        return Progress{std::max(saved.level, known.level), std::max(saved.coins, known.coins)};
    }

    TempDir dir{"crash"};
    fs::path saveFile;
};

/// Where in a run a kill lands; see the file comment.
enum class Window { StartUp, Play, LevelEnd };

const char* WindowName(Window w) {
    switch (w) {
        case Window::StartUp:
            return "start-up";
        case Window::Play:
            return "play";
        case Window::LevelEnd:
            return "level end";
    }
    return "?";
}

/// Draws a kill time in `window`, given when the level is expected to end.
Clock::duration DrawKillTime(std::mt19937_64& rng, Window window, Clock::duration levelEnd) {
    using ms = std::chrono::milliseconds;
    long long level = std::chrono::duration_cast<ms>(levelEnd).count();
    long long from = 20, to = 400;
    if (window == Window::Play) {
        from = 400;
        to = std::max(from + 1, level - 300);
    } else if (window == Window::LevelEnd) {
        from = std::max(20LL, level - 300);
        to = level + 400;
    }
    return ms(std::uniform_int_distribution<long long>(from, to)(rng));
}

TEST_F(CrashSafetyTest, ProgressSurvivesKillsAtRandomMoments) {
    const int kills = EnvCount("FROSTMILL_CRASH_KILLS", DEFAULT_KILLS);
    const uint64_t seed = EnvSeed();
    std::cout << "[ crash    ] " << kills << " kills, schedule seed " << seed << " (FROSTMILL_CRASH_KILLS, "
              << "FROSTMILL_CRASH_SEED)" << std::endl;
    std::mt19937_64 rng(seed);
    Progress known;

    // The first run creates the store and plays one level to the end, which measures how long a
    // level takes from the start of the program.
    RunOutcome first = Play("perfect", rng(), std::nullopt, "1");
    ASSERT_TRUE(first.status.Succeeded()) << "first level: " << first.status.Describe() << "\n"
                                          << first.stderrText;
    ASSERT_EQ(first.levels.size(), 1u) << first.stderrText;
    ASSERT_TRUE(first.firstLevelTime);
    const Clock::duration firstLevel = *first.firstLevelTime;
    known = CheckRun(first, known, "first run");
    ASSERT_FALSE(HasFailure());
    std::cout << "[ crash    ] the first level ended "
              << std::chrono::duration_cast<std::chrono::milliseconds>(firstLevel).count()
              << " ms after the start" << std::endl;

    int windowCounts[3] = {0, 0, 0};
    int killedPlaying = 0;
    int levelsShown = 0;
    // When the steady player's level ends moves with the level and the machine's load: the newest
    // run that showed a line says when, and a level-end kill that came before the end moves the
    // guess on, so that the level-end window follows the level being replayed.
    Clock::duration levelEnd = firstLevel;
    for (int k = 1; k <= kills && !HasFailure(); ++k) {
        Window window = static_cast<Window>(std::uniform_int_distribution<int>(0, 2)(rng));
        Clock::duration killAfter = DrawKillTime(rng, window, levelEnd);
        // Mostly the steady player; now and then a random one, whose presses and failures take
        // other paths through the saved keys.
        bool steady = std::uniform_int_distribution<int>(0, 3)(rng) != 0;
        const char* skill = steady ? "perfect" : "random";
        std::ostringstream what;
        what << "kill " << k << " of " << kills << " (" << WindowName(window) << ", "
             << std::chrono::duration_cast<std::chrono::milliseconds>(killAfter).count() << " ms, " << skill
             << ")";

        RunOutcome run = Play(skill, rng(), killAfter);
        ASSERT_TRUE(run.status.KilledBy(SIGKILL))
            << what.str() << ": the program ended by itself first: " << run.status.Describe() << "\n"
            << run.stderrText;
        known = CheckRun(run, known, what.str());
        ++windowCounts[static_cast<int>(window)];
        if (!run.levels.empty()) ++killedPlaying;
        levelsShown += static_cast<int>(run.levels.size());
        if (steady && run.firstLevelTime)
            levelEnd = *run.firstLevelTime;
        else if (steady && window == Window::LevelEnd)
            levelEnd = std::max(levelEnd, killAfter + std::chrono::milliseconds(300));
    }
    std::cout << "[ crash    ] kills at start-up " << windowCounts[0] << ", in play " << windowCounts[1]
              << ", at a level end " << windowCounts[2] << "; " << killedPlaying << " runs showed "
              << levelsShown << " levels before dying; saved level " << known.level << ", coins "
              << known.coins << std::endl;
    ASSERT_FALSE(HasFailure());

    // Play goes on: three whole levels from where the kills left the save.
    RunOutcome last = Play("perfect", rng(), std::nullopt, "3");
    ASSERT_TRUE(last.status.Succeeded()) << "after the kills: " << last.status.Describe() << "\n"
                                         << last.stderrText;
    ASSERT_EQ(last.levels.size(), 3u);
    CheckRun(last, known, "the run after the kills");
    EXPECT_EQ(last.levels.front().level, known.level) << "the level after the kills is not the saved one";
    EXPECT_EQ(last.levels.front().coins - last.levels.front().reward, known.coins);
    for (const LevelLine& line : last.levels)
        EXPECT_TRUE(line.served()) << "the perfect player failed level " << line.level;
    reliability::SavedProgress saved = reliability::ReadSavedProgress(saveFile);
    EXPECT_EQ(saved.level, last.levels.back().LevelAfter());
    EXPECT_EQ(saved.coins, last.levels.back().coins);
}

// The very first start creates the store: the file, its rollback journal, then the switch to a WAL
// journal and the table. A kill there must leave a file the next start opens as it is (or a
// missing one), never one it sets aside as damaged.
TEST_F(CrashSafetyTest, NewStoreSurvivesAKillWhileItIsCreated) {
    const int kills =
        EnvCount("FROSTMILL_CRASH_KILLS", DEFAULT_KILLS) * DEFAULT_CREATION_KILLS / DEFAULT_KILLS;
    std::mt19937_64 rng(EnvSeed() ^ 0x5eedULL);
    int fileSeen = 0;
    for (int k = 1; k <= std::max(kills, 1) && !HasFailure(); ++k) {
        TempDir fresh("create");
        fs::path file = fresh.path() / "save.db";
        std::vector<std::string> args = {"--headless", "--autoplay",         ENDLESS, "--skill", "perfect",
                                         "--save-dir", fresh.path().string()};
        ChildProcess child(FROSTMILL_PROGRAM, args, fresh.path() / "stderr.txt");
        ASSERT_TRUE(child.started()) << child.error();
        // Kill within a few milliseconds of the file's appearance: creating it takes several syncs.
        Clock::time_point giveUp = Clock::now() + 60s;
        std::error_code ec;
        while (!fs::exists(file, ec) && Clock::now() < giveUp && !child.outputEnded())
            std::this_thread::sleep_for(100us);
        bool appeared = fs::exists(file, ec);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
        child.Kill();
        ExitStatus status = child.Wait(60s);
        ASSERT_TRUE(status.KilledBy(SIGKILL)) << status.Describe() << "\n" << child.ReadStderr();
        fileSeen += appeared ? 1 : 0;

        std::string what = "kill " + std::to_string(k) + " while creating the store";
        reliability::SavedProgress saved = reliability::ReadSavedProgress(file);
        EXPECT_TRUE(saved.readable) << what << ": " << saved.problem;
        // The store's own open, as the next start does it: the file is taken as it is.
        engine::LogCapture log;
        engine::SaveDatabase db;
        std::string error;
        EXPECT_TRUE(db.Open(file, &error)) << what << ": " << error;
        EXPECT_FALSE(log.Contains("damaged")) << what;
        EXPECT_TRUE(reliability::DamagedFiles(file).empty()) << what;
        EXPECT_TRUE(db.SetInt("GameLevel", 2)) << what;
        db.Close();
        EXPECT_EQ(reliability::ReadSavedProgress(file).level, 2)
            << what << ": the reopened store lost a write";
    }
    EXPECT_GT(fileSeen, 0) << "no kill came after the save file appeared";
}

// A save directory the program cannot keep to itself or cannot write.

namespace {

/// Runs the program to its end with `args` (and the save directory); returns its status, level
/// lines and stderr.
RunOutcome RunToEnd(std::vector<std::string> args, const fs::path& saveDir, const fs::path& stderrFile) {
    args.push_back("--save-dir");
    args.push_back(saveDir.string());
    RunOutcome run;
    ChildProcess child(FROSTMILL_PROGRAM, args, stderrFile);
    EXPECT_TRUE(child.started()) << child.error();
    if (!child.started()) return run;
    run.status = child.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(FIRST_LEVEL_LIMIT));
    run.stderrText = child.ReadStderr();
    std::string why;
    for (const std::string& text : child.lines())
        if (std::optional<LevelLine> line = reliability::ParseLevelLine(text, why))
            run.levels.push_back(*line);
    return run;
}

const std::vector<std::string> ONE_LEVEL = {"--headless", "--autoplay", "1", "--skill",
                                            "perfect",    "--seed",     "5"};

}  // namespace

TEST(SaveDirTest, SecondCopyIsRefusedAndAKilledCopyLeavesNoLock) {
    TempDir dir("second-copy");
    fs::path saveDir = dir.path() / "save";
    std::vector<std::string> args = {"--headless", "--autoplay", ENDLESS,         "--skill",
                                     "perfect",    "--save-dir", saveDir.string()};
    ChildProcess first(FROSTMILL_PROGRAM, args, dir.path() / "first.txt");
    ASSERT_TRUE(first.started()) << first.error();
    ASSERT_GE(first.ReadUntil(Clock::now() + FIRST_LEVEL_LIMIT, 1), 1u) << first.ReadStderr();

    RunOutcome second = RunToEnd(ONE_LEVEL, saveDir, dir.path() / "second.txt");
    EXPECT_TRUE(second.status.exited && second.status.code == 1) << second.status.Describe();
    const std::string refusal = "in use by another copy of the game";
    const size_t at = second.stderrText.find(refusal);
    EXPECT_NE(at, std::string::npos) << second.stderrText;
    EXPECT_EQ(second.stderrText.find(refusal, at + 1), std::string::npos) << "said twice:\n"
                                                                          << second.stderrText;
    EXPECT_EQ(second.stderrText.find("memory only"), std::string::npos) << second.stderrText;
    EXPECT_TRUE(second.levels.empty()) << "the second copy played";

    first.Kill();
    ASSERT_TRUE(first.Wait(60s).KilledBy(SIGKILL));
    reliability::SavedProgress before =
        reliability::ReadSavedProgress(saveDir / engine::SaveStore::FILE_NAME);
    ASSERT_TRUE(before.readable) << before.problem;
    RunOutcome restart = RunToEnd(ONE_LEVEL, saveDir, dir.path() / "restart.txt");
    EXPECT_TRUE(restart.status.Succeeded()) << restart.status.Describe() << "\n" << restart.stderrText;
    ASSERT_EQ(restart.levels.size(), 1u) << restart.stderrText;
    EXPECT_EQ(restart.levels[0].level, before.level) << "the restart goes on where the killed copy was";
}

TEST(SaveDirTest, RunOnAFullDiskDoesNotEndInSuccess) {
    TempDir dir("full-disk");
    fs::path disk = dir.path() / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a small file system is not permitted here";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    fs::path saveDir = disk / "save";
    RunOutcome first = RunToEnd(ONE_LEVEL, saveDir, dir.path() / "first.txt");
    ASSERT_TRUE(first.status.Succeeded()) << first.status.Describe() << "\n" << first.stderrText;
    ASSERT_EQ(first.levels.size(), 1u);

    // Fill the disk, then give back room for the store's shared-memory index (32 KiB) and one
    // page: too little for any journal frame, so every write of the next run fails.
    fs::path filler = disk / "filler";
    {
        std::FILE* out = std::fopen(filler.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), out) == block.size()) {
        }
        std::fclose(out);
    }
    fs::resize_file(filler, fs::file_size(filler) - 36 * 1024);

    RunOutcome full = RunToEnd({"--headless", "--autoplay", "2", "--skill", "perfect", "--seed", "5"},
                               saveDir, dir.path() / "full.txt");
    EXPECT_FALSE(full.status.Succeeded()) << "progress that was shown but not saved ended in success";
    EXPECT_EQ(full.levels.size(), 2u) << full.stderrText;
    EXPECT_NE(full.stderrText.find("progress could not be saved: the disk is full"), std::string::npos)
        << full.stderrText;
    size_t told = 0;
    for (size_t at = full.stderrText.find("SaveStore: could not save"); at != std::string::npos;
         at = full.stderrText.find("SaveStore: could not save", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << "said once:\n" << full.stderrText;

    // Nothing was damaged: the store still holds the first run's progress.
    fs::remove(filler);
    reliability::SavedProgress saved = reliability::ReadSavedProgress(saveDir / engine::SaveStore::FILE_NAME);
    ASSERT_TRUE(saved.readable) << saved.problem;
    EXPECT_EQ(saved.level, first.levels[0].LevelAfter());
    EXPECT_EQ(saved.coins, first.levels[0].coins);
}

}  // namespace
