/*
 * Starts a program with posix_spawn and gathers its stdout through a pipe until it has ended. The
 * constructor leaves either a pid and the pipe's read end or an error text. Pump makes one poll
 * and one read, Split cuts the bytes into time-stamped lines, and ReadUntil repeats Pump up to a
 * deadline or a line count. Wait takes turns between reading and waitpid, so that a child with
 * much to print does not block on a full pipe.
 */
#include "reliability/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace reliability {

std::string ExitStatus::Describe() const {
    if (exited) return "exit code " + std::to_string(code);
    if (signaled) return std::string("signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "still running";
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& stderrFile)
    : stderrFile_(stderrFile) {
    int fds[2];
    // Close-on-exec, so that the child holds only the copy it gets as its stdout: the pipe then
    // reports the end of output exactly when the child is gone.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copy made by dup2 does not inherit close-on-exec, so it stays open in the started
    // program while both original descriptors close.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<char*> argv;
    // The array only borrows the strings' buffers; `program` and `args` outlive the spawn call, so
    // nothing is copied.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    start_ = Clock::now();
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the pipe would never report the end of output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        // posix_spawn returns its error number, so the text comes from `rc` and not from errno.
        error_ = "cannot start " + program + ": " + std::strerror(rc);
        return;
    }
    pid_ = pid;
    outFd_ = fds[0];
}

ChildProcess::~ChildProcess() {
    if (started() && !reaped_) {
        Kill();
        Wait(std::chrono::milliseconds(10000));
    }
    if (outFd_ >= 0) close(outFd_);
}

void ChildProcess::Split(const char* data, size_t size) {
    Clock::time_point now = Clock::now();
    // A line may arrive in pieces: with "ab" kept from before, "c\nd" completes "abc" and leaves
    // "d". Lines finished by the same read share one arrival time.
    partial_.append(data, size);
    size_t from = 0;
    for (size_t nl; (nl = partial_.find('\n', from)) != std::string::npos; from = nl + 1) {
        lines_.push_back(partial_.substr(from, nl - from));
        lineTimes_.push_back(now);
    }
    partial_.erase(0, from);
}

// Waits up to `timeoutMs` for output and takes in what is there.
void ChildProcess::Pump(int timeoutMs) {
    if (outFd_ < 0) return;
    pollfd p{outFd_, POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) return;
    if (ready <= 0) return;
    char buffer[4096];
    ssize_t n = read(outFd_, buffer, sizeof buffer);
    if (n > 0) {
        Split(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // A read of zero bytes is the end of output. Setting the descriptor to -1 ends ReadUntil's
        // loop and makes outputEnded() true.
        close(outFd_);
        outFd_ = -1;
    }
}

size_t ChildProcess::ReadUntil(Clock::time_point deadline, size_t lineCount) {
    while (outFd_ >= 0 && lines_.size() < lineCount) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The rest is cut to whole milliseconds, so less than one millisecond left already counts
        // as none.
        if (left <= 0) break;
        Pump(static_cast<int>(left));
    }
    return lines_.size();
}

void ChildProcess::Kill() {
    // Once reaped, the pid may belong to another process, so it must not be signalled any more.
    if (!started() || killed_ || reaped_) return;
    ::kill(pid_, SIGKILL);
    killed_ = true;
}

ExitStatus ChildProcess::Wait(std::chrono::milliseconds limit) {
    ExitStatus status;
    if (!started()) return status;
    Clock::time_point deadline = Clock::now() + limit;
    int raw = 0;
    while (!reaped_) {
        ReadUntil(std::min(deadline, Clock::now() + std::chrono::milliseconds(20)));
        pid_t r = waitpid(pid_, &raw, Clock::now() < deadline ? WNOHANG : 0);
        if (r == pid_) {
            reaped_ = true;
        } else if (r < 0 && errno != EINTR) {
            break;
        } else if (Clock::now() >= deadline) {
            Kill();  // past the limit: it must not outlive the test
        }
    }
    // The pipe still holds what was written just before the end.
    ReadUntil(Clock::now() + std::chrono::milliseconds(2000));
    // waitpid failed, so how the child ended is unknown and both flags stay false.
    if (!reaped_) return status;
    if (WIFEXITED(raw)) {
        status.exited = true;
        status.code = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        status.signaled = true;
        status.signal = WTERMSIG(raw);
    }
    return status;
}

std::string ChildProcess::ReadStderr() const {
    std::ifstream in(stderrFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace reliability
