// Runs in which one allocation fails, each allocation of a run in turn: every such run ends
// in "out of memory" with status 1, or completes with the very bytes of a run that had all
// the memory it asked for. A library preloaded into the run fails the n-th allocation made
// once main has begun, for n = 1, 2, ... until a run makes fewer than n of them.

#include "Harness.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

struct SweepCase {
    std::string name; // of the test
    std::string inputName;
    std::function<std::string()> input;
    std::vector<std::string> options{};
};

std::ostream& operator<<(std::ostream& stream, const SweepCase& c) {
    return stream << c.name;
}

// Large enough to be read in chunks on several threads.
constexpr std::size_t LARGE_INPUT_SIZE = 4 * 1024 * 1024 + 4096;
// A run makes a few hundred allocations at most; a sweep that goes on past this is broken.
constexpr std::uint64_t MOST_ALLOCATIONS = 100000;
// Failures reported per sweep, so that a fault does not bury the report in copies of itself.
constexpr int FAILURES_REPORTED = 5;

const std::string OUT_OF_MEMORY = "out of memory\r\n";

std::string repeatedUpTo(std::size_t size, std::string_view lines) {
    return repeat(lines, static_cast<std::int64_t>(size / lines.size() + 1));
}

// Both groups of lines have an odd length, so that the chunks of a large file cut lines,
// CR LF pairs and blocks everywhere.
std::string cFamilyLines() {
    return "/* a block\r\n"
           "   still inside */ int y;\r\n"
           "int x; // trailing\r\n"
           "\r\n"
           "    // indented\r\n"
           "int z = 1;\n" +
           repeat("    call(x, y, z);\n", 40);
}

// Few traces, so that the runs stay quick; the stray delimiter gives a message.
std::string assemblerLines() {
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

const SweepCase CASES[] = {
    {"SmallCFamily", "small.c", [] { return cFamilyLines(); }, {"-p25"}},
    {"LargeCFamily", "large.c", [] { return repeatedUpTo(LARGE_INPUT_SIZE, cFamilyLines()); }},
    {"SmallAssembler", "small.asm", [] { return assemblerLines(); }, {"-p25"}},
    {"LargeAssembler", "large.asm",
     [] { return repeatedUpTo(LARGE_INPUT_SIZE, assemblerLines()); }},
};

struct Outcome {
    RunResult result;
    std::optional<std::string> log;
};

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

std::string endOf(const std::string& text) {
    constexpr std::size_t SHOWN = 200;
    return testing::PrintToString(text.substr(text.size() - std::min(text.size(), SHOWN)));
}

std::string howItEnded(const RunResult& result) {
    if (result.status > KILLED_BY_SIGNAL)
        return "killed by signal " + std::to_string(result.status - KILLED_BY_SIGNAL);
    return "status " + std::to_string(result.status);
}

// What is wrong with a run; empty when nothing is. Any run may complete. A run whose
// allocation failed may instead end with status 1, having written a part of what a
// complete run writes, then the message, and either no log entry or the whole of it.
std::string faultOf(const Outcome& run, const Outcome& complete, bool allocationFailed) {
    const RunResult& result = run.result;
    if (result.status == 0) {
        if (result.out != complete.result.out || result.err != complete.result.err ||
            run.log != complete.log)
            return "status 0, but not the bytes of a complete run";
        return "";
    }
    if (result.status != 1 || !allocationFailed)
        return howItEnded(result) + ", standard error ends in " + endOf(result.err);
    const std::string errBefore =
        result.err.substr(0, result.err.size() - std::min(result.err.size(), OUT_OF_MEMORY.size()));
    if (!result.err.ends_with(OUT_OF_MEMORY) || !startsWith(complete.result.err, errBefore))
        return "status 1, but standard error is not a part of a complete run's and then the "
               "message: it ends in " +
               endOf(result.err);
    if (!startsWith(complete.result.out, result.out))
        return "status 1, but standard output is not a part of a complete run's";
    if (run.log && !run.log->empty() && run.log != complete.log)
        return "status 1, and the log holds a part of an entry: " +
               testing::PrintToString(*run.log);
    return "";
}

class AllocationFailure : public testing::TestWithParam<SweepCase> {};

TEST_P(AllocationFailure, EndsInOutOfMemoryOrACompleteRun) {
    if (testingWindowsBuild())
        GTEST_SKIP() << "LD_PRELOAD is for the Linux build";
    if (ZEMLO_TESTS_UNDER_SANITIZERS)
        GTEST_SKIP() << "the sanitizers bring their own allocator, which a preloaded one upsets";
    const SweepCase& c = GetParam();
    const CaseFolder folder;
    const CaseFolder markFolder; // apart, so that the mark is no file of the run's
    folder.write(c.inputName, c.input());
    std::vector<std::string> args = c.options;
    args.push_back(c.inputName);
    const std::string logName = std::filesystem::path(c.inputName).replace_extension(".log");
    const std::string mark = markFolder.pathOf("failed");
    const auto run = [&](const std::vector<std::string>& environment) {
        std::filesystem::remove(folder.pathOf(logName));
        std::filesystem::remove(mark);
        Outcome outcome{runZemlo(args, folder.path(), Wiring::SeparatePipes, environment),
                        std::nullopt};
        outcome.log = folder.read(logName);
        return outcome;
    };

    const Outcome complete = run({});
    ASSERT_EQ(complete.result.status, 0);
    int failures = 0;
    std::uint64_t n = 1;
    for (; n < MOST_ALLOCATIONS && failures < FAILURES_REPORTED; ++n) {
        const Outcome outcome = run({"LD_PRELOAD=" ZEMLO_FAILING_ALLOCATION_LIBRARY,
                                     "ZEMLO_FAIL_ALLOCATION=" + std::to_string(n),
                                     "ZEMLO_FAILED_ALLOCATION_MARK=" + mark});
        const bool allocationFailed = std::filesystem::exists(mark);
        if (const std::string fault = faultOf(outcome, complete, allocationFailed);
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

INSTANTIATE_TEST_SUITE_P(Sweep, AllocationFailure, testing::ValuesIn(CASES),
                         [](const auto& row) { return row.param.name; });

} // namespace
} // namespace zemlo::e2e
