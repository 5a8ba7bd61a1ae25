/*
 * Builds small measured reports by hand and checks the folder rows and the file order made from
 * them. Helpers fill in a file's counts, reportOf sorts the files and adds up the totals, and
 * shown runs folderTree and treeOrder and flattens their entries to plain rows that compare and
 * print. The folder tests hold those rows, in order, against a written-out table, and the first
 * also adds the files up again from the rows themselves. The last test leaves the tree out and
 * checks fileOrder, which gives positions in the report's files.
 */
#include "tree/report/FolderTree.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

// The checked lines are program plus commented, with no empty ones, so cFile("a.c", 5, 2) has 7
// checked lines. A test that sorts by checked lines relies on this sum.
MeasuredFile cFile(std::string path, std::int64_t program, std::int64_t commented = 0) {
    return {
        std::move(path), SourceMode::CFamily, {{program + commented, commented, 0, program}, 0, 0}};
}

MeasuredFile asmFile(std::string path, std::int64_t program, std::int64_t messages = 0) {
    return {std::move(path), SourceMode::Assembler, {{program, 0, 0, program}, messages, 0}};
}

TreeReport reportOf(std::vector<MeasuredFile> files) {
    TreeReport report;
    report.files = std::move(files);
    // Byte order of the whole path, in which "." comes before "/": "src/b.asm" stands before
    // "src/b/a/z.h". The tests may therefore list their files in whatever order reads best.
    std::sort(report.files.begin(), report.files.end(),
              [](const MeasuredFile& a, const MeasuredFile& b) { return a.path < b.path; });
    for (const MeasuredFile& file : report.files)
        report.totals.of(file.mode).add(file.counts);
    return report;
}

struct Shown {
    std::string path;
    std::size_t depth;
    std::int64_t files;
    std::int64_t program;

    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& row) {
        return out << row.path << "@" << row.depth << " files " << row.files << " program "
                   << row.program;
    }
};

// The tree lives only in this call, so the rows copy the paths and numbers out of its entries
// instead of pointing to them. A file's row counts as one file, which lets files and folders share
// one row type.
std::vector<Shown> shown(const TreeReport& report, const ReportSettings& settings) {
    std::vector<Shown> rows;
    const FolderTree tree = folderTree(report, settings);
    for (const TreeEntry& entry : treeOrder(tree, report, true)) {
        if (entry.file != nullptr) {
            rows.push_back(
                {entry.file->path, entry.depth, 1, entry.file->counts.lines.programLines});
            continue;
        }
        const SyntaxTotals total = entry.folder->totals.total();
        rows.push_back({entry.folder->path, entry.depth, total.files, total.lines.programLines});
    }
    return rows;
}

// Each folder's totals are those of the files beneath it, at every depth: the rows that
// follow a folder in tree order, down to the next row no deeper than it.
void expectSumsOfTheirFiles(const std::vector<Shown>& rows, const std::vector<bool>& isFile) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (isFile[i])
            continue;
        std::int64_t files = 0;
        std::int64_t program = 0;
        // Rows in tree order put all that lies beneath a folder right after it, so the first row
        // no deeper ends the folder.
        for (std::size_t j = i + 1; j < rows.size() && rows[j].depth > rows[i].depth; ++j) {
            // Subfolder rows are passed over, since their files follow as rows of their own.
            // Counting both would give "src/a" in the first test 70 program lines (5 + 24 + 7 + 17
            // + 17) instead of 29.
            if (isFile[j]) {
                ++files;
                program += rows[j].program;
            }
        }
        SCOPED_TRACE(rows[i].path);
        EXPECT_EQ(rows[i].files, files);
        EXPECT_EQ(rows[i].program, program);
    }
}

TEST(FolderTree, RowsInTreeOrderEachTheSumOfItsFiles) {
    // Folders of the same name at different depths, and a file beside a folder.
    const TreeReport report =
        reportOf({cFile("src/a/x.c", 5), cFile("src/a/a/y.c", 7), asmFile("src/b.asm", 11),
                  cFile("src/b/a/z.h", 13), cFile("src/a/a/a/w.c", 17)});
    const ReportSettings settings{.byDirDepth = EVERY_DEPTH, .paths = {"src"}};
    const std::vector<Shown> rows = shown(report, settings);
    const std::vector<Shown> expected = {
        {"src", 0, 5, 53},       {"src/b.asm", 1, 1, 11},     {"src/a", 1, 3, 29},
        {"src/a/x.c", 2, 1, 5},  {"src/a/a", 2, 2, 24},       {"src/a/a/y.c", 3, 1, 7},
        {"src/a/a/a", 3, 1, 17}, {"src/a/a/a/w.c", 4, 1, 17}, {"src/b", 1, 1, 13},
        {"src/b/a", 2, 1, 13},   {"src/b/a/z.h", 3, 1, 13},
    };
    EXPECT_EQ(rows, expected);
    std::vector<bool> isFile;
    // A dot tells files from folders only because no folder in this test has one in its name; the
    // top folder "." of other tests would be taken for a file.
    for (const Shown& row : rows)
        isFile.push_back(row.path.find('.') != std::string::npos);
    expectSumsOfTheirFiles(rows, isFile);
}

