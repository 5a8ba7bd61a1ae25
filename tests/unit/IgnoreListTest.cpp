/*
 * Checks how ignore files decide on a path, at two levels. The first table gives one text to a
 * fresh IgnoreList and asks match about one path, which answers None, Ignore or Include. The
 * second test puts two lists in order of nearness and asks leavesOut for the final yes or no,
 * where the folders above a path count as well.
 */
#include "tree/select/IgnoreList.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

struct MatchCase {
    // Printed by SCOPED_TRACE when a row fails, so it should tell the row from its neighbours.
    std::string rule; // what the row shows
    std::string text; // the ignore file
    std::string path;
    EntryKind kind;
    IgnoreMatch expected;
};

// The underscore keeps this name apart from FILE of the C library.
constexpr EntryKind FILE_ = EntryKind::File;
constexpr EntryKind FOLDER = EntryKind::Folder;
// None means that no pattern decided, while Include means that a negated one did. The difference
// matters once there are several sources: an Include from the nearer file settles the matter, a
// None leaves it to the next file.
constexpr IgnoreMatch NONE = IgnoreMatch::None;
constexpr IgnoreMatch IGNORE = IgnoreMatch::Ignore;
constexpr IgnoreMatch INCLUDE = IgnoreMatch::Include;

// Each row as git check-ignore -v reads the same file and path.
const std::vector<MatchCase> MATCH_CASES = {
    {"a name matches at any depth", "x.c\n", "a/b/x.c", FILE_, IGNORE},
    {"a suffix", "*.o\n", "lib/a.o", FILE_, IGNORE},
    {"a suffix is not a name", "*.o\n", "lib/a.c", FILE_, NONE},
    {"a leading slash anchors", "/x.c\n", "a/x.c", FILE_, NONE},
    {"anchored, at the top", "/x.c\n", "x.c", FILE_, IGNORE},
    {"a middle slash anchors", "a/x.c\n", "b/a/x.c", FILE_, NONE},
    {"a middle slash, from the top", "a/x.c\n", "a/x.c", FILE_, IGNORE},
    {"a trailing slash: folders only", "gen/\n", "gen", FILE_, NONE},
    {"a trailing slash, a folder", "gen/\n", "src/gen", FOLDER, IGNORE},
    {"without one, folders too", "gen\n", "src/gen", FOLDER, IGNORE},
    {"the last match decides", "*.c\n!keep.c\n", "keep.c", FILE_, INCLUDE},
    {"a later pattern undoes a negation", "!keep.c\n*.c\n", "keep.c", FILE_, IGNORE},
    {"** in front", "**/gen\n", "a/b/gen", FOLDER, IGNORE},
    {"** in front, at the top", "**/gen.c\n", "gen.c", FILE_, IGNORE},
    {"** in the middle, nothing between", "a/**/gen.c\n", "a/gen.c", FILE_, IGNORE},
    {"** at the end", "out/**\n", "out/a/b.c", FILE_, IGNORE},
    {"** in the middle", "a/**/z.c\n", "a/z.c", FILE_, IGNORE},
    {"a class", "x[0-9].c\n", "x7.c", FILE_, IGNORE},
    {"a negated class", "x[!0-9].c\n", "x7.c", FILE_, NONE},
    {"a comment", "#x.c\n", "#x.c", FILE_, NONE},
    {"an escaped hash", "\\#x.c\n", "#x.c", FILE_, IGNORE},
    {"an escaped bang", "\\!x.c\n", "!x.c", FILE_, IGNORE},
    {"trailing spaces dropped", "x.c   \n", "x.c", FILE_, IGNORE},
    {"an escaped trailing space kept", "x.c\\ \n", "x.c ", FILE_, IGNORE},
    {"... and then it must be there", "x.c\\ \n", "x.c", FILE_, NONE},
    {"a trailing tab kept", "x.c\t\n", "x.c", FILE_, NONE},
    {"CR LF line ends", "x.c\r\ny.c\r\n", "y.c", FILE_, IGNORE},
    {"no line end at the end", "x.c\ny.c", "y.c", FILE_, IGNORE},
    {"a byte order mark", "\xef\xbb\xbfx.c\n", "x.c", FILE_, IGNORE},
    {"an escaped star", "\\*.c\n", "a.c", FILE_, NONE},
    {"a star of one component", "src/*.c\n", "src/a/b.c", FILE_, NONE},
    {"blank lines and a lone bang", "\n   \n!\n", "x", FILE_, NONE},
    {"a pattern of one slash", "/\n", "x", FILE_, NONE},
    {"of one name, the last that holds for a file", "gen\n!gen/\n", "gen", FILE_, IGNORE},
    {"... and for a folder", "gen\n!gen/\n", "src/gen", FOLDER, INCLUDE},
    {"a name after a suffix", "*.c\n!x.c\n*.h\n", "x.c", FILE_, INCLUDE},
    {"among many names and suffixes, the latest", "a\nb\nc\n*.a\n*.b\n*.c\nx.c\n*.d\n!x.c\nz\n",
     "d/x.c", FILE_, INCLUDE},
    {"... and one of none of them", "a\nb\nc\n*.a\n*.b\n*.c\nx.c\n*.d\n!x.c\nz\n", "d/y.e", FILE_,
     NONE},
};

// The kind of the entry can change which pattern is the last to match. With "gen" and then
// "!gen/", the file gen is matched by the first alone and is ignored, while the folder src/gen is
// matched by both and the second includes it. In the long list, x.c matches the sixth, seventh and
// ninth patterns, and the ninth, "!x.c", decides.
TEST(IgnoreListMatch, AsGitReadsAnIgnoreFile) {
    for (const MatchCase& c : MATCH_CASES) {
        SCOPED_TRACE(c.rule);
        IgnoreList list;
        list.addText(c.text);
        EXPECT_EQ(list.match(c.path, c.kind), c.expected);
    }
}

struct SourcesCase {
    std::string rule;
    // Given from the top of the tree, even where the pattern that decides stands in the ignore
    // file of "src".
    std::string path;
    EntryKind kind;
    bool leftOut;
};

// A top ignore file and a nearer one in "src", which comes first.
TEST(IgnoreSources, NearestFirstAndNothingBackFromUnderAFolderLeftOut) {
    IgnoreList top;
    top.addText("*.gen.c\nbuild/\n!build/keep.c\nvendor/*\n!vendor/ours\n");
    IgnoreList src;
    src.addText("!*.gen.c\nlocal.c\n");
    // The sources point to the lists, which must outlive them. Their order is part of the test:
    // with the top first, its "*.gen.c" would be asked about src/a.gen.c before the negation in
    // "src".
    const std::vector<IgnoreSource> sources = {{"src", &src}, {"", &top}};
    const std::vector<SourcesCase> cases = {
        {"the top's pattern", "a.gen.c", FILE_, true},
        {"the nearer file takes it back", "src/a.gen.c", FILE_, false},
        {"the nearer file's own pattern", "src/x/local.c", FILE_, true},
        {"not outside its folder", "local.c", FILE_, false},
        {"a folder left out", "build", FOLDER, true},
        {"and what lies under it, negated or not", "build/keep.c", FILE_, true},
        {"a folder's entries left out, one taken back", "vendor/ours/a.c", FILE_, false},
        {"the others", "vendor/theirs/a.c", FILE_, true},
        {"a name like the folder's is a file", "src/build", FILE_, false},
    };
    for (const SourcesCase& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(leavesOut(sources, c.path, c.kind), c.leftOut);
    }
}

} // namespace
} // namespace zemlo
