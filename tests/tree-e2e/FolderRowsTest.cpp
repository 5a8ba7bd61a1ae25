// zemlo-tree --by-dir: a row for each folder that holds a measured file, with the totals of
// everything beneath it, in tree order, in every format.

#include "TreeTesting.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zemlo::e2e {
namespace {

// Two lines of each file, so that every count shows; empty folders hold no row.
const std::vector<File> FOLDER_TREE = {
    {"src/a.c", "// c\nint x;\n"},
    {"src/lib/b.h", "int y;\n\n"},
    {"src/lib/lib/c.asm", "; a\nmov ax,1\n"},
    {"top.asm", ASM_LINE},
};
// Made on disk next to the files, yet absent from the expected tables: a folder without a measured
// file beneath it gets no row.
const std::vector<std::string> EMPTY_FOLDERS = {"empty", "src/empty"};

// The sums of the whole tree. The C family has a.c and b.h with two lines each, the assembler
// c.asm with two and top.asm with one: 4 + 3 = 7 checked. They do not depend on how the folders
// are shown, so two cases share them.
const std::string TOTALS = "    2        4          1      1        2     0         0  C family\n"
                           "    2        3          1      0        2     0         0  assembler\n"
                           "    4        7          2      1        4     0         0  total\n";

// A folder's row counts everything beneath it, also what lies below the depth shown. With
// --by-dir=1 src/lib has no row, and its files stand directly under src, one level in. Files come
// before the folders beside them, which puts top.asm ahead of src. When several PATHs are given,
// "." holds only the file named at the top, 1 of the 3 in total, and src/lib starts again without
// an indent.
TEST(TreeFolderRows, TheTextTableInTreeOrder) {
    checkTreeCases({
        {.name = "every level, indented",
         .args = {"--by-dir"},
         .files = FOLDER_TREE,
         .folders = EMPTY_FOLDERS,
         .out = TEXT_HEADER +
                "    4        7          2      1        4     0         0  .\n"
                "    3        6          2      1        3     0         0    src\n"
                "    2        4          1      1        2     0         0      src/lib\n"
                "    1        2          1      0        1     0         0        src/lib/lib\n" +
                TOTALS},
        {.name = "down to a depth, the files nested",
         .args = {"--by-dir=1", "--by-file"},
         .files = FOLDER_TREE,
         .folders = EMPTY_FOLDERS,
         .out =
             TEXT_HEADER +
             "    4        7          2      1        4     0         0  .\n"
             "    1        1          0      0        1     0         0    top.asm\n"
             "    3        6          2      1        3     0         0    src\n"
             "    1        2          1      0        1     0         0      src/a.c\n"
             "    1        2          0      1        1     0         0      src/lib/b.h\n"
             "    1        2          1      0        1     0         0      src/lib/lib/c.asm\n" +
             TOTALS},
        {.name = "each PATH a top of its own, with a price",
         .args = {"--by-dir", "-p", "src/lib", "top.asm"},
         .files = FOLDER_TREE,
         .out = "files  checked  commented  empty  program  none  messages  price  name\n"
                "    1        1          0      0        1     0         0     $0  .\n"
                "    2        4          1      1        2     0         0     $0  src/lib\n"
                "    1        2          1      0        1     0         0     $0    src/lib/lib\n"
                "    1        2          0      1        1     0         0     $0  C family\n"
                "    2        3          1      0        2     0         0     $0  assembler\n"
                "    3        5          1      1        3     0         0     $0  total\n"},
        {.name = "one file",
         .args = {"--by-dir", "--by-file"},
         .files = {{"only.c", C_LINE}},
         .out = TEXT_HEADER +
                "    1        1          0      0        1     0         0  .\n"
                "    1        1          0      0        1     0         0    only.c\n"
                "    1        1          0      0        1     0         0  C family\n"
                "    0        0          0      0        0     0         0  assembler\n"
                "    1        1          0      0        1     0         0  total\n"},
        {.name = "a depth that is no number",
         .args = {"--by-dir=deep"},
         .err = "zemlo-tree: --by-dir=deep: the depth must be a number of levels, 0 or more\n"
                "Try 'zemlo-tree --help' for more information.\n",
         .status = 2},
    });
}

// Each folder has a row for c, asm and total, zeros included, while a file has only the row of its
// syntax. The depth counts from the PATH, so src is 0 here and its own files are 1. There are no
// closing totals, as the rows of src already hold them.
TEST(TreeFolderRows, CsvRowsOfTheirOwn) {
    checkTreeCases({{.name = "three rows a folder, the files in tree order",
                     .args = {"--by-dir", "--format=csv", "src"},
                     .files = FOLDER_TREE,
                     .out = "kind,path,depth,syntax,files,checked,commented,empty,program,none,"
                            "messages\r\n"
                            "folder,src,0,c,2,4,1,1,2,0,0\r\n"
                            "folder,src,0,asm,1,2,1,0,1,0,0\r\n"
                            "folder,src,0,total,3,6,2,1,3,0,0\r\n"
                            "file,src/a.c,1,c,1,2,1,0,1,0,0\r\n"
                            "folder,src/lib,1,c,1,2,0,1,1,0,0\r\n"
                            "folder,src/lib,1,asm,1,2,1,0,1,0,0\r\n"
                            "folder,src/lib,1,total,2,4,1,1,2,0,0\r\n"
                            "file,src/lib/b.h,2,c,1,2,0,1,1,0,0\r\n"
                            "folder,src/lib/lib,2,c,0,0,0,0,0,0,0\r\n"
                            "folder,src/lib/lib,2,asm,1,2,1,0,1,0,0\r\n"
                            "folder,src/lib/lib,2,total,1,2,1,0,1,0,0\r\n"
                            "file,src/lib/lib/c.asm,3,asm,1,2,1,0,1,0,0\r\n"}});
}

// A row as the sums are checked: how deep it lies, whether it is a file's, and its counts.
struct SumRow {
    // Comparable only within one report. It need not start at 0, but a row beneath a folder must
    // be deeper than that folder.
    std::size_t depth;
    bool file;
    // The seven count columns from files to messages, in the order of the report. A file's row has
    // 1 for files, so the file count is summed like the others.
    std::vector<std::int64_t> counts;
};

// Each folder's counts equal the sums of the file rows beneath it, down to the next row
// no deeper than it.
void expectFolderSums(const std::vector<SumRow>& rows) {
    std::size_t folders = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].file)
            continue;
        ++folders;
        std::vector<std::int64_t> sums(rows[i].counts.size(), 0);
        // Stops at the first row that is as deep as the folder or less deep. For depths 0 1 2 2 1,
        // the folder in second place takes in the two rows of depth 2 and ends at the last one.
        for (std::size_t j = i + 1; j < rows.size() && rows[j].depth > rows[i].depth; ++j) {
            // The folders further down are skipped, since their files are added one by one and
            // would otherwise count twice.
            if (!rows[j].file)
                continue;
            for (std::size_t k = 0; k < sums.size(); ++k)
                sums[k] += rows[j].counts[k];
        }
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].counts, sums);
    }
    // Guards against a parser that found no rows, which would pass the loop. The tree has seven
    // folders and ".".
    EXPECT_GT(folders, 5U);
}

