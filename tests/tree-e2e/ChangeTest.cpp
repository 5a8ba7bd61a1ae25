// --diff: what changed between two versions, each a revision or a folder, line by line:
// every class adds up, the lines added and removed are git's own, and folders give what
// the same content gives as revisions.

#include "GitTesting.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace zemlo::e2e {
namespace {

// Drives zemlo-tree's --diff over a small git history and over plain folders, and checks the
// counts it reports for each side and for the lines added, removed and kept. The fixture commits
// OLD and then NEW, so in its tests HEAD~1 is the old content and HEAD the new. Most checks read
// the JSON report and compare it with a second source: its own arithmetic, a plain run on one
// revision, git's numstat, or the same content checked out as folders. The last test needs no
// history: it compares whole CSV, Markdown and text reports, prices included, with expected bytes.
const std::vector<std::string> MEASURES = {"before", "after", "added", "removed", "kept"};
// The counts looked up by name in a measure. A total holds all of them; a single file's counts
// have no "files", so code that walks this list over file rows has to step around that one.
const std::vector<std::string> FIELDS = {"files",   "checked", "commented", "empty",
                                         "program", "none",    "messages"};

// The first commit. Each file is here for one case, and tests name these paths and count these
// files, so an addition changes the expected numbers below. The strings holding a NUL are built
// with an explicit length, 12 for binary.c and 10 for logo.png, because a plain literal would end
// at the first NUL.
const std::vector<File> OLD = {
    {"a.c", "int a;\n// one\n\nint b;\nint c;\n/* block\nstill */\nint d;\n"},
    {"sub/b.asm", "; start\nmov ax,1\n\ncomment ~\ninside\n~\n! stray\n"},
    {"gone.c", "int gone;\n\n"},
    {"old-name.h", "int moved;\n// along\n"},
    {"binary.c", std::string("int\0x;\n// c\n", 12)},
    {"long.c", std::string(2100, 'y') + "\nint z;\n"},
    {"same.cpp", "int same;\n"},
    {"moves.c", "int a;\n\nint b;\n"},
    {"logo.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10)}, // no syntax: never in a change
};

// What each file becomes: a.c loses and gains lines, moves.c only gains a line that opens a
// block above the rest, old-name.h is renamed.
const std::vector<File> NEW = {
    {"a.c", "int a;\n\nint b;\nint bb;\n/* block\nstill */\n// new\nint d;\nint e;\n"},
    {"sub/b.asm", "; start\nmov ax,2\n\ncomment ~\ninside\n~\n! stray\n; end\n"},
    {"binary.c", std::string("int\0y;\n// c\n\n", 13)},
    {"long.c", std::string(2100, 'y') + "\nint zz;\n" + std::string(1023, '/') + "\n"},
    {"moves.c", "/*\nint a;\n\nint b;\n"},
    {"new-name.h", "int moved;\n// along\n"},
    {"sub/added.inc", "comment |\n|\nnop\n"},
    {"logo.png", std::string("\x89PNG\r\n\x1a\n\1\1", 10)},
};

// Gives each test a fresh repository of two commits. A test that needs folders checks a revision
// out beside the repository, which lies in folder as "repo".
class ChangeTest : public ::testing::Test {
protected:
    // The skip has to come first: it returns from SetUp before any commit is tried, and GoogleTest
    // then leaves the test body out.
    void SetUp() override {
        SKIP_WITHOUT_GIT();
        // The order of the two commits fixes what the revisions mean: this one becomes HEAD~1.
        repository.commit(OLD);
        // The second list names the files that go away. same.cpp is in neither NEW nor that list,
        // so it stays in the tree as it was and gives the one unchanged file.
        repository.commit(NEW, {"gone.c", "old-name.h"});
    }

    // Declared before repository, which is built from it: members are made in this order and
    // destroyed in the reverse one.
    const CaseFolder folder;
    TestRepository repository{folder};
};

// Checks two equations for each class of lines: after = before + added - removed, and kept =
// before - removed. Together they also give after = kept + added. For moves.c's checked lines, 4 =
// 3 + 4 - 3 and kept is 0. Takes any object with the five measures as keys, be it a file, one
// syntax's totals or the grand total.
void expectEveryClassAddsUp(const Json& counts) {
    for (const std::string& field : FIELDS) {
        // A file's counts carry no "files", so that field is passed over there. The other measures
        // are taken to have the same fields as "before".
        if (!counts["before"].contains(field))
            continue;
        SCOPED_TRACE(field);
        // Signed numbers, so that before - removed shows as a negative value rather than wrapping
        // around should a count be wrong.
        const std::int64_t before = counts["before"][field];
        const std::int64_t after = counts["after"][field];
        const std::int64_t added = counts["added"][field];
        const std::int64_t removed = counts["removed"][field];
        EXPECT_EQ(after, before + added - removed);
        EXPECT_EQ(counts["kept"][field], before - removed);
    }
}

// Checks the equations at three levels, each file, each syntax and the grand total, then ties both
// ends of the diff to plain runs on the two revisions.
TEST_F(ChangeTest, EveryClassAddsUpInEveryFileAndTotal) {
    const Json report = treeJson({"--diff", "HEAD~1", "HEAD"}, repository.path());
    // Ten paths: the nine files of OLD less logo.png, which make eight, and the two that only NEW
    // has, new-name.h and sub/added.inc. Without this count an empty list would pass the loop
    // below.
    ASSERT_EQ(report["files"].size(), 10U);
    for (const Json& file : report["files"]) {
        SCOPED_TRACE(file["path"].get<std::string>());
        expectEveryClassAddsUp(file);
    }
    for (const std::string syntax : {"c", "asm"}) {
        SCOPED_TRACE(syntax);
        // The report nests measure over syntax, so the five measures of one syntax are gathered
        // here into the shape that the helper takes.
        Json counts;
        for (const std::string& measure : MEASURES)
            counts[measure] = report[measure]["totals"][syntax];
        expectEveryClassAddsUp(counts);
    }
    Json total;
    for (const std::string& measure : MEASURES)
        total[measure] = report[measure]["total"];
    expectEveryClassAddsUp(total);
    // The equations alone would hold for numbers that are wrong in a consistent way. A run on each
    // revision by itself gives the same totals by another road.
    EXPECT_EQ(report["before"]["total"], treeJson({"--rev=HEAD~1"}, repository.path())["total"]);
    EXPECT_EQ(report["after"]["total"], treeJson({"--rev=HEAD"}, repository.path())["total"]);
}

// The files of NEW and OLD lie in the top folder or in sub, so two rows are expected: the top one
// must equal the whole report and sub the sum of its own files.
TEST_F(ChangeTest, AFolderRowAddsUpTheFilesBeneathIt) {
    const Json report = treeJson({"--diff", "HEAD~1", "HEAD", "--by-dir"}, repository.path());
    // Stops the test here if the count is off, since the two lines below index into the array.
    ASSERT_EQ(report["folders"].size(), 2U);
    const Json& top = report["folders"][0];
    const Json& sub = report["folders"][1];
    EXPECT_EQ(top["path"], ".");
    EXPECT_EQ(sub["path"], "sub");
    EXPECT_EQ(sub["depth"], 1);
    for (const std::string& measure : MEASURES) {
        SCOPED_TRACE(measure);
        // The whole measure is compared, the totals by syntax as well as the grand total, so a
        // folder row has the same shape as the report.
        EXPECT_EQ(top[measure], report[measure]);
        Json files;
        for (const std::string& field : FIELDS)
            files[field] = 0;
        files["files"] = 0;
        for (const Json& file : report["files"]) {
            // The slash keeps a file of the top folder whose name merely begins with "sub" out of
            // the sum.
            if (!file["path"].get<std::string>().starts_with("sub/"))
                continue;
            for (const std::string& field : FIELDS) {
                // A file row has no such count to add.
                if (field != "files")
                    files[field] =
                        files[field].get<std::int64_t>() + file[measure][field].get<std::int64_t>();
            }
        }
        Json fromFolder = sub[measure]["total"];
        // Taken off both sides, because the file rows give nothing to compare it with. The number
        // of files in sub is covered by its changes below.
        fromFolder.erase("files");
        files.erase("files");
        EXPECT_EQ(fromFolder, files);
    }
    // sub/added.inc is the one added, sub/b.asm the one modified.
    EXPECT_EQ(sub["changes"],
              Json({{"added", 1}, {"removed", 0}, {"modified", 1}, {"unchanged", 0}}));
}

// Without rename detection old-name.h counts as removed and new-name.h as added, though their
// bytes are the same.
TEST_F(ChangeTest, FilesAreAddedRemovedModifiedOrUnchanged) {
    const Json report = treeJson({"--diff", "HEAD~1", "HEAD"}, repository.path());
    // A map makes the comparison independent of the order of the files in the report.
    std::map<std::string, std::string> changes;
    for (const Json& file : report["files"])
        changes[file["path"]] = file["change"];
    const std::map<std::string, std::string> expected = {
        {"a.c", "modified"},       {"binary.c", "modified"},  {"gone.c", "removed"},
        {"long.c", "modified"},    {"moves.c", "modified"},   {"new-name.h", "added"},
        {"old-name.h", "removed"}, {"same.cpp", "unchanged"}, {"sub/added.inc", "added"},
        {"sub/b.asm", "modified"}};
    EXPECT_EQ(changes, expected);
    // 2 + 2 + 5 + 1 are the ten files listed above.
    EXPECT_EQ(report["changes"]["total"],
              Json({{"added", 2}, {"removed", 2}, {"modified", 5}, {"unchanged", 1}}));
}

// The pair becomes one entry under the new name, so nine files are left, and one fewer is added
// and one fewer removed.
TEST_F(ChangeTest, WithRenameDetectionARenamedFileIsComparedWithItsOldSelf) {
    const Json report = treeJson({"--diff", "HEAD~1", "HEAD", "--find-renames"}, repository.path());
    std::map<std::string, std::string> changes;
    for (const Json& file : report["files"])
        changes[file["path"]] = file["change"];
    EXPECT_FALSE(changes.contains("old-name.h"));
    // The bytes are equal under both names, so the renamed file counts as unchanged, not modified.
    EXPECT_EQ(changes["new-name.h"], "unchanged");
    EXPECT_EQ(report["changes"]["total"],
              Json({{"added", 1}, {"removed", 1}, {"modified", 5}, {"unchanged", 2}}));
    // Pairing files changes what is compared with what, not what the old revision holds, so its
    // totals have to stay as they are without the option.
    EXPECT_EQ(report["before"],
              treeJson({"--diff", "HEAD~1", "HEAD"}, repository.path())["before"]);

    // Lands beside the repository, which is why the run below, started inside the repository,
    // reaches it as ../old.
    repository.checkout("HEAD~1", "old");
    const RunResult folders =
        runTree({"--diff", "../old", "HEAD", "--find-renames", "--format=csv"}, repository.path());
    // One side being a folder makes the option useless but not an error: the run says so on
    // standard error and still ends with 0.
    EXPECT_EQ(folders.status, 0);
    EXPECT_EQ(folders.err,
              "zemlo-tree: --find-renames: renames are found between two revisions only\n");
}

// Compares the line counts with git's own, file by file. Renames are turned off on git's side too,
// as numstat would otherwise fold the two names into one row.
TEST_F(ChangeTest, LinesAddedAndRemovedAreThoseOfGitsNumstat) {
    const Json report = treeJson({"--diff", "HEAD~1", "HEAD"}, repository.path());
    std::map<std::string, Json> files;
    // Keyed by path, because numstat's rows are matched by name and not by position.
    for (const Json& file : report["files"])
        files[file["path"]] = file;
    // Lines over 1023 bytes count as pieces, a binary file has no numstat, moves.c's lines
    // change class without changing, and no syntax measures logo.png.
    std::istringstream numstat(
        repository.git({"diff", "--numstat", "--no-renames", "HEAD~1", "HEAD"}).out);
    int compared = 0;
    // Read as strings, since numstat prints a dash in place of the numbers for a binary file.
    // Splitting at blanks works because no path here holds one.
    for (std::string added, removed, path; numstat >> added >> removed >> path;) {
        // Comes before the conversions below, which would throw on a dash.
        if (path == "long.c" || path == "binary.c" || path == "moves.c" || path == "logo.png")
            continue;
        SCOPED_TRACE(path);
        // The [] of a map would add an empty entry for a path the report lacks, so its presence is
        // settled first.
        ASSERT_TRUE(files.contains(path));
        EXPECT_EQ(files[path]["added"]["checked"], std::stoll(added));
        EXPECT_EQ(files[path]["removed"]["checked"], std::stoll(removed));
        ++compared;
    }
    // a.c, gone.c, old-name.h, new-name.h, sub/added.inc and sub/b.asm. The count shows that the
    // loop did run, which empty output from git would prevent.
    EXPECT_EQ(compared, 6);
}

// A line whose text stays but whose class changes counts as removed and added again. Git sees one
// line added to moves.c and none removed; here four are added and three removed.
TEST_F(ChangeTest, LinesThatOnlyChangeClassAreRemovedFromOneAndAddedToTheOther) {
    const Json report = treeJson({"--diff", "HEAD~1", "HEAD", "moves.c"}, repository.path());
    ASSERT_EQ(report["files"].size(), 1U);
    const Json& file = report["files"][0];
    // None of the lines here is of class none or holds a message, so those two are fixed at 0. In
    // each call checked is the sum of the other three.
    const auto counts = [](int checked, int commented, int empty, int program) {
        return Json({{"checked", checked},
                     {"commented", commented},
                     {"empty", empty},
                     {"program", program},
                     {"none", 0},
                     {"messages", 0}});
    };
    // "/*" opens a block that never closes: everything below it is commented now.
    EXPECT_EQ(file["before"], counts(3, 0, 1, 2));
    // The blank line inside the open block counts as commented, not as empty: four lines checked,
    // four commented.
    EXPECT_EQ(file["after"], counts(4, 4, 0, 0));
    EXPECT_EQ(file["added"], counts(4, 4, 0, 0));
    EXPECT_EQ(file["removed"], counts(3, 0, 1, 2));
    // Nothing is kept, although three lines have the same text on both sides, because each of them
    // changed its class.
    EXPECT_EQ(file["kept"], counts(0, 0, 0, 0));
}

// The output has to match byte for byte, so neither the names of the two sides nor where the
// content comes from may show in it.
TEST_F(ChangeTest, FoldersGiveWhatTheSameContentGivesAsRevisions) {
    repository.checkout("HEAD~1", "old");
    repository.checkout("HEAD", "new");
    for (const std::string format : {"--format=json", "--format=csv", "--by-file"}) {
        SCOPED_TRACE(format);
        // Started inside the repository, where the revisions can be resolved; the other run starts
        // in the folder that holds old and new.
        const RunResult revisions =
            runTree({format, "--diff", "HEAD~1", "HEAD"}, repository.path());
        const RunResult folders = runTree({format, "--diff", "old", "new"}, folder.path());
        EXPECT_EQ(folders.status, 0) << folders.err;
        EXPECT_EQ(folders.err, "");
        expectBytes("standard output", folders.out, revisions.out);
    }
}

// The work tree differs from HEAD by an edit that is not committed and a file git does not track.
// A diff against "." has to give what the same two contents give as folders.
TEST_F(ChangeTest, ARevisionAgainstTheWorkTree) {
    folder.write("repo/a.c", "int changed;\n");
    folder.write("repo/sub/untracked.c", "int u;\n// u\n");
    // Checks out the commit and not the edits above, so this folder stands for the revision's
    // side.
    repository.checkout("HEAD", "head");
    const RunResult workTree = runTree({"--format=csv", "--diff", "HEAD", "."}, repository.path());
    const RunResult folders = runTree({"--format=csv", "--diff", "head", "repo"}, folder.path());
    EXPECT_EQ(workTree.status, 0) << workTree.err;
    expectBytes("standard output", workTree.out, folders.out);
    // Equal outputs would also come from two runs that both left the untracked file out, so its
    // row is looked for by itself.
    EXPECT_NE(workTree.out.find("sub/untracked.c,c,added,"), std::string::npos) << workTree.out;
}

// Each row of rows, CR LF ended, behind prefix.
std::string prefixedRows(const std::string& prefix, const std::vector<std::string>& rows) {
    // The prefix fills the columns of path, syntax and change, and a row begins with the measure:
    // "p.c,c,modified," and "before,1,400,..." make one line of the report.
    std::string text;
    for (const std::string& row : rows)
        text += prefix + row + "\r\n";
    return text;
}

// Uses a plain TEST, as the two sides are folders written by each case and no commits are needed.
TEST(ChangeReport, PricesOfTheLinesAddedAndRemoved) {
    SKIP_WITHOUT_GIT();
    // 400 program lines become 800: $100 and $200 at 25 cents, $100 of them added.
    const std::vector<std::string> program = {
        "before,1,400,0,0,400,0,0,100", "after,1,800,0,0,800,0,0,200",
        "added,0,400,0,0,400,0,0,100", "removed,0,0,0,0,0,0,0,0", "kept,1,400,0,0,400,0,0,100"};
    // A syntax without files still gets its five rows, filled with zeros.
    const std::vector<std::string> nothing = {"before,0,0,0,0,0,0,0,0", "after,0,0,0,0,0,0,0,0",
                                              "added,0,0,0,0,0,0,0,0", "removed,0,0,0,0,0,0,0,0",
                                              "kept,0,0,0,0,0,0,0,0"};
    // One pair of files in three formats. p.c exists on both sides, so its file count is 1 before,
    // after and kept but 0 added, even though 400 of its lines are added. The price follows the
    // program lines of each measure: 400 lines at 25 cents are $100, also for the added ones.
    // Without -p, as in the Markdown case, there is no price column.
    checkTreeCases(
        {{.name = "CSV at 25 cents",
          .args = {"--format=csv", "-p25", "--diff", "old", "new"},
          .files = {{"old/p.c", repeat("x;\n", 400)}, {"new/p.c", repeat("x;\n", 800)}},
          .out = "path,syntax,change,lines,files,checked,commented,empty,program,none,messages,"
                 "price\r\n" +
                 prefixedRows("p.c,c,modified,", program) + prefixedRows(",c,,", program) +
                 prefixedRows(",asm,,", nothing) + prefixedRows(",total,,", program)},
         {.name = "Markdown, with a folder row",
          .args = {"--format=markdown", "--by-dir", "--diff", "old", "new"},
          .files = {{"old/p.c", repeat("x;\n", 400)}, {"new/p.c", repeat("x;\n", 800)}},
          .out =
              "| added | removed | modified | unchanged | name |\n"
              "| ---: | ---: | ---: | ---: | :--- |\n"
              "| 0 | 0 | 1 | 0 | . |\n"
              "| 0 | 0 | 1 | 0 | C family |\n"
              "| 0 | 0 | 0 | 0 | assembler |\n"
              "| 0 | 0 | 1 | 0 | total |\n"
              "\n"
              "| files | checked | commented | empty | program | none | messages | lines | name |\n"
              "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | :--- |\n"
              "| 1 | 400 | 0 | 0 | 400 | 0 | 0 | before | . |\n"
              "| 1 | 800 | 0 | 0 | 800 | 0 | 0 | after | . |\n"
              "| 0 | 400 | 0 | 0 | 400 | 0 | 0 | added | . |\n"
              "| 0 | 0 | 0 | 0 | 0 | 0 | 0 | removed | . |\n"
              "| 1 | 400 | 0 | 0 | 400 | 0 | 0 | kept | . |\n"
              "| 1 | 400 | 0 | 0 | 400 | 0 | 0 | before | C family |\n"
              "| 1 | 800 | 0 | 0 | 800 | 0 | 0 | after | C family |\n"
              "| 0 | 400 | 0 | 0 | 400 | 0 | 0 | added | C family |\n"
              "| 0 | 0 | 0 | 0 | 0 | 0 | 0 | removed | C family |\n"
              "| 1 | 400 | 0 | 0 | 400 | 0 | 0 | kept | C family |\n"
              "| 0 | 0 | 0 | 0 | 0 | 0 | 0 | before | assembler |\n"
              "| 0 | 0 | 0 | 0 | 0 | 0 | 0 | after | assembler |\n"
              "| 0 | 0 | 0 | 0 | 0 | 0 | 0 | added | assembler |\n"
              "| 0 | 0 | 0 | 0 | 0 | 0 | 0 | removed | assembler |\n"
              "| 0 | 0 | 0 | 0 | 0 | 0 | 0 | kept | assembler |\n"
              "| 1 | 400 | 0 | 0 | 400 | 0 | 0 | before | total |\n"
              "| 1 | 800 | 0 | 0 | 800 | 0 | 0 | after | total |\n"
              "| 0 | 400 | 0 | 0 | 400 | 0 | 0 | added | total |\n"
              "| 0 | 0 | 0 | 0 | 0 | 0 | 0 | removed | total |\n"
              "| 1 | 400 | 0 | 0 | 400 | 0 | 0 | kept | total |\n"},
         {.name = "the table at 25 cents",
          .args = {"-p25", "--diff", "old", "new"},
          .files = {{"old/p.c", repeat("x;\n", 400)}, {"new/p.c", repeat("x;\n", 800)}},
          .out =
              "added  removed  modified  unchanged  name\n"
              "    0        0         1          0  C family\n"
              "    0        0         0          0  assembler\n"
              "    0        0         1          0  total\n"
              "\n"
              "files  checked  commented  empty  program  none  messages  price    lines  name\n"
              "    1      400          0      0      400     0         0   $100   before  C "
              "family\n"
              "    1      800          0      0      800     0         0   $200    after  C "
              "family\n"
              "    0      400          0      0      400     0         0   $100    added  C "
              "family\n"
              "    0        0          0      0        0     0         0     $0  removed  C "
              "family\n"
              "    1      400          0      0      400     0         0   $100     kept  C "
              "family\n"
              "    0        0          0      0        0     0         0     $0   before  "
              "assembler\n"
              "    0        0          0      0        0     0         0     $0    after  "
              "assembler\n"
              "    0        0          0      0        0     0         0     $0    added  "
              "assembler\n"
              "    0        0          0      0        0     0         0     $0  removed  "
              "assembler\n"
              "    0        0          0      0        0     0         0     $0     kept  "
              "assembler\n"
              "    1      400          0      0      400     0         0   $100   before  total\n"
              "    1      800          0      0      800     0         0   $200    after  total\n"
              "    0      400          0      0      400     0         0   $100    added  total\n"
              "    0        0          0      0        0     0         0     $0  removed  total\n"
              "    1      400          0      0      400     0         0   $100     kept  "
              "total\n"}});
}

} // namespace
} // namespace zemlo::e2e
