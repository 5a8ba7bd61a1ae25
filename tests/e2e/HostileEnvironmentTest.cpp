// Runs in surroundings a user or a shell can make hostile: a small stack, a file-size limit,
// standard output sent into the log or appended to the input, a log that is a FIFO, and a
// reader that looks at the output file while the run is still writing it.

#include "Harness.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zemlo::e2e {
namespace {

// Large inputs are read in chunks on several threads, small ones line by line: both ways
// must hold up. Every line of the assembler files is a note with a trace of its own.
constexpr std::int64_t SMALL_LINES = 3;
constexpr std::int64_t MANY_LINES = 20000;   // traces of several output blocks, read line by line
constexpr std::int64_t LARGE_LINES = 700000; // 4.9 MB, well past the 4 MiB of chunked reading

std::string notes(std::int64_t lines) {
    return repeat("; note\n", lines);
}

std::string notesConsole(std::int64_t lines) {
    std::string out = BANNER;
    for (std::int64_t line = 1; line <= lines; ++line)
        out += ";find in pos=0lRead=" + std::to_string(line) + "\r\n";
    return out + consoleSummary({.commented = lines, .checked = lines});
}

std::string notesLog(std::string_view name, std::int64_t lines) {
    return logEntry(name, {.commented = lines, .checked = lines});
}

std::string programLines(std::int64_t lines) {
    return repeat("int a; // x\n", lines);
}

Counts programCounts(std::int64_t lines) {
    return {.program = lines, .checked = lines};
}

// Limits, FIFOs and stopping a run are tried on the Linux build only.
class HostileEnvironment : public testing::Test {
protected:
    void SetUp() override {
        if (testingWindowsBuild())
            GTEST_SKIP() << "tried on the Linux build";
        if (!std::filesystem::exists("/usr/bin/prlimit"))
            GTEST_SKIP() << "no prlimit here";
    }
};

struct LimitedRun {
    std::string name;
    std::string input;
    std::string bytes;
    std::string out;
    std::string log;
};

TEST_F(HostileEnvironment, StackOf128KiB) {
    const std::vector<LimitedRun> runs = {
        {"a small C file", "p.c", programLines(SMALL_LINES),
         BANNER + consoleSummary(programCounts(SMALL_LINES)),
         logEntry("p.c", programCounts(SMALL_LINES))},
        {"a large C file", "p.c", programLines(LARGE_LINES),
         BANNER + consoleSummary(programCounts(LARGE_LINES)),
         logEntry("p.c", programCounts(LARGE_LINES))},
        {"a small assembler file", "s.asm", notes(SMALL_LINES), notesConsole(SMALL_LINES),
         notesLog("s.asm", SMALL_LINES)},
        {"a large assembler file", "s.asm", notes(LARGE_LINES), notesConsole(LARGE_LINES),
         notesLog("s.asm", LARGE_LINES)},
    };
    for (const LimitedRun& run : runs) {
        SCOPED_TRACE(run.name);
        const CaseFolder folder;
        folder.write(run.input, run.bytes);
        StartedRun started = startZemlo(
            {.args = {run.input}, .workDir = folder.path(), .limits = {"--stack=131072"}});
        const RunResult result = finishZemlo(started);
        EXPECT_EQ(result.status, 0);
        expectBytes("standard output", result.out, run.out);
        EXPECT_EQ(result.err, "");
        expectBytes("log",
                    folder.read(std::filesystem::path(run.input).replace_extension("log").string())
                        .value_or(""),
                    run.log);
    }
}

TEST_F(HostileEnvironment, FileSizeLimitIsAFailedWrite) {
    // Standard output meets the limit of 64 KiB: it takes what fits and goes quiet, and the
    // run still ends with its summary in the log, which stays under the limit.
    constexpr std::size_t LIMIT = 64 * 1024;
    const CaseFolder folder;
    folder.write("s.asm", notes(LARGE_LINES));
    StartedRun started = startZemlo({.args = {"s.asm"},
                                     .workDir = folder.path(),
                                     .limits = {"--fsize=" + std::to_string(LIMIT)},
                                     .stdoutFile = "out.txt"});
    const RunResult result = finishZemlo(started);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    expectBytes("standard output", folder.read("out.txt").value_or(""),
                notesConsole(LARGE_LINES).substr(0, LIMIT));
    expectBytes("log", folder.read("s.log").value_or(""), notesLog("s.asm", LARGE_LINES));
}

TEST_F(HostileEnvironment, StandardOutputRedirectedToTheLog) {
    // zemlo p.c > p.log: the console text, then the entry, as if every line went out as it
    // ended; also when the traces are far more than one block.
    const std::vector<LimitedRun> runs = {
        {"a small C file", "p.c", programLines(SMALL_LINES), "",
         BANNER + consoleSummary(programCounts(SMALL_LINES)) +
             logEntry("p.c", programCounts(SMALL_LINES))},
        {"a large assembler file", "p.asm", notes(LARGE_LINES), "",
         notesConsole(LARGE_LINES) + notesLog("p.asm", LARGE_LINES)},
    };
    for (const LimitedRun& run : runs) {
        SCOPED_TRACE(run.name);
        const CaseFolder folder;
        folder.write(run.input, run.bytes);
        StartedRun started =
            startZemlo({.args = {run.input}, .workDir = folder.path(), .stdoutFile = "p.log"});
        const RunResult result = finishZemlo(started);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        expectBytes("p.log", folder.read("p.log").value_or(""), run.log);
    }
}

TEST_F(HostileEnvironment, StandardOutputAppendedToTheInput) {
    // zemlo s.asm >> s.asm would read back its own traces, each of which has a ";" and so a
    // trace of its own, for ever, once they are more than one block. The run measures the
    // file as it was when it was opened, the banner already in it: exactly what a run on a
    // copy of those bytes measures.
    for (const std::int64_t lines : {MANY_LINES, LARGE_LINES}) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        const std::string input = notes(lines);
        const CaseFolder copyFolder;
        copyFolder.write("s.asm", input + BANNER);
        const RunResult onCopy = runZemlo({"s.asm"}, copyFolder.path());
        ASSERT_EQ(onCopy.status, 0);

        const CaseFolder folder;
        folder.write("s.asm", input);
        StartedRun started = startZemlo({.args = {"s.asm"},
                                         .workDir = folder.path(),
                                         .stdoutFile = "s.asm",
                                         .stdoutAppends = true});
        const RunResult result = finishZemlo(started);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, onCopy.err);
        expectBytes("s.asm", folder.read("s.asm").value_or(""), input + onCopy.out);
        expectBytes("log", folder.read("s.log").value_or(""),
                    copyFolder.read("s.log").value_or(""));
    }
}

