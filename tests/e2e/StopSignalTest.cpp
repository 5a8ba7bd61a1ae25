// Runs stopped by a signal while they write their traces into a file: whatever the moment,
// the run ends as the signal ends a process, and the file and the log hold whole lines of
// what a complete run writes.

#include "Stopping.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// How many points of each run a signal is sent at: from the first bytes of the output to
// nearly its end, so that some signals come while a block is being written.
constexpr std::size_t POINTS = 8;

struct StoppedRun {
    std::string name;
    std::vector<std::string> args;
    std::string inputName;
    std::string input;
    std::string logName;
};

const std::string EARLIER_ENTRY = "-------------------------earlier.asm\r\n1 lines are checked\r\n";

class StopSignalTest : public testing::Test {
protected:
    void SetUp() override {
        if (testingWindowsBuild())
            GTEST_SKIP() << "POSIX signals";
        if (!std::filesystem::exists("/usr/bin/prlimit"))
            GTEST_SKIP() << "no prlimit here";
    }
};

TEST_F(StopSignalTest, AStoppedRunLeavesWholeLinesAndEndsByTheSignal) {
    const std::string mixed = "mov ax, 1 ; set\n; note\n\tadd ax, bx ;; twice\ncomment @\nx\n@\n";
    const std::vector<StoppedRun> runs = {
        {"traces read line by line", {"s.asm"}, "s.asm", repeat("; note\n", 250000), "s.log"},
        {"traces read in chunks", {"m.asm"}, "m.asm", repeat(mixed, 80000), "m.log"},
        // -c writes "c" before the first trace, and each message flushes the traces before it.
        {"an unfinished line and messages",
         {"-c", "e.asm"},
         "e.asm",
         repeat("; note\ncomment @\nx\n@\n@\n", 50000),
         "e.log"},
    };
    for (const StoppedRun& run : runs) {
        SCOPED_TRACE(run.name);
        const CaseFolder folder;
        folder.write(run.inputName, run.input);
        const RunResult complete = runZemlo(run.args, folder.path());
        ASSERT_EQ(complete.status, 0);
        const std::string entry = folder.read(run.logName).value_or("");
        ASSERT_FALSE(entry.empty());
        for (const StopSignal& stop : STOP_SIGNALS) {
            SCOPED_TRACE(stop.name);
            int stopped = 0;
            for (std::size_t point = 0; point < POINTS; ++point) {
                SCOPED_TRACE("point " + std::to_string(point));
                folder.write(run.logName, EARLIER_ENTRY);
                const std::string output = folder.pathOf("out.txt");
                std::filesystem::remove(output);
                StartedRun started = startZemlo({.args = run.args,
                                                 .workDir = folder.path(),
                                                 .limits = {NO_CORE},
                                                 .stdoutFile = "out.txt"});
                std::string error;
                const std::uint64_t size = 1 + complete.out.size() * point / POINTS;
                waitUntil([&] { return sizeOf(output) >= size; }, started, error);
                kill(started.pid, stop.number);
                const RunResult result = finishZemlo(started);
                error += result.err;
                const std::string out = folder.read("out.txt").value_or("");
                const std::string log = folder.read(run.logName).value_or("");
                if (result.status == 0) { // it ended before the signal came
                    expectBytes("standard output", out, complete.out);
                    expectBytes("standard error", error, complete.err);
                    EXPECT_EQ(log, EARLIER_ENTRY + entry);
                    continue;
                }
                ++stopped;
                EXPECT_EQ(result.status, KILLED_BY_SIGNAL + stop.number);
                EXPECT_TRUE(out.empty() || out.ends_with("\r\n"))
                    << "the output ends inside a line, at byte " << out.size();
                expectBytes("standard output, as far as it goes", out,
                            complete.out.substr(0, out.size()));
                expectBytes("standard error, as far as it goes", error,
                            complete.err.substr(0, error.size()));
                EXPECT_TRUE(log == EARLIER_ENTRY || log == EARLIER_ENTRY + entry)
                    << "the log holds part of an entry: " << testing::PrintToString(log);
            }
            EXPECT_GT(stopped, 0) << "no run was still going when its signal came";
        }
    }
}

TEST_F(StopSignalTest, ASignalIgnoredWhenTheRunStartsStaysIgnored) {
    // As nohup leaves SIGHUP: the run completes.
    const CaseFolder folder;
    folder.write("s.asm", repeat("; note\n", 200000));
    const RunResult complete = runZemlo({"s.asm"}, folder.path());
    StartedRun started = startZemlo({.args = {"--ignore-signal=HUP", ZEMLO_BINARY, "s.asm"},
                                     .workDir = folder.path(),
                                     .stdoutFile = "out.txt",
                                     .program = "/usr/bin/env"});
    std::string error;
    waitUntil([&] { return sizeOf(folder.pathOf("out.txt")) > 0; }, started, error);
    kill(started.pid, SIGHUP);
    const RunResult result = finishZemlo(started);
    EXPECT_EQ(result.status, 0);
    expectBytes("standard output", folder.read("out.txt").value_or(""), complete.out);
}

} // namespace
} // namespace zemlo::e2e
