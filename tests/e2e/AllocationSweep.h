#pragma once

// Runs in which one allocation fails, each allocation of a run in turn: every such run ends
// in "out of memory" with status 1, or completes with the very bytes of a run that had all
// the memory it asked for. A library preloaded into the run fails the n-th allocation made
// once main has begun, for n = 1, 2, ... until a run makes fewer than n of them. Both
// programs' suites sweep their runs with it.

#include "Harness.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace zemlo::e2e {

struct SweepCase {
    std::string name; // of the test
    std::function<std::vector<File>()> files;
    std::vector<std::string> args;
    std::vector<std::string> logs; // the logs that the run may write
    std::string program{};         // empty: zemlo
    std::string outOfMemory = "out of memory\r\n";
    std::vector<std::string> environment{}; // besides the sweep's own, such as a fixed date
};

inline std::ostream& operator<<(std::ostream& stream, const SweepCase& c) {
    return stream << c.name;
}

// The sources that the sweeps measure: lines of both syntaxes that take every path
// through the classifiers and write a few traces and messages.

// Large enough to be read in chunks on several threads.
inline constexpr std::size_t LARGE_INPUT_SIZE = 4 * 1024 * 1024 + 4096;
inline std::string repeatedUpTo(std::size_t size, std::string_view lines) {
    return repeat(lines, static_cast<std::int64_t>(size / lines.size() + 1));
}

// Both groups of lines have an odd length, so that the chunks of a large file cut lines,
// CR LF pairs and blocks everywhere.
inline std::string cFamilyLines() {
    return "/* a block\r\n"
           "   still inside */ int y;\r\n"
           "int x; // trailing\r\n"
           "\r\n"
           "    // indented\r\n"
           "int z = 1;\n" +
           repeat("    call(x, y, z);\n", 40);
}

// Few traces, so that the runs stay quick; the stray delimiter gives a message.
inline std::string assemblerLines() {
    return "comment @\r\n"
           "  inside\r\n"
           "@\r\n"
           "mov ax, 1 ; set\r\n"
           "\r\n"
           "; note\r\n"
           "x @ y\r\n"
           "comment !\n"
           "!\r\n" +
           repeat("        add ax, bx\r\n", 50);
}

namespace sweep {

// A run makes a few thousand allocations at most; a sweep that goes on past this is broken.
constexpr std::uint64_t MOST_ALLOCATIONS = 100000;
// Failures reported per sweep, so that a fault does not bury the report in copies of itself.
constexpr int FAILURES_REPORTED = 5;
// Where a log entry begins.
const std::string ENTRY_START = "-------------------------";

struct Outcome {
    RunResult result;
    std::vector<std::optional<std::string>> logs;
};

inline bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

inline std::string endOf(const std::string& text) {
    constexpr std::size_t SHOWN = 200;
    return testing::PrintToString(text.substr(text.size() - std::min(text.size(), SHOWN)));
}

inline std::string howItEnded(const RunResult& result) {
    if (result.status == TIMED_OUT)
        return "timed out";
    if (result.status > KILLED_BY_SIGNAL)
        return "killed by signal " + std::to_string(result.status - KILLED_BY_SIGNAL);
    return "status " + std::to_string(result.status);
}

// Whether a log holds whole entries of the complete run's, the first ones: none, some or
// all of them, and never a part of one.
inline bool holdsWholeEntries(const std::optional<std::string>& log,
                              const std::optional<std::string>& complete) {
    if (!log || log->empty())
        return true;
    if (!complete || !startsWith(*complete, *log))
        return false;
    return log->size() == complete->size() ||
           complete->compare(log->size(), ENTRY_START.size(), ENTRY_START) == 0;
}

// What is wrong with a run; empty when nothing is. Any run may complete, with the status
// and bytes of a complete run (which is 1 when a path cannot be read). A run whose
// allocation failed may instead end with status 1, having written a part of what a
// complete run writes, then the message, and in each log whole entries or none.
inline std::string faultOf(const SweepCase& c, const Outcome& run, const Outcome& complete,
                           bool allocationFailed) {
    const RunResult& result = run.result;
    if (result.status == complete.result.status && result.out == complete.result.out &&
        result.err == complete.result.err && run.logs == complete.logs)
        return "";
    if (result.status == 0)
        return "status 0, but not the bytes of a complete run";
    if (result.status != 1 || !allocationFailed)
        return howItEnded(result) + ", standard error ends in " + endOf(result.err);
    const std::string& message = c.outOfMemory;
    const std::string errBefore =
        result.err.substr(0, result.err.size() - std::min(result.err.size(), message.size()));
    if (!result.err.ends_with(message) || !startsWith(complete.result.err, errBefore))
        return "status 1, but standard error is not a part of a complete run's and then the "
               "message: it ends in " +
               endOf(result.err);
    if (!startsWith(complete.result.out, result.out))
        return "status 1, but standard output is not a part of a complete run's";
    for (std::size_t i = 0; i < run.logs.size(); ++i) {
        if (!holdsWholeEntries(run.logs[i], complete.logs[i]))
            return "status 1, and " + c.logs[i] +
                   " holds a part of an entry: " + testing::PrintToString(*run.logs[i]);
    }
    return "";
}

} // namespace sweep

inline void sweepFailingAllocations(const SweepCase& c) {
    using namespace sweep;
    if (testingWindowsBuild())
        GTEST_SKIP() << "LD_PRELOAD is for the Linux build";
    if (ZEMLO_TESTS_UNDER_SANITIZERS)
        GTEST_SKIP() << "the sanitizers bring their own allocator, which a preloaded one upsets";
    const CaseFolder folder;
    const CaseFolder markFolder; // apart, so that the mark is no file of the run's
    for (const File& file : c.files())
        folder.write(file.path, file.bytes);
    const std::string mark = markFolder.pathOf("failed");
    const auto run = [&](std::vector<std::string> environment) {
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        for (const std::string& log : c.logs)
            std::filesystem::remove(folder.pathOf(log));
        std::filesystem::remove(mark);
        StartedRun started = startZemlo({.args = c.args,
                                         .workDir = folder.path(),
                                         .environment = environment,
                                         .program = c.program});
        Outcome outcome{finishZemlo(started), {}};
        for (const std::string& log : c.logs)
            outcome.logs.push_back(folder.read(log));
        return outcome;
    };

    const Outcome complete = run({});
    ASSERT_TRUE(complete.result.status == 0 || complete.result.status == 1) << complete.result.err;
    int failures = 0;
    std::uint64_t n = 1;
    for (; n < MOST_ALLOCATIONS && failures < FAILURES_REPORTED; ++n) {
        const Outcome outcome = run({"LD_PRELOAD=" ZEMLO_FAILING_ALLOCATION_LIBRARY,
                                     "ZEMLO_FAIL_ALLOCATION=" + std::to_string(n),
                                     "ZEMLO_FAILED_ALLOCATION_MARK=" + mark});
        const bool allocationFailed = std::filesystem::exists(mark);
        if (const std::string fault = faultOf(c, outcome, complete, allocationFailed);
            !fault.empty()) {
            ADD_FAILURE() << "failing allocation " << n << ": " << fault;
            ++failures;
        }
        if (!allocationFailed)
            break; // the run made fewer than n allocations: the sweep is done
    }
    EXPECT_LT(n, MOST_ALLOCATIONS) << "every run met a failed allocation";
    EXPECT_GT(n, 1) << "no run met a failed allocation: the library was not preloaded";
}

} // namespace zemlo::e2e
