#pragma once

// What the tests of stopped runs share: the signals that stop a run, and a wait for the
// moment to send one at.

#include "Harness.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zemlo::e2e {

struct StopSignal {
    int number;
    std::string name;
};

// SIGQUIT also dumps core: the runs are started with a core limit of 0, so none is made.
inline const StopSignal STOP_SIGNALS[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
inline const std::string NO_CORE = "--core=0";

inline std::uint64_t sizeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

// Waits until reached() says so, or the run has ended on its own, or a minute has gone by,
// far longer than any run takes: the wait is never a measure. What the run writes to
// standard error meanwhile is read into error, so that it never waits for its reader.
template <class Reached>
void waitUntil(Reached reached, const StartedRun& run, std::string& error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!reached() && std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{run.err, POLLIN, 0};
        if (poll(&waiting, 1, 0) == 1) {
            char buffer[65536];
            const ssize_t got = read(run.err, buffer, sizeof buffer);
            if (got > 0)
                error.append(buffer, static_cast<std::size_t>(got));
        }
        siginfo_t state{};
        if (waitid(P_PID, static_cast<id_t>(run.pid), &state, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            state.si_pid == run.pid)
            return;
    }
}

} // namespace zemlo::e2e
