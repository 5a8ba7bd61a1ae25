// Starting the built tool with posix_spawn and collecting what it writes.

#include "Harness.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program in a child process, collects what it writes and reduces its end to one status
// number. A launch description and a wiring become file actions, signal settings, arguments and
// environment in start, which hands back the process id and the pipes' read ends. finish then
// drains those pipes, closes them and reaps the child, so each started run needs one finish.
// runZemlo and runProgram do both halves in one call, while startZemlo leaves the child running so
// that a test can act on it before finishZemlo.
extern char** environ;

namespace zemlo::e2e {

namespace {

constexpr auto RUN_TIME_LIMIT = std::chrono::seconds(60);
constexpr const char* PRLIMIT = "/usr/bin/prlimit";
// What a reader such as `head -c 10` takes before it closes the pipe.
constexpr std::size_t BYTES_READ_BEFORE_CLOSING = 10;

struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
};

Pipe openPipe() {
    int ends[2] = {-1, -1};
    // Close-on-exec leaves the child only the copies made by dup2. An inherited write end in
    // another child would hold back the end of file, and an inherited read end would keep a closed
    // pipe alive.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed: errno " << errno;
    }
    return Pipe{ends[0], ends[1]};
}

// Takes the descriptor by reference and resets it, so a second call does nothing, even if the
// number has been reused since.
void closeIfOpen(int& fd) {
    if (fd >= 0) {
        close(fd);
    }
    fd = -1;
}

// Reads both pipes until both are at their end, so that neither can fill up and stall the run.
void drain(int& outFd, int errFd, pid_t pid, Wiring wiring, RunResult& result, bool& timedOut) {
    // One deadline covers the whole drain, however often output arrives.
    const auto deadline = std::chrono::steady_clock::now() + RUN_TIME_LIMIT;
    std::string* targets[2] = {&result.out, &result.err};
    // poll skips negative descriptors, so -1 marks a finished stream as well as one that never had
    // a pipe.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    char buffer[65536];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A remainder below one millisecond is cut to 0 and counts as expired, which also keeps a
        // negative, endless timeout away from poll.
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
            // Any event leads to a read, a hang-up without data too: the read then returns 0 and
            // ends the stream.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(got));
                // The limit is a minimum: reads of 4 and then 8 bytes close the pipe at 12, and
                // all 12 are kept.
                if (i == 0 && wiring == Wiring::StdoutClosedEarly &&
                    result.out.size() >= BYTES_READ_BEFORE_CLOSING) {
                    // outFd refers to the caller's field, so finish later finds -1 there and does
                    // not close it again.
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
    // Comes before the signal check, or the SIGKILL sent by drain would be reported as
    // KILLED_BY_SIGNAL + 9.
    if (timedOut) {
        return TIMED_OUT;
    }
    if (WIFSIGNALED(raw)) {
        return KILLED_BY_SIGNAL + WTERMSIG(raw);
    }
    return WEXITSTATUS(raw);
}

// "LANG=C" gives "LANG"; an entry without "=" gives the whole entry.
std::string_view nameOf(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

// This process's environment with the given entries in place of those of the same names.
std::vector<std::string> environmentWith(const std::vector<std::string>& entries) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view name = nameOf(*entry);
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const std::string& given) { return nameOf(given) == name; }))
            result.emplace_back(*entry);
    }
    result.insert(result.end(), entries.begin(), entries.end());
    return result;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged while
// they are in use. The closing null ends the list for posix_spawn.
std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

