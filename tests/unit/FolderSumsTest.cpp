#include "tree/measure/FolderSums.h"

#include "tree/report/FolderTree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zemlo {
namespace {

MeasuredFile fileOf(std::string path, SourceMode mode, std::int64_t program, std::int64_t commented,
                    std::int64_t messages) {
    return {std::move(path), mode, {{program + commented + 1, commented, 1, program}, messages, 0}};
}

// A folder's row as the reports show it: every count of each syntax.
struct FolderShown {
    std::string path;
    std::size_t depth;
    std::vector<std::int64_t> counts;

    friend bool operator==(const FolderShown&, const FolderShown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const FolderShown& row) {
        out << row.path << "@" << row.depth;
        for (const std::int64_t count : row.counts)
            out << " " << count;
        return out;
    }
};

std::vector<std::int64_t> countsOf(const SyntaxTotals& totals) {
    return {totals.files,
            totals.lines.checkedLines,
            totals.lines.commentedLines,
            totals.lines.emptyLines,
            totals.lines.programLines,
            totals.messages};
}

std::vector<FolderShown> folderRows(const TreeReport& report, const ReportSettings& settings) {
    std::vector<FolderShown> rows;
    const FolderTree tree = folderTree(report, settings);
    for (const TreeEntry& entry : treeOrder(tree, report, false)) {
        std::vector<std::int64_t> counts = countsOf(entry.folder->totals.cFamily);
        const std::vector<std::int64_t> assembler = countsOf(entry.folder->totals.assembler);
        counts.insert(counts.end(), assembler.begin(), assembler.end());
        rows.push_back({entry.folder->path, entry.depth, std::move(counts)});
    }
    return rows;
}

TreeReport listed(std::vector<MeasuredFile> files) {
    TreeReport report;
    report.files = std::move(files);
    std::sort(report.files.begin(), report.files.end(),
              [](const MeasuredFile& a, const MeasuredFile& b) { return a.path < b.path; });
    return report;
}

// The files summed as a run's threads sum them: dealt out to three in turn, each taking
// them in an order of its own, merged at the end.
TreeReport summed(const std::vector<MeasuredFile>& files, const std::vector<std::string>& paths) {
    std::vector<MeasuredFile> shuffled = files;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(24));
    std::vector<FolderSums> threads(3);
    for (std::size_t i = 0; i < shuffled.size(); ++i)
        threads[i % threads.size()].add(shuffled[i].path, paths, shuffled[i].mode,
                                        shuffled[i].counts);
    FolderSums all;
    for (FolderSums& thread : threads)
        all.merge(std::move(thread));
    TreeReport report;
    report.folderSums = std::move(all).sorted();
    return report;
}