// Folders of the same names at several depths, a file beside each.
std::vector<File> nestedTree() {
    std::vector<File> files;
    const std::vector<std::string> folders = {"a", "a/a", "a/a/a", "a/b", "b", "b/a", "b/a/b"};
    int n = 0;
    for (const std::string& folder : folders) {
        // The sizes grow with n, so a file added to the wrong folder changes the sums: f0.c has 3
        // lines and f2.c has 9.
        files.push_back({folder + "/f" + std::to_string(n) + ".c", repeat("x;\n// c\n\n", n + 1)});
        // With n at 0 this is an empty file, which still counts as a file.
        files.push_back({folder + "/g" + std::to_string(n) + ".asm", repeat("; c\nnop\n", n)});
        ++n;
    }
    return files;
}

RunResult runIn(const CaseFolder& folder, const std::vector<std::string>& args) {
    return runProgram(TREE_BINARY, args, folder.path());
}

// Leaves the stream right behind the last number, where the text parser picks up the name. A cell
// that is no number leaves zeros in its place and after it, which then show up as a wrong sum.
std::vector<std::int64_t> numbersOf(std::istringstream& cells, std::size_t count) {
    std::vector<std::int64_t> numbers(count);
    for (std::int64_t& number : numbers)
        cells >> number;
    return numbers;
}

