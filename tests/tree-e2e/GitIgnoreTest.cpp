// zemlo-tree walks what git would list: for generated repositories, each showing one rule
// of git's ignore files, the files measured are exactly those that
// `git ls-files --cached --others --exclude-standard` lists, filtered by suffix; the same
// patterns outside a repository leave out what git leaves out of a fresh one.

#include "TreeTesting.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace zemlo::e2e {
namespace {

using Paths = std::set<std::string>;

// One repository to build. The fields are not in the order of the work: checkAgainstGit writes the
// files, makes the nested repositories and then the top one, runs the setup, and adds and commits
// the tracked files last. Set alsoOutside to false where the outcome rests on the index, on git's
// configuration or on an inner repository, since the copies outside are made from files alone.
struct GitCase {
    std::string rule;
    std::vector<File> files;               // .gitignore files among them
    std::vector<std::string> tracked{};    // added with git add -f, then committed
    std::vector<std::string> setup{};      // shell commands run in the repository before that
    std::vector<std::string> nested{};     // folders that are repositories of their own
    std::vector<std::string> submodules{}; // folders that the setup makes submodules
    bool alsoOutside = true;               // the patterns alone say the same outside git
};

// Cuts git's list down to the files that zemlo-tree measures, so the two sets can be compared
// whole. It has to follow the suffixes and the treatment of hidden files in the program; if they
// drift apart, cases fail though the ignore rules are right.
bool isMeasured(const std::string& path) {
    // Without a slash rfind gives npos, and adding 1 wraps it to 0, which takes the whole path as
    // the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    // The last dot decides and case does not matter: a.tar.C has the suffix c.
    std::string suffix = name.substr(dot + 1);
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can have for bytes outside ASCII.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A dot at the start of any part hides the path, so d/.x/a.c is left out as well as .a.c.
    // Paths have to be relative to the repository, or a hidden folder above it would hide
    // everything.
    const bool hidden = path.starts_with('.') || path.find("/.") != std::string::npos;
    return !hidden && (suffix == "c" || suffix == "h" || suffix == "cpp" || suffix == "asm" ||
                       suffix == "inc");
}

// git with no configuration but the repository's own, and a home of the case's.
class Git {
public:
    explicit Git(const CaseFolder& folder) : folder_(folder) {}

    // A command must not contain a single quote, as it is put between two of them. Those quotes
    // also keep variables from the outer shell: $XDG_CONFIG_HOME in a setup is expanded by the
    // inner sh, which has the case's environment and not that of whoever runs the tests.
    void run(const std::string& where, const std::string& command) const {
        const std::string line = "cd '" + folder_.pathOf(where) + "' && " + environment() +
                                 " sh -c '" + command + "' >/dev/null 2>&1";
        // A failed ASSERT leaves this function and not its caller, so checkAgainstGit goes on
        // after a failed command and may report further differences that follow from it.
        ASSERT_EQ(std::system(line.c_str()), 0) << command;
    }

    // What git lists in the repository at `where`, relative to it.
    Paths listed(const std::string& where) const {
        // The list goes to the top of the case's folder, beside the repositories and not inside
        // one, where it would be an untracked file itself.
        const std::string list = folder_.pathOf("list.txt");
        // With -z the names come unquoted and each ends with a NUL, so one with unusual characters
        // needs no decoding.
        const std::string line = "cd '" + folder_.pathOf(where) + "' && " + environment() +
                                 " git ls-files -z --cached --others --exclude-standard > '" +
                                 list + "'";
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(std::system(line.c_str()), 0);
        const std::string bytes = CaseFolder::readAbsolute(list).value_or("");
        std::remove(list.c_str());
        Paths paths;
        // Takes one path up to each NUL: with a.c and b.h the NULs are at 3 and 7, start moves
        // from 0 to 4 to 8, and the next search finds none and ends the loop. Empty output gives
        // an empty set.
        for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos;
             start = end + 1) {
            std::string path = bytes.substr(start, end - start);
            if (isMeasured(path))
                paths.insert(std::move(path));
        }
        return paths;
    }