StartedRun start(const Launch& launch, Wiring wiring) {
    StartedRun run;
    const bool toFile = !launch.stdoutFile.empty();
    // With a file as standard output there is no pipe to drain, and result.out stays empty.
    Pipe out = toFile ? Pipe{} : openPipe();
    Pipe err = wiring == Wiring::OnePipe ? Pipe{} : openPipe();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added, so the relative paths opened below are looked
    // up in workDir.
    posix_spawn_file_actions_addchdir_np(&actions, launch.workDir.c_str());
    if (toFile) {
        const int mode = launch.stdoutAppends ? O_APPEND : O_TRUNC;
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.stdoutFile.c_str(),
                                         O_WRONLY | O_CREAT | mode, 0644);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out.writeEnd, STDOUT_FILENO);
    }
    // With one pipe both streams end up in result.out, in the order they were written.
    posix_spawn_file_actions_adddup2(
        &actions, wiring == Wiring::OnePipe ? out.writeEnd : err.writeEnd, STDERR_FILENO);
    // These replacements follow the dup2 actions because the last action on a descriptor wins.
    // Writes to /dev/full fail with ENOSPC.
    if (wiring == Wiring::StdoutFull) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
    }
    if (wiring == Wiring::StderrFull) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/full", O_WRONLY, 0);
    }
    if (wiring == Wiring::StdoutClosed) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    }
    if (wiring == Wiring::StderrClosed) {
        posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
    }
    if (!launch.input.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, launch.input.c_str(), O_RDONLY, 0);
    } else if (wiring == Wiring::StdoutClosed || wiring == Wiring::StderrClosed) {
        // As at a shell prompt, standard input is open, so the closed stream is the lowest
        // free descriptor: the one the tool's first open gets.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    } else {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    }
    // Closed before the spawn, so even the first write finds no reader, unlike StdoutClosedEarly,
    // where drain closes the pipe later.
    if (wiring == Wiring::StdoutClosedPipe) {
        closeIfOpen(out.readEnd);
    }
    if (wiring == Wiring::StderrClosedPipe) {
        closeIfOpen(err.readEnd);
    }

    // The tool must survive a closed pipe by itself, so it starts with the default actions;
    // so it does for the signals that stop it, which a shell may have left ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGXFSZ, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigmask(&attributes, &noneBlocked);
    // Without these flags posix_spawn ignores the two signal sets, and the child would inherit
    // this process's mask and ignored signals.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // The binary itself, or a launcher such as wine, with the binary as its first argument;
    // prlimit in front of them both sets the limits.
    std::vector<std::string> words;
    if (!launch.limits.empty()) {
        words.emplace_back(PRLIMIT);
        words.insert(words.end(), launch.limits.begin(), launch.limits.end());
        // Ends prlimit's own options, giving: prlimit, limits, "--", launcher if there is one,
        // program, arguments.
        words.emplace_back("--");
    }
    const std::string launcher = ZEMLO_LAUNCHER;
    if (!launcher.empty())
        words.push_back(launcher);
    words.push_back(launch.program.empty() ? std::string(ZEMLO_BINARY) : launch.program);
    words.insert(words.end(), launch.args.begin(), launch.args.end());
    // Taken only once words is complete, since a growing vector may move its strings and leave the
    // pointers dangling.
    const std::vector<char*> argv = pointersTo(words);
    std::vector<std::string> entries = environmentWith(launch.environment);
    const std::vector<char*> envp = pointersTo(entries);

    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, words.front().c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent has to give up its write ends, or drain would never see the end of file.
    closeIfOpen(out.writeEnd);
    closeIfOpen(err.writeEnd);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << words.front() << ": error " << spawned;
        closeIfOpen(out.readEnd);
        closeIfOpen(err.readEnd);
        return run;
    }
    return StartedRun{pid, out.readEnd, err.readEnd};
}

RunResult finish(StartedRun& run, Wiring wiring) {
    RunResult result;
    // Nothing was started, or the run is already finished. Passing -1 on to waitpid would wait for
    // any child.
    if (run.pid < 0) {
        result.status = -1;
        return result;
    }
    bool timedOut = false;
    // Draining comes before waiting, because a child blocked on a full pipe would never exit.
    drain(run.out, run.err, run.pid, wiring, result, timedOut);
    closeIfOpen(run.out);
    closeIfOpen(run.err);
    result.status = waitFor(run.pid, timedOut);
    run.pid = -1;
    return result;
}

} // namespace

RunResult runZemlo(const std::vector<std::string>& args, const std::string& workDir, Wiring wiring,
                   const std::vector<std::string>& environment) {
    StartedRun run =
        start(Launch{.args = args, .workDir = workDir, .environment = environment}, wiring);
    return finish(run, wiring);
}

// An empty binary falls back to ZEMLO_BINARY, and a configured launcher is put in front of either.
RunResult runProgram(const std::string& binary, const std::vector<std::string>& args,
                     const std::string& workDir, Wiring wiring, const std::string& inputPath) {
    StartedRun run = start(
        Launch{.args = args, .workDir = workDir, .program = binary, .input = inputPath}, wiring);
    return finish(run, wiring);
}

StartedRun startZemlo(const Launch& launch) {
    return start(launch, Wiring::SeparatePipes);
}

// The time limit starts here, not at startZemlo, so time spent between the two calls does not
// count.
RunResult finishZemlo(StartedRun& run) {
    return finish(run, Wiring::SeparatePipes);
}

} // namespace zemlo::e2e
