// Starting the built tool with posix_spawn and collecting what it writes.

#include "Harness.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zemlo::e2e {

namespace {

constexpr auto RUN_TIME_LIMIT = std::chrono::seconds(60);
// What a reader such as `head -c 10` takes before it closes the pipe.
constexpr std::size_t BYTES_READ_BEFORE_CLOSING = 10;

struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
};

Pipe openPipe() {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed: errno " << errno;
    }
    return Pipe{ends[0], ends[1]};
}

void closeIfOpen(int& fd) {
    if (fd >= 0) {
        close(fd);
    }
    fd = -1;
}

// Reads both pipes until both are at their end, so that neither can fill up and stall the run.
void drain(int& outFd, int errFd, pid_t pid, Wiring wiring, RunResult& result, bool& timedOut) {
    const auto deadline = std::chrono::steady_clock::now() + RUN_TIME_LIMIT;
    std::string* targets[2] = {&result.out, &result.err};
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    char buffer[65536];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            timedOut = true;
            return;
        }
        const int ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        for (std::size_t i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(got));
                if (i == 0 && wiring == Wiring::StdoutClosedEarly &&
                    result.out.size() >= BYTES_READ_BEFORE_CLOSING) {
                    closeIfOpen(outFd); // the tool's next writes meet a closed pipe
                    fds[0].fd = -1;
                }
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            fds[i].fd = -1;
        }
    }
}

int waitFor(pid_t pid, bool timedOut) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid failed: errno " << errno;
            return -1;
        }
    }
    if (timedOut) {
        return TIMED_OUT;
    }
    if (WIFSIGNALED(raw)) {
        return KILLED_BY_SIGNAL + WTERMSIG(raw);
    }
    return WEXITSTATUS(raw);
}

} // namespace

RunResult runZemlo(const std::vector<std::string>& args, const std::string& workDir,
                   Wiring wiring) {
    return runProgram(ZEMLO_BINARY, args, workDir, wiring);
}

RunResult runProgram(const std::string& binary, const std::vector<std::string>& args,
                     const std::string& workDir, Wiring wiring, const std::string& inputPath) {
    RunResult result;
    Pipe out = openPipe();
    Pipe err = wiring == Wiring::OnePipe ? Pipe{} : openPipe();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawn_file_actions_adddup2(&actions, out.writeEnd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(
        &actions, wiring == Wiring::OnePipe ? out.writeEnd : err.writeEnd, STDERR_FILENO);
    if (wiring == Wiring::StdoutFull) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
    }
    if (wiring == Wiring::StderrFull) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/full", O_WRONLY, 0);
    }
    if (inputPath.empty())
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
    if (wiring == Wiring::StdoutClosedPipe) {
        closeIfOpen(out.readEnd);
    }
    if (wiring == Wiring::StderrClosedPipe) {
        closeIfOpen(err.readEnd);
    }

    // The tool must survive a closed pipe by itself, so it starts with the default actions.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigmask(&attributes, &noneBlocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // The binary itself, or a launcher such as wine, with the binary as its first argument.
    const std::string launcher = ZEMLO_LAUNCHER;
    std::vector<std::string> words;
    if (!launcher.empty())
        words.push_back(launcher);
    words.push_back(binary);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, words.front().c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    closeIfOpen(out.writeEnd);
    closeIfOpen(err.writeEnd);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << binary << ": error " << spawned;
        closeIfOpen(out.readEnd);
        closeIfOpen(err.readEnd);
        result.status = -1;
        return result;
    }
    bool timedOut = false;
    drain(out.readEnd, err.readEnd, pid, wiring, result, timedOut);
    closeIfOpen(out.readEnd);
    closeIfOpen(err.readEnd);
    result.status = waitFor(pid, timedOut);
    return result;
}

} // namespace zemlo::e2e