    // Gives zemlo-tree the same two folders that git gets, so both look for the default excludes
    // file, git/ignore under XDG_CONFIG_HOME, in the same place.
    std::vector<std::string> environmentEntries() const {
        return {"HOME=" + folder_.pathOf("home"), "XDG_CONFIG_HOME=" + folder_.pathOf("home/xdg")};
    }

private:
    // Turning off the global and system configuration does not turn off the default excludes file,
    // which git finds through XDG_CONFIG_HOME; two cases rely on that. The author and committer
    // have to be given here, as a commit needs them and no configuration supplies them.
    std::string environment() const {
        return "HOME='" + folder_.pathOf("home") + "' XDG_CONFIG_HOME='" +
               folder_.pathOf("home/xdg") +
               "' GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 "
               "GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.org GIT_COMMITTER_NAME=t "
               "GIT_COMMITTER_EMAIL=t@example.org";
    }

    // A reference, so the folder has to outlive this object; checkAgainstGit declares the folder
    // first.
    const CaseFolder& folder_;
};

// The paths zemlo-tree measures in `where`, relative to it.
Paths measured(const CaseFolder& folder, const Git& git, const std::string& where,
               const std::vector<std::string>& args = {}) {
    // The arguments have to include --format=json, since the output is parsed as such below.
    StartedRun started = startZemlo({.args = args,
                                     .workDir = folder.pathOf(where),
                                     .environment = git.environmentEntries(),
                                     .program = TREE_BINARY});
    const RunResult result = finishZemlo(started);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    Paths paths;
    // The false turns exceptions off: output that is not JSON gives a value that is no object. The
    // function then returns an empty set, and the caller's comparison shows what is absent.
    const nlohmann::json report = nlohmann::json::parse(result.out, nullptr, false);
    if (!report.is_object())
        return paths;
    for (const nlohmann::json& file : report["files"])
        paths.insert(file["path"].get<std::string>());
    return paths;
}

// Called with the same files for repo, outside and fresh, which is what makes their listings
// comparable.
void writeFiles(const CaseFolder& folder, const std::string& top, const std::vector<File>& files) {
    folder.makeFolder(top);
    for (const File& file : files)
        folder.write(top + "/" + file.path, file.bytes);
}

// Expected values are not written down anywhere: git is asked about the repository just built, and
// its answer is the measure. Up to three comparisons follow: the whole repository, the folder src
// alone, and the same files outside git.
void checkAgainstGit(const GitCase& c) {
    SCOPED_TRACE(c.rule);
    CaseFolder folder;
    const Git git(folder);
    // Made before the setup runs, because some setups redirect into git/ignore there and a shell
    // does not create folders for a redirection.
    folder.makeFolder("home/xdg/git");
    writeFiles(folder, "repo", c.files);
    for (const std::string& nested : c.nested)
        git.run("repo/" + nested, "git init -q .");
    git.run("repo", "git init -q .");
    // After git init, as some commands write into .git, and before the adds, so that a setting
    // such as index.version is in force when git writes the index.
    for (const std::string& command : c.setup)
        git.run("repo", command);
    // The -f is needed because the patterns cover most of these files. The path stands in double
    // quotes because the whole command is already in single ones.
    for (const std::string& path : c.tracked)
        git.run("repo", "git add -f \"" + path + "\"");
    // With nothing staged git commit exits with a failure, which run would report. The submodule
    // case stays uncommitted, which does no harm, as git ls-files reads the index.
    if (!c.tracked.empty())
        git.run("repo", "git commit -q -m tracked");
    Paths expected = git.listed("repo");
    std::vector<std::string> inside = c.nested;
    inside.insert(inside.end(), c.submodules.begin(), c.submodules.end());
    // Each inner repository is asked by itself, under its own rules. Its paths are relative to it,
    // so its folder goes in front: d.c in inner becomes inner/d.c.
    for (const std::string& nested : inside) {
        for (const std::string& path : git.listed("repo/" + nested))
            expected.insert(nested + "/" + path);
    }
    EXPECT_EQ(measured(folder, git, "repo", {"--format=json"}), expected);
    // A PATH below the top: the .gitignore files above it apply too.
    if (folder.read("repo/src/.keep")) {
        // The file src/.keep marks the cases that have this second check; being hidden, it is in
        // neither set. Paths stay relative to the working folder even when src is given, so the
        // expected set is the whole one cut down to those starting with src/.
        Paths below;
        for (const std::string& path : expected) {
            if (path.starts_with("src/"))
                below.insert(path);
        }
        EXPECT_EQ(measured(folder, git, "repo", {"--format=json", "src"}), below);
    }
    if (!c.alsoOutside)
        return;
    // The folder outside gets no git init and is the one measured; fresh has the same files in a
    // new repository and is the one git lists. Both get new names, so nothing from repo, such as
    // its index, can affect them.
    writeFiles(folder, "outside", c.files);
    writeFiles(folder, "fresh", c.files);
    git.run("fresh", "git init -q .");
    EXPECT_EQ(measured(folder, git, "outside", {"--format=json"}), git.listed("fresh"));
}

