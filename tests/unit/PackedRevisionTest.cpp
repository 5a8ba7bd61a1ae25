// The commit that HEAD names, read from the refs without the library: a branch's own file, its
// line in packed-refs, a detached HEAD, a chain of symbolic refs; and nothing, for the library
// to say why, where the refs are anything else.

#include "tree/git/PackedRevision.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace zemlo::git {
namespace {

namespace fs = std::filesystem;

// MAIN_ID is the id a row expects to be found; OTHER_ID stands only where it must not be taken.
constexpr std::string_view MAIN_ID = "0123456789abcdef0123456789abcdef01234567";
constexpr std::string_view OTHER_ID = "89abcdef0123456789abcdef0123456789abcdef";

struct RefFile {
    std::string path; // below the git folder
    std::string text;
};

// Each row lists all the files its git folder holds, so a ref not listed does not exist there.
struct Row {
    std::string name;
    std::vector<RefFile> files;
    std::string_view expected; // "" for none
};

// The first line starts with "#" and names no ref, so a reader has to pass over it to reach the
// ids.
std::string packedRefs(std::string_view lines) {
    return "# pack-refs with: peeled fully-peeled sorted \n" + std::string(lines);
}

std::string idLine(std::string_view id, std::string_view name) {
    return std::string(id) + " " + std::string(name) + "\n";
}

TEST(HeadCommit, IsReadFromTheRefsAsGitWritesThem) {
    const GitLibrary library; // for the ids' text
    const std::string main = std::string(MAIN_ID) + "\n";
    // The packed names "refs/heads/mainline" and "refs/heads/main2" both begin with the branch
    // looked for, so a match on the beginning alone would give a wrong id or one where none is
    // due. The line that starts with "^" carries OTHER_ID and must not replace the id above it. In
    // the rows that point to config, that file holds a well-formed id, so only the ref's name can
    // be the reason for finding none. The loop of a and b must end with none instead of being
    // followed for ever.
    const std::vector<Row> rows = {
        {"a branch's own file",
         {{"HEAD", "ref: refs/heads/main\n"}, {"refs/heads/main", main}},
         MAIN_ID},
        {"a branch in packed-refs",
         {{"HEAD", "ref: refs/heads/main\n"},
          {"packed-refs",
           packedRefs(idLine(OTHER_ID, "refs/heads/mainline") + idLine(MAIN_ID, "refs/heads/main") +
                      "^" + std::string(OTHER_ID) + "\n")}},
         MAIN_ID},
        {"a branch's own file before its line in packed-refs",
         {{"HEAD", "ref: refs/heads/main\n"},
          {"refs/heads/main", main},
          {"packed-refs", packedRefs(idLine(OTHER_ID, "refs/heads/main"))}},
         MAIN_ID},
        {"a detached HEAD", {{"HEAD", main}}, MAIN_ID},
        {"a chain of symbolic refs",
         {{"HEAD", "ref: refs/heads/work\n"},
          {"refs/heads/work", "ref: refs/heads/main\n"},
          {"refs/heads/main", main}},
         MAIN_ID},
        {"a branch not yet made", {{"HEAD", "ref: refs/heads/main\n"}}, ""},
        {"a branch of a longer name only",
         {{"HEAD", "ref: refs/heads/main\n"},
          {"packed-refs", packedRefs(idLine(MAIN_ID, "refs/heads/main2"))}},
         ""},
        {"a ref outside the refs", {{"HEAD", "ref: refs/../config\n"}, {"config", main}}, ""},
        {"a ref that is not a branch", {{"HEAD", "ref: config\n"}, {"config", main}}, ""},
        {"an id in upper case", {{"HEAD", "0123456789ABCDEF0123456789ABCDEF01234567\n"}}, ""},
        {"an id cut short", {{"HEAD", main.substr(0, 30) + "\n"}}, ""},
        {"a loop of symbolic refs",
         {{"HEAD", "ref: refs/heads/a\n"},
          {"refs/heads/a", "ref: refs/heads/b\n"},
          {"refs/heads/b", "ref: refs/heads/a\n"}},
         ""},
        {"no HEAD", {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row keeps the refs of one row from being found in the next.
        const fs::path folder =
            fs::temp_directory_path() / ("zemlo-refs-" + std::to_string(std::random_device()()));
        for (const RefFile& file : row.files) {
            // Makes the git folder itself along with refs/heads. The row without files never gets
            // here, so headCommit is then given a folder that does not exist.
            fs::create_directories((folder / file.path).parent_path());
            // The stream is a temporary, closed at the end of this statement, so the text is in
            // the file before headCommit reads it.
            std::ofstream(folder / file.path, std::ios::binary) << file.text;
        }
        const std::optional<git_oid> found = headCommit(folder.string() + "/");
        // An empty expected means that headCommit must return no id at all, not an id of zeros.
        if (row.expected.empty()) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(idText(*found), row.expected);
        }
        // With an error code given, a removal that fails does not throw and so does not end the
        // rows early.
        std::error_code error;
        fs::remove_all(folder, error);
    }
}

} // namespace
} // namespace zemlo::git
