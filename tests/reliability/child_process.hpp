#pragma once
// The frostmill program run as a child process, the way a player's system runs it: its stdout
// comes back through a pipe line by line as it is printed, its stderr goes to a file that is read
// once the child has ended, and it can be killed without warning (SIGKILL) at any moment.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace reliability {

using Clock = std::chrono::steady_clock;

/// How a child ended.
struct ExitStatus {
    bool exited = false;  // ended by itself, with `code`
    int code = -1;
    bool signaled = false;  // ended by signal `signal`
    int signal = 0;

    bool KilledBy(int sig) const { return signaled && signal == sig; }
    bool Succeeded() const { return exited && code == 0; }
    std::string Describe() const;
};

class ChildProcess {
  public:
    /// Starts `program` with `args` (not counting the program itself); stdin reads /dev/null,
    /// stderr goes to `stderrFile` (created or truncated). started() says whether it could start.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& stderrFile);
    /// A child still running is killed and reaped, so that no test leaves one behind.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }
    Clock::time_point startTime() const { return start_; }

    /// Reads stdout until `deadline`, the end of the output, or until `lineCount` complete lines
    /// have arrived in all, whichever comes first. Returns the number of lines read so far.
    size_t ReadUntil(Clock::time_point deadline, size_t lineCount = SIZE_MAX);
    /// Sends SIGKILL (once; later calls do nothing).
    void Kill();
    /// Reads the rest of stdout (everything the child printed before it ended) and reaps the child.
    /// Waits no longer than `limit`: a child still running then is killed, and the status says so.
    ExitStatus Wait(std::chrono::milliseconds limit);

    /// Complete lines of stdout, without their newline, and when each arrived.
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<Clock::time_point>& lineTimes() const { return lineTimes_; }
    /// Output after the last newline (a line cut short when the child died).
    const std::string& partialLine() const { return partial_; }
    bool outputEnded() const { return outFd_ < 0; }
    /// The child's stderr so far (complete once Wait returned).
    std::string ReadStderr() const;

  private:
    void Pump(int timeoutMs);
    void Split(const char* data, size_t size);

    pid_t pid_ = -1;
    int outFd_ = -1;
    bool killed_ = false;
    bool reaped_ = false;
    std::filesystem::path stderrFile_;
    std::string error_;
    Clock::time_point start_;
    std::vector<std::string> lines_;
    std::vector<Clock::time_point> lineTimes_;
    std::string partial_;
};

}  // namespace reliability
