// Which files zemlo-tree measures: suffixes, --ext, hidden entries, links and lists.

#include "TreeTesting.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// Only the last suffix decides: x.pb.h is measured as C, while c.orig is not measured. The files
// f.cc and start.S hold countable lines, so they show up as soon as --ext maps their suffixes.
const std::vector<File> MIXED_SUFFIXES = {
    {"a.c", C_LINE},      {"b.H", C_LINE},        {"c.cpp", C_LINE},  {"d.asm", ASM_LINE},
    {"E.INC", ASM_LINE},  {"x.pb.h", C_LINE},     {"f.cc", C_LINE},   {"start.S", ASM_LINE},
    {"notes.txt", "x\n"}, {"Makefile", "all:\n"}, {"c.orig", C_LINE},
};

TEST(TreeSelection, SuffixesInAnyCaseAndMappedOnes) {
    // Rows come in byte order of their paths, so E.INC stands before a.c. Naming "." puts "./"
    // before every path, and naming nothing adds no prefix. The mapping is given as a lower-case s
    // and still selects start.S, so mapped suffixes ignore case too.
    checkTreeCases({
        {.name = "the five suffixes, in any case",
         .args = {"--format=csv"},
         .files = MIXED_SUFFIXES,
         .out = CSV_HEADER + oneLineRow("E.INC", "asm") + oneLineRow("a.c", "c") +
                oneLineRow("b.H", "c") + oneLineRow("c.cpp", "c") + oneLineRow("d.asm", "asm") +
                oneLineRow("x.pb.h", "c")},
        {.name = "--ext adds suffixes",
         .args = {"--format=csv", "--ext", "cc=c", "--ext=s=asm", "."},
         .files = MIXED_SUFFIXES,
         .out = CSV_HEADER + oneLineRow("./E.INC", "asm") + oneLineRow("./a.c", "c") +
                oneLineRow("./b.H", "c") + oneLineRow("./c.cpp", "c") +
                oneLineRow("./d.asm", "asm") + oneLineRow("./f.cc", "c") +
                oneLineRow("./start.S", "asm") + oneLineRow("./x.pb.h", "c")},
        {.name = "a named file whose suffix selects nothing is skipped",
         .args = {"--format=csv", "notes.txt", "a.c", "Makefile"},
         .files = MIXED_SUFFIXES,
         .out = CSV_HEADER + oneLineRow("a.c", "c")},
    });
}

TEST(TreeSelection, BackslashEndsAPathComponentOnWindows) {
    if (!testingWindowsBuild())
        GTEST_SKIP() << "a backslash is a character of a name elsewhere";
    // The folder sub.c is walked in spite of its suffix. A path keeps the spelling of the argument
    // and the walk adds names after a slash, so the one file, reached in two ways, gives two rows.
    // The slash sorts before the backslash.
    checkTreeCases({{.name = "a folder and a file named with backslashes",
                     .args = {"--format=csv", "src\\sub.c", "src\\sub.c\\a.asm"},
                     .files = {{"src/sub.c/a.asm", ASM_LINE}, {"src/sub.c/README", "x\n"}},
                     .out = CSV_HEADER + oneLineRow("src\\sub.c/a.asm", "asm") +
                            oneLineRow("src\\sub.c\\a.asm", "asm")}});
}

TEST(TreeSelection, HiddenEntriesOnlyWhenAskedOrNamed) {
    // Hidden names occur here as a file, as a folder, and as .git, which has a rule of its own:
    // --hidden alone does not open it.
    const std::vector<File> files = {
        {"src/a.c", C_LINE},        {"src/.b.c", C_LINE}, {".git/c.c", C_LINE},
        {"src/.cache/d.c", C_LINE}, {"e.asm", ASM_LINE},
    };
    // Naming a hidden entry is enough to measure it without --hidden, and a named .git is walked
    // although a walk from above passes it by.
    checkTreeCases({
        {.name = "skipped while walking",
         .args = {"--format=csv"},
         .files = files,
         .out = CSV_HEADER + oneLineRow("e.asm", "asm") + oneLineRow("src/a.c", "c")},
        {.name = "walked with --hidden, but for .git",
         .args = {"--format=csv", "--hidden"},
         .files = files,
         .out = CSV_HEADER + oneLineRow("e.asm", "asm") + oneLineRow("src/.b.c", "c") +
                oneLineRow("src/.cache/d.c", "c") + oneLineRow("src/a.c", "c")},
        {.name = "walked with --hidden and --no-ignore, .git too",
         .args = {"--format=csv", "--hidden", "--no-ignore"},
         .files = files,
         .out = CSV_HEADER + oneLineRow(".git/c.c", "c") + oneLineRow("e.asm", "asm") +
                oneLineRow("src/.b.c", "c") + oneLineRow("src/.cache/d.c", "c") +
                oneLineRow("src/a.c", "c")},
        {.name = "a hidden folder named on the command line",
         .args = {"--format=csv", ".git", "src/.b.c"},
         .files = files,
         .out = CSV_HEADER + oneLineRow(".git/c.c", "c") + oneLineRow("src/.b.c", "c")},
    });
}