// Reads what the run writes to standard output until it holds `wanted` or a few seconds
// have passed.
std::string readUntil(int out, const std::string& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string got;
    char buffer[4096];
    while (got.size() < wanted.size() && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{out, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        const ssize_t size = read(out, buffer, sizeof buffer);
        if (size <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(size));
    }
    return got;
}

TEST_F(HostileEnvironment, BannerShownWhileTheLogOpenBlocks) {
    // A log that is a FIFO holds the run up until someone reads it: what the run wrote so far
    // is out already, although standard output is a pipe, written in blocks.
    const CaseFolder folder;
    folder.write("p.c", programLines(SMALL_LINES));
    ASSERT_EQ(mkfifo(folder.pathOf("p.log").c_str(), 0600), 0);
    StartedRun started = startZemlo({.args = {"p.c"}, .workDir = folder.path()});
    const std::string early = readUntil(started.out, BANNER);
    EXPECT_EQ(early, BANNER) << "while the log was not yet open";

    const int log = open(folder.pathOf("p.log").c_str(), O_RDONLY); // lets the run go on
    ASSERT_GE(log, 0);
    std::string entry;
    char buffer[4096];
    for (ssize_t size; (size = read(log, buffer, sizeof buffer)) > 0;)
        entry.append(buffer, static_cast<std::size_t>(size));
    close(log);
    const RunResult result = finishZemlo(started);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(early + result.out, BANNER + consoleSummary(programCounts(SMALL_LINES)));
    EXPECT_EQ(entry, logEntry("p.c", programCounts(SMALL_LINES)));
}

// The last two bytes of a file, or fewer.
std::string endOf(const std::string& path) {
    const int file = open(path.c_str(), O_RDONLY);
    struct stat status {};
    std::string end(2, '\0');
    ssize_t got = 0;
    if (file >= 0 && fstat(file, &status) == 0 && status.st_size > 0) {
        const off_t from = status.st_size >= 2 ? status.st_size - 2 : 0;
        got = pread(file, end.data(), 2, from);
    }
    if (file >= 0)
        close(file);
    end.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return end;
}

TEST_F(HostileEnvironment, ReaderOfARedirectedRunSeesWholeLines) {
    // The run is stopped again and again while it writes its traces into a file, as a
    // reader such as tail -f would find it, or a kill would leave it: the file always ends
    // at a line end. Traces of every kind and length, so that no block size fits them.
    const std::string lines = "mov ax, 1 ; set\n; note\n\tadd ax, bx ;; twice\ncomment @\nx\n@\n";
    for (const std::int64_t times : {MANY_LINES, LARGE_LINES / 4}) {
        SCOPED_TRACE(std::to_string(times) + " times");
        const CaseFolder folder;
        folder.write("s.asm", repeat(lines, times));
        const RunResult plain = runZemlo({"s.asm"}, folder.path());
        StartedRun started =
            startZemlo({.args = {"s.asm"}, .workDir = folder.path(), .stdoutFile = "out.txt"});
        const std::string output = folder.pathOf("out.txt");
        int samples = 0;
        int status = 0;
        for (;;) {
            kill(started.pid, SIGSTOP);
            if (waitpid(started.pid, &status, WUNTRACED) != started.pid || !WIFSTOPPED(status))
                break;
            const std::string end = endOf(output);
            EXPECT_TRUE(end.empty() || end == "\r\n") << "the file ends inside a line";
            ++samples;
            kill(started.pid, SIGCONT);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        close(started.out);
        close(started.err);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_GT(samples, 0);
        expectBytes("standard output", folder.read("out.txt").value_or(""), plain.out);
    }
}

} // namespace
} // namespace zemlo::e2e