// Reads each format back with a small parser of its own and checks the same rule on the numbers
// printed. Text, Markdown and CSV go through SumRow; JSON has paths to go by and is summed
// directly.
TEST(TreeFolderRows, EachFolderTheSumOfItsFilesInEveryFormat) {
    CaseFolder folder;
    for (const File& file : nestedTree())
        folder.write(file.path, file.bytes);
    {
        SCOPED_TRACE("text");
        const RunResult text = runIn(folder, {"--by-dir", "--by-file"});
        std::vector<SumRow> rows;
        std::istringstream lines(text.out);
        std::string line;
        std::getline(lines, line); // the header
        // The first of the closing totals ends the folder rows. Read further, they would pass for
        // folders.
        while (std::getline(lines, line) && !line.ends_with("C family")) {
            std::istringstream cells(line);
            SumRow row{0, false, numbersOf(cells, 7)};
            // After the numbers, two blanks and then two more for each level.
            const std::string rest = line.substr(static_cast<std::size_t>(cells.tellg()));
            // A depth of 1 puts the name at position 4 of the rest: (4 - 2) / 2 = 1.
            row.depth = (rest.find_first_not_of(' ') - 2) / 2;
            // Told by the ending alone, which works because no folder in nestedTree has a dot in
            // its name.
            row.file = rest.ends_with(".c") || rest.ends_with(".asm");
            rows.push_back(row);
        }
        expectFolderSums(rows);
    }
    {
        SCOPED_TRACE("markdown");
        const RunResult markdown = runIn(folder, {"--by-dir", "--by-file", "--format=markdown"});
        std::vector<SumRow> rows;
        std::istringstream lines(markdown.out);
        std::string line;
        std::getline(lines, line); // the header and the alignments
        std::getline(lines, line);
        while (std::getline(lines, line) && line.find("C family") == std::string::npos) {
            // A copy, because the bars are still needed in line to find the name.
            std::string numbers = line;
            std::replace(numbers.begin(), numbers.end(), '|', ' ');
            std::istringstream cells(numbers);
            SumRow row{0, false, numbersOf(cells, 7)};
            // The row's closing bar has no blank after it, so the last "| " is the one before the
            // name. The name keeps its " |" at the end, which the checks of its ending include.
            const std::string name = line.substr(line.rfind("| ") + 2);
            // One &emsp; stands for one level. Moving on by its 6 characters keeps the search from
            // finding the same one again.
            for (std::size_t at = 0; (at = name.find("&emsp;", at)) != std::string::npos; at += 6)
                ++row.depth;
            row.file = name.ends_with(".c |") || name.ends_with(".asm |");
            rows.push_back(row);
        }
        expectFolderSums(rows);
    }
    {
        SCOPED_TRACE("csv");
        const RunResult csv = runIn(folder, {"--by-dir", "--format=csv"});
        std::vector<SumRow> rows;
        std::istringstream lines(csv.out);
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            // Lets the cells be read with >>. This holds as long as no cell is empty and no path
            // contains a blank or a comma.
            std::replace(line.begin(), line.end(), ',', ' ');
            std::istringstream cells(line);
            std::string kind, path, syntax;
            std::size_t depth = 0;
            cells >> kind >> path >> depth >> syntax;
            // Of a folder's three rows only the total is kept, as the sums run over files of both
            // syntaxes. A file's row has no total and is always taken.
            if (syntax != "total" && kind == "folder")
                continue;
            rows.push_back({depth, kind == "file", numbersOf(cells, 7)});
        }
        expectFolderSums(rows);
    }
    {
        SCOPED_TRACE("json");
        const RunResult json = runIn(folder, {"--by-dir", "--format=json"});
        const nlohmann::json report = nlohmann::json::parse(json.out);
        std::size_t folders = 0;
        for (const nlohmann::json& row : report["folders"]) {
            const std::string path = row["path"];
            std::int64_t checked = 0;
            std::int64_t files = 0;
            for (const nlohmann::json& file : report["files"]) {
                const std::string filePath = file["path"];
                // The slash keeps out a neighbour whose name only begins the same. "." is no
                // prefix of the paths, so it is handled apart.
                if (path == "." || filePath.starts_with(path + "/")) {
                    checked += file["checked"].get<std::int64_t>();
                    ++files;
                }
            }
            SCOPED_TRACE(path);
            EXPECT_EQ(row["total"]["checked"], checked);
            EXPECT_EQ(row["total"]["files"], files);
            ++folders;
        }
        // Seven folders and ".": a folder missing from the report would not be noticed by the
        // loop.
        EXPECT_EQ(folders, 8U);
    }
}