TEST(TreeSelection, LinksAreNotFollowedWhileWalking) {
    if (testingWindowsBuild())
        GTEST_SKIP() << "wine shows a Windows program the files behind links, not links";
    const std::vector<File> files = {{"top/a.c", C_LINE}, {"elsewhere/b.c", C_LINE}};
    // Following loop would lead back to the folder that holds top, and self to top itself, so a
    // walk that followed them would come round again. The target of dangling.c does not exist, so
    // trying to read it would fail.
    const std::vector<Link> links = {{"top/loop", ".."},
                                     {"top/self", "."},
                                     {"top/there", "../elsewhere"},
                                     {"top/link.c", "a.c"},
                                     {"top/dangling.c", "missing.c"}};
    // A link that is named is reported under its own path, not its target's: top/there/b.c rather
    // than elsewhere/b.c.
    checkTreeCases({
        {.name = "a loop, a folder and files behind links",
         .args = {"--format=csv", "top"},
         .files = files,
         .links = links,
         .out = CSV_HEADER + oneLineRow("top/a.c", "c")},
        {.name = "links named on the command line are followed",
         .args = {"--format=csv", "top/link.c", "top/there"},
         .files = files,
         .links = links,
         .out = CSV_HEADER + oneLineRow("top/link.c", "c") + oneLineRow("top/there/b.c", "c")},
    });
}

TEST(TreeSelection, FilesFromAListOrStandardInput) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL bytes: nul.txt holds all 20 bytes, where a plain literal would
    // end at the first NUL, after 15. In lines.txt the empty line is passed over, and README,
    // which is not in the tree, raises no message because its name selects no syntax.
    const std::vector<File> files = {
        {"a.c", C_LINE},
        {"sub dir/b c.asm", ASM_LINE},
        {"unlisted.c", C_LINE},
        {"lines.txt", "a.c\nREADME\n\nsub dir/b c.asm\n"},
        {"nul.txt", "sub dir/b c.asm\0a.c\0"s},
    };
    // One expected text serves both lists although nul.txt names the files in the opposite order,
    // since rows are sorted by path. The file unlisted.c has no row: a list takes the place of
    // walking the folder.
    const std::string both =
        CSV_HEADER + oneLineRow("a.c", "c") + oneLineRow("sub dir/b c.asm", "asm");
    // A missing file whose suffix does select a syntax, like gone.c, gives a message and status 1,
    // yet the names after it are still measured. A list that cannot be read also gives status 1,
    // and the report is then the header alone.
    checkTreeCases({
        {.name = "one name a line",
         .args = {"--format=csv", "--files-from=lines.txt"},
         .files = files,
         .out = both},
        {.name = "NUL-separated on standard input",
         .args = {"--format=csv", "--files-from", "-", "-0"},
         .files = files,
         .out = both,
         .input = "nul.txt"},
        {.name = "a list that cannot be read",
         .args = {"--format=csv", "--files-from=missing.txt"},
         .files = files,
         .out = CSV_HEADER,
         .err = "zemlo-tree: missing.txt: No such file or directory\n",
         .status = 1},
        {.name = "a listed file that is missing",
         .args = {"--format=csv", "--files-from=-"},
         .files = {{"a.c", C_LINE}, {"list", "gone.c\na.c\n"}},
         .out = CSV_HEADER + oneLineRow("a.c", "c"),
         .err = "zemlo-tree: gone.c: No such file or directory\n",
         .status = 1,
         .input = "list"},
    });
}

} // namespace
} // namespace zemlo::e2e
