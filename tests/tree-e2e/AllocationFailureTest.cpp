// zemlo-tree's runs in which one allocation fails, each allocation of a run in turn, on
// whichever thread makes it: the walk, the measuring threads, the threads of a large file,
// the report. Every such run ends in "zemlo-tree: out of memory" with status 1, or
// completes with the very bytes of a run that had all the memory it asked for; its logs
// hold whole entries.

#include "AllocationSweep.h"
#include "TreeTesting.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

using namespace std::string_literals;

const std::string OUT_OF_MEMORY = "zemlo-tree: out of memory\n";

// Both syntaxes in folders, files that share a log, a hidden folder and a file no suffix
// selects.
std::vector<File> smallTree() {
    return {{"src/a.c", cFamilyLines()},     {"src/a.h", cFamilyLines() + "int h;\n"},
            {"src/b.asm", assemblerLines()}, {"src/sub/c.h", cFamilyLines()},
            {"inc/d.inc", assemblerLines()}, {"inc/d.asm", assemblerLines() + "nop\n"},
            {".hidden/e.c", cFamilyLines()}, {"notes.txt", "not measured\n"}};
}

const std::vector<std::string> SMALL_TREE_LOGS = {"src/a.log", "src/b.log", "src/sub/c.log",
                                                  "inc/d.log"};

// Many files in several folders, three to a log, and a large one of each syntax, which are
// read on several threads and share a log too.
std::vector<File> largeTree() {
    std::vector<File> files = {{"big/large.c", repeatedUpTo(LARGE_INPUT_SIZE, cFamilyLines())},
                               {"big/large.asm", repeatedUpTo(LARGE_INPUT_SIZE, assemblerLines())}};
    for (int n = 0; n < 30; ++n) {
        const bool assembler = n % 3 == 0;
        const std::string suffix = assembler ? ".asm" : n % 3 == 1 ? ".c" : ".h";
        files.push_back({"m" + std::to_string(n / 15) + "/f" + std::to_string(n / 3) + suffix,
                         assembler
                             ? assemblerLines()
                             : cFamilyLines() + std::string(static_cast<std::size_t>(n), '\n')});
    }
    return files;
}

// The small tree before and after a change: a file edited, one removed, one added, one kept.
std::vector<File> changedTree() {
    std::vector<File> files;
    for (const File& file : smallTree()) {
        if (file.path != "src/b.asm")
            files.push_back({"old/" + file.path, file.bytes});
        if (file.path == "src/a.c")
            files.push_back({"new/" + file.path, "// new\n" + file.bytes + "int z;\n"});
        else if (file.path != "inc/d.inc")
            files.push_back({"new/" + file.path, file.bytes});
    }
    files.push_back({"new/inc/e.inc", assemblerLines()});
    return files;
}

SweepCase treeCase(std::string name, std::function<std::vector<File>()> files,
                   std::vector<std::string> args, std::vector<std::string> logs = {}) {
    return {.name = std::move(name),
            .files = std::move(files),
            .args = std::move(args),
            .logs = std::move(logs),
            .program = TREE_BINARY,
            .outOfMemory = OUT_OF_MEMORY};
}

const SweepCase CASES[] = {
    treeCase("SmallTreeText", smallTree, {"--by-file", "-p25", "-j", "2"}),
    treeCase("SmallTreeCsvWithLogs", smallTree, {"--format=csv", "--log", "-j", "2"},
             SMALL_TREE_LOGS),
    treeCase("SmallTreeJsonWithLogs", smallTree, {"--format=json", "-p", "--log", "-j", "2"},
             SMALL_TREE_LOGS),
    {.name = "SmallTreePage",
     .files = smallTree,
     .args = {"--format=html", "-p", "-j", "2"},
     .logs = {},
     .program = TREE_BINARY,
     .outOfMemory = OUT_OF_MEMORY,
     .environment = {"SOURCE_DATE_EPOCH=1798243200"}},
    treeCase("SmallTreeOnTheWalkAlone", smallTree, {"--format=csv", "--log", "-j", "1"},
             SMALL_TREE_LOGS),
    treeCase("ListWithProblems",
             [] {
                 std::vector<File> files = smallTree();
                 files.push_back({"list", "src/a.c\ngone.c\nsrc/b.asm\nnul\0.c\ninc/d.inc\n"s});
                 return files;
             },
             {"--format=json", "--log", "--files-from=list", "-j", "2"},
             {"src/a.log", "src/b.log", "inc/d.log", "gone.log"}),
    treeCase("LargeTreeCsvWithLogs", largeTree, {"--format=csv", "--log", "-j", "4"},
             {"big/large.log", "m0/f0.log", "m1/f9.log"}),
#if ZEMLO_TREE_HAS_GIT
    treeCase("ChangeBetweenFoldersJson", changedTree,
             {"--diff", "old", "new", "--format=json", "--by-dir", "-p"}),
#endif
};

class TreeAllocationFailure : public testing::TestWithParam<SweepCase> {};

TEST_P(TreeAllocationFailure, EndsInOutOfMemoryOrACompleteRun) {
    sweepFailingAllocations(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sweep, TreeAllocationFailure, testing::ValuesIn(CASES),
                         [](const auto& row) { return row.param.name; });

// A limit on the address space (ulimit -v) leaves a run of 16 threads short of addresses
// for stacks and heaps before memory itself runs out: threads that cannot be started, or
// cannot have a heap of their own, must not end the run in a signal, nor keep it waiting.
TEST(TreeAddressSpaceLimit, EndsInOutOfMemoryOrACompleteRun) {
    if (testingWindowsBuild())
        GTEST_SKIP() << "prlimit limits Linux processes";
    if (ZEMLO_TESTS_UNDER_SANITIZERS)
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
    constexpr std::int64_t MEBIBYTE = 1024 * 1024;
    const CaseFolder folder;
    for (const File& file : largeTree())
        folder.write(file.path, file.bytes);
    const std::vector<std::string> args = {"--format=csv", "-j", "16"};
    const RunResult complete = runProgram(TREE_BINARY, args, folder.path());
    ASSERT_EQ(complete.status, 0) << complete.err;
    for (std::int64_t limit = 32 * MEBIBYTE; limit <= 512 * MEBIBYTE; limit += 32 * MEBIBYTE) {
        SCOPED_TRACE("address space of " + std::to_string(limit / MEBIBYTE) + " MiB");
        StartedRun started = startZemlo({.args = args,
                                         .workDir = folder.path(),
                                         .limits = {"--as=" + std::to_string(limit)},
                                         .program = TREE_BINARY});
        const RunResult result = finishZemlo(started);
        if (result.status == 0) {
            expectBytes("standard output", result.out, complete.out);
            expectBytes("standard error", result.err, complete.err);
            continue;
        }
        EXPECT_EQ(sweep::howItEnded(result), "status 1");
        EXPECT_EQ(result.err, OUT_OF_MEMORY);
        EXPECT_TRUE(complete.out.starts_with(result.out)) << "not a part of a complete run's";
    }
}

} // namespace
} // namespace zemlo::e2e
