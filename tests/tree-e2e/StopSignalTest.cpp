// zemlo-tree stopped by a signal while it measures a tree with --log and while it writes its
// report into a file: the run ends as the signal ends a process, the report holds whole
// lines of what a complete run writes, and every log the whole entry or nothing.

#include "Stopping.h"
#include "TreeTesting.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace zemlo::e2e {
namespace {

namespace fs = std::filesystem;

// Long folder names make a report of many blocks out of few files.
constexpr int FILES = 2000;
const std::string SOURCE = repeat("int a; // x\n/* b */\n\nint c;\n", 20);

std::string pathOfFile(int number) {
    return "tree/folder-" + std::to_string(number % 8) + "-" + std::string(180, 'x') + "/sub-" +
           std::string(180, 'y') + "/f" + std::to_string(number) + ".c";
}

std::string logOfFile(int number) {
    const std::string path = pathOfFile(number);
    return path.substr(0, path.size() - 1) + "log";
}

// Every log under the tree, by path, and removes them when asked.
std::map<std::string, std::string> logsIn(const CaseFolder& folder, bool remove) {
    std::map<std::string, std::string> logs;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(folder.pathOf("tree"))) {
        if (entry.path().extension() != ".log")
            continue;
        logs[entry.path().string()] = CaseFolder::readAbsolute(entry.path().string()).value_or("");
    }
    if (remove)
        for (const auto& [path, bytes] : logs)
            fs::remove(path);
    return logs;
}

struct Report {
    std::string name;
    std::string format;
    std::string lineEnd;
};

// The points a signal is sent at: while files are measured, as the log of a file far into
// the tree appears, and while the report is written, as it reaches a share of its size.
constexpr int POINTS_WHILE_MEASURING = 2;
constexpr int POINTS_WHILE_REPORTING = 8;

TEST(TreeStopSignal, AStoppedRunLeavesWholeLinesInItsReportAndWholeLogEntries) {
    if (testingWindowsBuild())
        GTEST_SKIP() << "POSIX signals";
    if (!fs::exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "no prlimit here";
    const CaseFolder folder;
    for (int number = 0; number < FILES; ++number)
        folder.write(pathOfFile(number), SOURCE);
    // The text table's lines end in LF, the CSV rows in CR LF, and JSON holds a file a line.
    for (const Report& report :
         {Report{"text", "--format=text", "\n"}, Report{"csv", "--format=csv", "\r\n"},
          Report{"json", "--format=json", "\n"}}) {
        SCOPED_TRACE(report.name);
        const std::vector<std::string> args = {report.format, "--by-file", "--log", "tree"};
        const RunResult complete = runProgram(TREE_BINARY, args, folder.path());
        ASSERT_EQ(complete.status, 0);
        const std::map<std::string, std::string> entries = logsIn(folder, true);
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(FILES));
        for (const StopSignal& stop : STOP_SIGNALS) {
            SCOPED_TRACE(stop.name);
            int stopped = 0;
            for (int point = 0; point < POINTS_WHILE_MEASURING + POINTS_WHILE_REPORTING; ++point) {
                SCOPED_TRACE("point " + std::to_string(point));
                const std::string output = folder.pathOf("out.txt");
                fs::remove(output);
                StartedRun started = startZemlo({.args = args,
                                                 .workDir = folder.path(),
                                                 .limits = {NO_CORE},
                                                 .stdoutFile = "out.txt",
                                                 .program = TREE_BINARY});
                std::string error;
                if (point < POINTS_WHILE_MEASURING) {
                    const std::string log = folder.pathOf(logOfFile(FILES * (1 + 2 * point) / 4));
                    waitUntil([&] { return fs::exists(log); }, started, error);
                } else {
                    const std::uint64_t size =
                        1 + complete.out.size() *
                                static_cast<std::size_t>(point - POINTS_WHILE_MEASURING) /
                                POINTS_WHILE_REPORTING;
                    waitUntil([&] { return sizeOf(output) >= size; }, started, error);
                }
                kill(started.pid, stop.number);
                const RunResult result = finishZemlo(started);
                error += result.err;
                const std::string out = folder.read("out.txt").value_or("");
                EXPECT_EQ(error, "");
                for (const auto& [path, log] : logsIn(folder, true))
                    EXPECT_TRUE(log.empty() || log == entries.at(path))
                        << "the log holds part of an entry: " << path;
                if (result.status == 0) { // it ended before the signal came
                    expectBytes("the report", out, complete.out);
                    continue;
                }
                ++stopped;
                EXPECT_EQ(result.status, KILLED_BY_SIGNAL + stop.number);
                EXPECT_TRUE(out.empty() || out.ends_with(report.lineEnd))
                    << "the report ends inside a line, at byte " << out.size();
                expectBytes("the report, as far as it goes", out,
                            complete.out.substr(0, out.size()));
            }
            EXPECT_GT(stopped, 0) << "no run was still going when its signal came";
        }
    }
}

} // namespace
} // namespace zemlo::e2e