// With depth 1, "a/b" and "a/b/c" get no row, yet their files still count in "a" (1 + 2 + 4 = 7)
// and are listed right under it at depth 2. With depth 0 only "." and the four files remain, five
// rows in all.
TEST(FolderTree, ADepthKeepsTheTotalsOfAllBeneath) {
    const TreeReport report =
        reportOf({cFile("a/b/c/d.c", 1), cFile("a/b/e.c", 2), cFile("a/f.c", 4), cFile("g.c", 8)});
    const ReportSettings settings{.byDirDepth = 1};
    const std::vector<Shown> expected = {
        {".", 0, 4, 15},        {"g.c", 1, 1, 8},     {"a", 1, 3, 7},
        {"a/b/c/d.c", 2, 1, 1}, {"a/b/e.c", 2, 1, 2}, {"a/f.c", 2, 1, 4},
    };
    EXPECT_EQ(shown(report, settings), expected);
    const ReportSettings topOnly{.byDirDepth = 0};
    EXPECT_EQ(shown(report, topOnly).front(), (Shown{".", 0, 4, 15}));
    EXPECT_EQ(shown(report, topOnly).size(), 5U);
}

// The tops come in path order, not in the order given, and "lib/" keeps its slash as written.
// Naming "tools/one.c" makes its folder "tools" the top. In "src" the file comes before the
// subfolder, although "src/sub" sorts before "src/z.c".
TEST(FolderTree, EachPathItsOwnTopAndANamedFileItsFolder) {
    const TreeReport report = reportOf({cFile("lib/x.c", 1), cFile("src/sub/y.c", 2),
                                        cFile("src/z.c", 4), cFile("tools/one.c", 8)});
    const ReportSettings settings{.byDirDepth = EVERY_DEPTH,
                                  .paths = {"src", "lib/", "tools/one.c"}};
    const std::vector<Shown> expected = {
        {"lib/", 0, 1, 1},    {"lib/x.c", 1, 1, 1},     {"src", 0, 2, 6},
        {"src/z.c", 1, 1, 4}, {"src/sub", 1, 1, 2},     {"src/sub/y.c", 2, 1, 2},
        {"tools", 0, 1, 8},   {"tools/one.c", 1, 1, 8},
    };
    EXPECT_EQ(shown(report, settings), expected);
}

TEST(FolderTree, OneFile) {
    const TreeReport report = reportOf({cFile("only.c", 3)});
    const std::vector<Shown> expected = {{".", 0, 1, 3}, {"only.c", 1, 1, 3}};
    EXPECT_EQ(shown(report, {.byDirDepth = EVERY_DEPTH}), expected);
}

// The cut drops "d", the smallest of four folders, but "." still counts its file: 5 + 5 + 9 + 1 +
// 2 = 22. It doesn't limit the rows as a whole, of which eight remain.
TEST(FolderTree, SortedBiggestFirstTiesByNameAndCutToTheTop) {
    const TreeReport report = reportOf({cFile("b/x.c", 5), cFile("a/y.c", 5), cFile("c/z.c", 9),
                                        cFile("c/w.c", 1), cFile("d/v.c", 2)});
    const ReportSettings settings{.byDirDepth = EVERY_DEPTH, .sort = SortKey::Program, .top = 3};
    const std::vector<Shown> expected = {
        {".", 0, 5, 22}, {"c", 1, 2, 10},    {"c/z.c", 2, 1, 9}, {"c/w.c", 2, 1, 1},
        {"a", 1, 1, 5},  {"a/y.c", 2, 1, 5}, {"b", 1, 1, 5},     {"b/x.c", 2, 1, 5},
    };
    EXPECT_EQ(shown(report, settings), expected);
}

TEST(FileOrder, EveryKeyBiggestFirstTiesByName) {
    const TreeReport report = reportOf(
        {cFile("b.c", 5, 1), cFile("a.c", 5, 2), asmFile("c.asm", 9, 3), cFile("d.c", 1, 0)});
    struct OrderCase {
        SortKey key;
        std::optional<std::size_t> top;
        std::vector<std::string> expected;
    };
    // Equal values fall back to the name, so a key that is the same for all files gives plain name
    // order. By checked lines c.asm has 9 and a.c 7, ahead of b.c with 6. The top count also cuts
    // when nothing is sorted, and one larger than the number of files, 9 of 4, keeps them all.
    const std::vector<OrderCase> cases = {
        {SortKey::Name, std::nullopt, {"a.c", "b.c", "c.asm", "d.c"}},
        {SortKey::Program, std::nullopt, {"c.asm", "a.c", "b.c", "d.c"}},
        {SortKey::Commented, std::nullopt, {"a.c", "b.c", "c.asm", "d.c"}},
        {SortKey::Messages, std::nullopt, {"c.asm", "a.c", "b.c", "d.c"}},
        {SortKey::Checked, 2, {"c.asm", "a.c"}},
        {SortKey::Files, 3, {"a.c", "b.c", "c.asm"}},
        {SortKey::Price, std::nullopt, {"a.c", "b.c", "c.asm", "d.c"}}, // all $0 at 10 cents
        {SortKey::None, 1, {"a.c"}},
        {SortKey::Empty, 9, {"a.c", "b.c", "c.asm", "d.c"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        std::vector<std::string> paths;
        for (const std::size_t file : fileOrder(report, {.sort = c.key, .top = c.top}))
            paths.push_back(report.files[file].path);
        EXPECT_EQ(paths, c.expected);
    }
}

} // namespace
} // namespace zemlo
