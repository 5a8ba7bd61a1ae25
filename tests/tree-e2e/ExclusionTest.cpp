// What zemlo-tree leaves out without git: .gitignore and .zemloignore files, --exclude,
// --exclude-from and --no-ignore, and files named by the user.

#include "TreeTesting.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// Checks which files of a tree zemlo-tree leaves out when ignore files and the user's own patterns
// have a say. The cases run through checkTreeCases and mostly share this one tree, so a file
// missing from the expected CSV is one that a pattern took away. The first test covers the ignore
// files alone, with --no-ignore and with files named; the second adds --exclude and
// --exclude-from, which also reach files that are named or listed. A change to this tree shifts
// the expected rows of several cases at once.
const std::vector<File> IGNORED_TREE = {
    {".gitignore", "build/\n*.inc\n"},
    {".zemloignore", "gen/\n!keep.inc\n"},
    {"a.c", C_LINE},
    {"x.inc", ASM_LINE},
    {"keep.inc", ASM_LINE},
    {"build/b.c", C_LINE},
    {"src/gen/g.c", C_LINE},
    {"src/s.asm", ASM_LINE},
    {"src/.gitignore", "!*.inc\n"},
    {"src/t.inc", ASM_LINE},
    {"src/lib/.zemloignore", "*.asm\n"},
    {"src/lib/l.asm", ASM_LINE},
    {"src/lib/l.c", C_LINE},
};

TEST(TreeExclusion, IgnoreFilesOutsideGit) {
    checkTreeCases({
        {.name = ".gitignore and .zemloignore files, nearest first",
         .args = {"--format=csv"},
         .files = IGNORED_TREE,
         .out = CSV_HEADER + oneLineRow("a.c", "c") + oneLineRow("keep.inc", "asm") +
                oneLineRow("src/lib/l.c", "c") + oneLineRow("src/s.asm", "asm") +
                oneLineRow("src/t.inc", "asm")},
        {.name = "a PATH below: the ignore files inside it alone",
         .args = {"--format=csv", "src/lib"},
         .files = IGNORED_TREE,
         .out = CSV_HEADER + oneLineRow("src/lib/l.c", "c")},
        {.name = "--no-ignore reads none of them",
         .args = {"--format=csv", "--no-ignore"},
         .files = IGNORED_TREE,
         .out = CSV_HEADER + oneLineRow("a.c", "c") + oneLineRow("build/b.c", "c") +
                oneLineRow("keep.inc", "asm") + oneLineRow("src/gen/g.c", "c") +
                oneLineRow("src/lib/l.asm", "asm") + oneLineRow("src/lib/l.c", "c") +
                oneLineRow("src/s.asm", "asm") + oneLineRow("src/t.inc", "asm") +
                oneLineRow("x.inc", "asm")},
        {.name = "files named are measured whatever the ignore files say",
         .args = {"--format=csv", "build/b.c", "x.inc"},
         .files = IGNORED_TREE,
         .out = CSV_HEADER + oneLineRow("build/b.c", "c") + oneLineRow("x.inc", "asm")},
    });
}

// Lines that say nothing, of at least so many bytes in all.
std::string manyCommentLines(std::size_t bytes) {
    // Adds whole lines until the size is reached, so the text ends in a line feed and may run over
    // by up to 26 bytes. A pattern put behind it starts on a line of its own.
    std::string text;
    while (text.size() < bytes)
        text += "# a line that says nothing\n";
    return text;
}

TEST(TreeExclusion, PatternsOfTheUserBelowEachPath) {
    // In the long pattern file *.asm is the very last line: if reading stopped early, src/s.asm
    // would show up in the output. A listed file, like a named one, passes by .gitignore, so
    // build/b.c stays while /src/ takes src/s.asm away. A pattern file that is missing is a usage
    // error with status 2, unlike a missing PATH, which gives 1.
    checkTreeCases({
        {.name = "--exclude, repeated, anchored below the PATH",
         .args = {"--format=csv", "--exclude=/lib", "--exclude", "*.inc", "src"},
         .files = IGNORED_TREE,
         .out = CSV_HEADER + oneLineRow("src/gen/g.c", "c") + oneLineRow("src/s.asm", "asm")},
        {.name = "--exclude comes before the ignore files",
         .args = {"--format=csv", "--exclude=!b.c", "--exclude=a.c"},
         .files = IGNORED_TREE,
         .out = CSV_HEADER + oneLineRow("keep.inc", "asm") + oneLineRow("src/lib/l.c", "c") +
                oneLineRow("src/s.asm", "asm") + oneLineRow("src/t.inc", "asm")},
        {.name = "--exclude-from, with --no-ignore",
         .args = {"--format=csv", "--no-ignore", "--exclude-from=patterns", "src"},
         .files = {{"patterns", "# generated\ngen/\n*.asm\n"},
                   {"src/x.c", C_LINE},
                   {"src/gen/g.c", C_LINE},
                   {"src/s.asm", ASM_LINE}},
         .out = CSV_HEADER + oneLineRow("src/x.c", "c")},
        {.name = "--exclude-from of more than a read's worth is read to its last line",
         .args = {"--format=csv", "--no-ignore", "--exclude-from=patterns", "src"},
         .files = {{"patterns", manyCommentLines(300 * 1024) + "*.asm\n"},
                   {"src/x.c", C_LINE},
                   {"src/s.asm", ASM_LINE}},
         .out = CSV_HEADER + oneLineRow("src/x.c", "c")},
        {.name = "--exclude applies to files named, and to their folders",
         .args = {"--format=csv", "--exclude=build/", "--exclude=*.inc", "build/b.c", "x.inc",
                  "./a.c"},
         .files = IGNORED_TREE,
         .out = CSV_HEADER + oneLineRow("./a.c", "c")},
        {.name = "--exclude applies to a list of files",
         .args = {"--format=csv", "--exclude=/src/", "--files-from=list"},
         .files = {{"list", "a.c\nsrc/s.asm\nbuild/b.c\n"},
                   {"a.c", C_LINE},
                   {"src/s.asm", ASM_LINE},
                   {"build/b.c", C_LINE},
                   {".gitignore", "build/\n"}},
         .out = CSV_HEADER + oneLineRow("a.c", "c") + oneLineRow("build/b.c", "c")},
        {.name = "a list of patterns that cannot be read",
         .args = {"--exclude-from=missing"},
         .err = "zemlo-tree: --exclude-from=missing: No such file or directory\n"
                "Try 'zemlo-tree --help' for more information.\n",
         .status = 2},
    });
}

} // namespace
} // namespace zemlo::e2e