const std::vector<GitCase> GIT_CASES = {
    {.rule = "negation: the last matching pattern decides",
     .files = {{".gitignore", "*.c\n!keep*.c\nkeep2.c\n"},
               {"a.c", C_LINE},
               {"keep1.c", C_LINE},
               {"keep2.c", C_LINE},
               {"d/keep3.c", C_LINE},
               {"d/b.h", C_LINE}}},
    {.rule = "nothing is taken back from under a folder left out",
     .files = {{".gitignore", "build/\n!build/keep.c\nvendor/*\n!vendor/ours/\n"},
               {"build/keep.c", C_LINE},
               {"build/sub/x.c", C_LINE},
               {"vendor/ours/o.c", C_LINE},
               {"vendor/theirs/t.c", C_LINE},
               {"vendor/v.c", C_LINE}}},
    {.rule = "a leading or middle slash anchors a pattern",
     .files = {{".gitignore", "/top.c\nsrc/mid.c\nany.c\n"},
               {"top.c", C_LINE},
               {"d/top.c", C_LINE},
               {"src/mid.c", C_LINE},
               {"src/.keep", ""},
               {"x/src/mid.c", C_LINE},
               {"src/deep/any.c", C_LINE}}},
    {.rule = "a trailing slash matches folders only",
     .files = {{".gitignore", "gen.c/\nout/\n"},
               {"gen.c/a.c", C_LINE},
               {"d/gen.c", C_LINE},
               {"out/o.c", C_LINE},
               {"d/out/p.asm", ASM_LINE}}},
    {.rule = "** in front, behind and between",
     .files = {{".gitignore", "**/tmp/*.c\nlogs/**\na/**/z.c\n"},
               {"tmp/t.c", C_LINE},
               {"x/y/tmp/t.c", C_LINE},
               {"x/y/tmp/t.h", C_LINE},
               {"logs/l.c", C_LINE},
               {"d/logs/l.c", C_LINE},
               {"a/z.c", C_LINE},
               {"a/b/c/z.c", C_LINE},
               {"b/z.c", C_LINE}}},
    {.rule = "classes, ranges and negated classes",
     .files = {{".gitignore", "[a-c]*.c\n[!x]?.h\n[[:digit:]]*.asm\n"},
               {"apple.c", C_LINE},
               {"cherry.c", C_LINE},
               {"date.c", C_LINE},
               {"ab.h", C_LINE},
               {"xb.h", C_LINE},
               {"7.asm", ASM_LINE},
               {"q.asm", ASM_LINE}}},
    {.rule = "escapes, comments and trailing blanks",
     .files = {{".gitignore", "#a.c\n\\#b.c\n\\!c.c\ntrail.c   \ntab.c\t\nst\\*r.c\n"},
               {"a.c", C_LINE},
               {"#b.c", C_LINE},
               {"!c.c", C_LINE},
               {"trail.c", C_LINE},
               {"tab.c", C_LINE},
               {"st*r.c", C_LINE},
               {"star.c", C_LINE}}},
    {.rule = "a nearer .gitignore overrides a parent's",
     .files = {{".gitignore", "*.h\n!*.asm\n"},
               {"top.h", C_LINE},
               {"src/.gitignore", "!*.h\n*.asm\n"},
               {"src/.keep", ""},
               {"src/s.h", C_LINE},
               {"src/s.asm", ASM_LINE},
               {"src/deep/d.h", C_LINE},
               {"other/o.asm", ASM_LINE}}},
    {.rule = ".git/info/exclude, core.excludesFile and git's default excludes file",
     .files = {{"info.c", C_LINE},
               {"config.c", C_LINE},
               {"xdg.c", C_LINE},
               {"kept.c", C_LINE},
               {"excludes", "config.c\n"}},
     .setup = {"echo info.c >> .git/info/exclude", "git config core.excludesFile \"$PWD/excludes\"",
               "echo xdg.c > \"$XDG_CONFIG_HOME/git/ignore\""},
     .alsoOutside = false},
    {.rule = "git's default excludes file, without core.excludesFile",
     .files = {{"xdg.c", C_LINE}, {"kept.c", C_LINE}},
     .setup = {"echo xdg.c > \"$XDG_CONFIG_HOME/git/ignore\""},
     .alsoOutside = false},
    {.rule = "a tracked file is listed whatever a pattern says",
     .files = {{".gitignore", "*.asm\nbuild/\n"},
               {"t.asm", ASM_LINE},
               {"u.asm", ASM_LINE},
               {"build/tracked.c", C_LINE},
               {"build/untracked.c", C_LINE},
               {"build/deep/tracked.h", C_LINE},
               {"src/.keep", ""},
               {"src/build/x.c", C_LINE}},
     .tracked = {"t.asm", "build/tracked.c", "build/deep/tracked.h"},
     .alsoOutside = false},
    {.rule = "below a left-out folder that holds tracked files, only those are listed, at any "
             "depth, whatever a nearer pattern says; a folder of tracked files alone asks nothing",
     .files = {{".gitignore", "out/\nonly/\n"},
               {"out/a/b/tracked.c", C_LINE},
               {"out/a/b/untracked.c", C_LINE},
               {"out/a/untracked.h", C_LINE},
               {"out/a/c/u.c", C_LINE},
               {"out/a/.gitignore", "!*.c\n!c/\n"},
               {"only/t.c", C_LINE},
               {"src/.gitignore", "deep/\n"},
               {"src/.keep", ""},
               {"src/x/deep/y/tracked.c", C_LINE},
               {"src/x/deep/y/untracked.c", C_LINE},
               {"src/x/deep/z/u.h", C_LINE},
               {"src/x/kept.c", C_LINE},
               {"src/x/other/kept.h", C_LINE}},
     .tracked = {"out/a/b/tracked.c", "out/a/.gitignore", "only/t.c", "src/x/deep/y/tracked.c"},
     .alsoOutside = false},
    {.rule = "a PATH inside a left-out folder that holds tracked files",
     .files = {{".gitignore", "src/\n"},
               {"src/.keep", ""},
               {"src/t.c", C_LINE},
               {"src/u.c", C_LINE},
               {"src/d/t.h", C_LINE},
               {"src/d/u.h", C_LINE},
               {"src/e/u.asm", ASM_LINE}},
     .tracked = {"src/t.c", "src/d/t.h"},
     .alsoOutside = false},
    {.rule = "an index of version 4, whose paths share their starts",
     .files = {{".gitignore", "*.c\n"},
               {"src/module/alpha.c", C_LINE},
               {"src/module/alphabet.c", C_LINE},
               {"src/module/beta.c", C_LINE},
               {"src/other.c", C_LINE}},
     .tracked = {"src/module/alpha.c", "src/module/alphabet.c", "src/other.c"},
     .setup = {"git config index.version 4"},
     .alsoOutside = false},
    {.rule = "an index of version 3, with an entry of extended flags",
     .files = {{".gitignore", "*.h\n"}, {"a.h", C_LINE}, {"b.h", C_LINE}, {"c.h", C_LINE}},
     .tracked = {"a.h"},
     .setup = {"git add -f -N b.h"},
     .alsoOutside = false},
    {.rule = "a nested repository by its own rules",
     .files = {{".gitignore", "*.inc\n"},
               {"a.inc", ASM_LINE},
               {"inner/.gitignore", "*.h\n"},
               {"inner/b.inc", ASM_LINE},
               {"inner/c.h", C_LINE},
               {"inner/d.c", C_LINE},
               {"e.h", C_LINE}},
     .nested = {"inner"},
     .alsoOutside = false},
    {.rule = "a submodule by its own rules",
     .files = {{".gitignore", "*.c\n"}, {"top.c", C_LINE}, {"top.h", C_LINE}},
     .setup = {"mkdir ../origin && cd ../origin && git init -q . && echo \"*.h\" > .gitignore && "
               "echo \"int x;\" > s.c && git add . && git commit -q -m origin",
               "git -c protocol.file.allow=always submodule add -q ../origin sub",
               "echo \"int y;\" > sub/u.c && echo \"int z;\" > sub/i.h"},
     .submodules = {"sub"},
     .alsoOutside = false},
};

TEST(TreeGitIgnore, TheFilesGitListsAndNoOthers) {
    // A test at run time and not an #if, so the cases are compiled in both builds; the macro has
    // to be defined as a number in each.
    if (!ZEMLO_TREE_HAS_GIT)
        GTEST_SKIP() << "built without git";
    // Every case builds in a folder of its own, and a failed one does not stop the loop; the trace
    // set in checkAgainstGit tells which rule it was.
    for (const GitCase& c : GIT_CASES)
        checkAgainstGit(c);
}

} // namespace
} // namespace zemlo::e2e