// The table's rows without those of the files: text rows end in a file's name, Markdown rows
// in a file's name and " |".
std::string withoutFileRows(const std::string& table) {
    std::string kept;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        // Cuts the bar off a Markdown row so that one test of the ending serves both tables.
        // Headers, folders and totals have other endings and stay.
        const std::string name = line.ends_with(" |") ? line.substr(0, line.size() - 2) : line;
        if (!name.ends_with(".c") && !name.ends_with(".asm"))
            kept += line + "\n";
    }
    return kept;
}

// Without --by-file the folders' totals are summed while the files are measured, with it
// they are made from the files' rows: the same folder rows either way, in both tables.
TEST(TreeFolderRows, SummedWhileMeasuringAsFromTheFilesRows) {
    CaseFolder folder;
    for (const File& file : nestedTree())
        folder.write(file.path, file.bytes);
    // Depths, sorting, prices, a single thread, and PATHs that overlap: a/a/f1.c also lies beneath
    // a, and b/a/ ends in a slash.
    const std::vector<std::vector<std::string>> runs = {
        {"--by-dir"},
        {"--by-dir=0"},
        {"--by-dir=1"},
        {"--by-dir=2", "--sort=program", "--top=2"},
        {"--by-dir", "a", "b/a/", "a/a/f1.c"},
        {"--by-dir=1", "-p", "--sort=price", "a/a/a/f2.c", "a"},
        {"--by-dir", "-j1", "--sort=messages"},
    };
    for (const std::string format : {"--format=text", "--format=markdown"}) {
        // Taken by value, since the options are appended to it and the next format needs the list
        // as it was.
        for (std::vector<std::string> args : runs) {
            args.push_back(format);
            SCOPED_TRACE(testing::PrintToString(args));
            const RunResult summed = runIn(folder, args);
            // Added only after the first run, so the two runs differ in nothing else.
            args.push_back("--by-file");
            const RunResult listed = runIn(folder, args);
            EXPECT_EQ(summed.status, 0);
            EXPECT_EQ(summed.err, "");
            // Shows that --by-file did add rows; otherwise the comparison below would set a table
            // against itself.
            EXPECT_NE(summed.out, listed.out);
            EXPECT_EQ(summed.out, withoutFileRows(listed.out));
        }
    }
}

} // namespace
} // namespace zemlo::e2e