// The files summed as a run sums them: the walk makes each file's sum in the order found,
// and three threads add to the sums at once, each file's counts once. A file that could not
// be measured has its sum made but gets no counts; a folder of such files alone shows no row.
TreeReport summedTogether(const std::vector<MeasuredFile>& files,
                          const std::vector<std::string>& paths) {
    FolderSums sums;
    std::vector<FolderSum*> sumOf;
    for (const MeasuredFile& file : files) {
        sumOf.push_back(&sums.sumFor(file.path, paths));
        // Before the folder's other names, so that it is the sum's first path.
        const std::string besideIt = file.path.substr(0, file.path.rfind('/') + 1) + "!gone.c";
        static_cast<void>(sums.sumFor(besideIt, paths));
    }
    const std::vector<std::string> unreadable = {"gone/x.c", "gone/deeper/y.c"};
    for (const std::string& path : unreadable)
        static_cast<void>(sums.sumFor(path, paths));
    std::vector<std::thread> threads;
    constexpr std::size_t THREADS = 3;
    for (std::size_t thread = 0; thread < THREADS; ++thread) {
        threads.emplace_back([&, thread] {
            for (std::size_t i = thread; i < files.size(); i += THREADS)
                FolderSums::addTogether(*sumOf[i], files[i].mode, files[i].counts);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    TreeReport report;
    report.folderSums = std::move(sums).sorted();
    return report;
}

// Folders of the same names at several depths, files of both syntaxes beside folders, and
// folders that hold only folders.
std::vector<MeasuredFile> mixedTree() {
    std::vector<MeasuredFile> files;
    const std::vector<std::string> paths = {
        "src/a/x.c",     "src/a/a/y.c", "src/b.asm", "src/b/a/z.h",   "src/a/a/a/w.c",
        "src/a/a/v.inc", "lib/x.c",     "lib/a/y.c", "tools/one.c",   "tools/two.asm",
        "top.c",         "src/b/c.asm", "src/a/b.c", "deep/1/2/3/4.c"};
    std::int64_t n = 1;
    for (const std::string& path : paths) {
        const SourceMode mode = path.ends_with(".c") || path.ends_with(".h")
                                    ? SourceMode::CFamily
                                    : SourceMode::Assembler;
        files.push_back(fileOf(path, mode, n * 3, n % 4, n % 3));
        ++n;
    }
    return files;
}

// Whatever the depth, PATHs, order and cut, the folder rows made from the folders' sums are
// those made from every file.
TEST(FolderSums, TheSameFolderRowsAsTheFiles) {
    struct SumsCase {
        std::string name;
        ReportSettings settings;
    };
    const std::vector<SumsCase> cases = {
        {"every level of the current folder", {.byDirDepth = EVERY_DEPTH}},
        {"the top alone", {.byDirDepth = 0}},
        {"one level", {.byDirDepth = 1}},
        {"two levels", {.byDirDepth = 2}},
        {"PATHs, one with a separator at its end",
         {.byDirDepth = EVERY_DEPTH, .paths = {"src", "lib/", "deep/1"}}},
        // A file named as a PATH makes its folder a top of its own, which the other files of
        // that folder, found under another PATH, do not share.
        {"a file named beside the others of its folder",
         {.byDirDepth = EVERY_DEPTH, .paths = {"src", "src/a/a/y.c", "tools/one.c"}}},
        {"a named file, one level", {.byDirDepth = 1, .paths = {"src/a/x.c", "src", "top.c"}}},
        {"biggest first, cut to two",
         {.byDirDepth = EVERY_DEPTH, .sort = SortKey::Program, .top = 2}},
        {"by messages", {.byDirDepth = 2, .sort = SortKey::Messages}},
        {"by price at a rate", {.rateCents = 40, .byDirDepth = 1, .sort = SortKey::Price}},
    };
    const std::vector<MeasuredFile> files = mixedTree();
    for (const SumsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The files that lie in a PATH or are one.
        std::vector<MeasuredFile> found;
        for (const MeasuredFile& file : files) {
            bool under = c.settings.paths.empty();
            for (const std::string& path : c.settings.paths)
                under = under || file.path == path ||
                        file.path.starts_with(path.ends_with('/') ? path : path + "/");
            if (under)
                found.push_back(file);
        }
        const std::vector<FolderShown> expected = folderRows(listed(found), c.settings);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(folderRows(summed(found, c.settings.paths), c.settings), expected);
        EXPECT_EQ(folderRows(summedTogether(found, c.settings.paths), c.settings), expected);
    }
}

TEST(FolderSums, EachFolderHoldsItsOwnFilesAndStandsForTheLeastPath) {
    FolderSums first;
    FolderSums second;
    const std::vector<std::string> paths = {"a", "a/named.c"};
    first.add("a/z.c", paths, SourceMode::CFamily, {{2, 0, 0, 2}, 0, 0});
    first.add("a/b.asm", paths, SourceMode::Assembler, {{3, 1, 0, 2}, 1, 0});
    second.add("a/m.c", paths, SourceMode::CFamily, {{4, 0, 0, 4}, 0, 0});
    second.add("a/named.c", paths, SourceMode::CFamily, {{5, 0, 0, 5}, 0, 0});
    first.add("a/sub/z.c", paths, SourceMode::CFamily, {{7, 0, 0, 7}, 0, 0});
    second.add("a/sub/c.c", paths, SourceMode::CFamily, {{1, 0, 0, 1}, 0, 0});
    first.merge(std::move(second));
    const std::vector<FolderSum> sums = std::move(first).sorted();
    ASSERT_EQ(sums.size(), 3U);
    EXPECT_EQ(sums[0].firstPath, "a/b.asm");
    EXPECT_EQ(sums[0].totals.cFamily.files, 2);
    EXPECT_EQ(sums[0].totals.cFamily.lines.checkedLines, 6);
    EXPECT_EQ(sums[0].totals.assembler.messages, 1);
    EXPECT_EQ(sums[1].firstPath, "a/named.c");
    EXPECT_EQ(sums[1].totals.total().files, 1);
    EXPECT_EQ(sums[2].firstPath, "a/sub/c.c");
    EXPECT_EQ(sums[2].totals.cFamily.lines.programLines, 8);
}

} // namespace
} // namespace zemlo
