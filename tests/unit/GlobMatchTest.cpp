#include "tree/select/GlobMatch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

struct GlobCase {
    std::string glob;
    std::string text;
    bool separate; // "/" ends a component
    bool matches;
};

// Each row as git's ignore files read the glob (checked with git check-ignore on a file of
// that path, the glob anchored with a leading "/").
const std::vector<GlobCase> GLOB_CASES = {
    {"abc", "abc", true, true},
    {"abc", "abd", true, false},
    {"a?c", "abc", true, true},
    {"a?c", "a/c", true, false},
    {"a?c", "a/c", false, true},
    {"*.c", "main.c", true, true},
    {"*.c", "src/main.c", true, false},
    {"*.c", "src/main.c", false, true},
    {"*", "", true, true},
    {"a*", "a", true, true},
    {"a*b*c", "axxbyyc", true, true},
    {"a*b*c", "axxbyy", true, false},
    {"src/*/x.c", "src/a/x.c", true, true},
    {"src/*/x.c", "src/a/b/x.c", true, false},
    {"**/x.c", "x.c", true, true},
    {"**/x.c", "a/b/x.c", true, true},
    {"a/**", "a/b/c", true, true},
    {"a/**", "a", true, false},
    {"a/**/b", "a/b", true, true},
    {"a/**/b", "a/x/y/b", true, true},
    {"a/**/b", "a/xb", true, false},
    {"a**b", "a/b", true, false}, // "**" away from slashes is one "*"
    {"a**b", "axyb", true, true},
    {"**", "a/b/c", true, true},
    {"[abc].c", "b.c", true, true},
    {"[abc].c", "d.c", true, false},
    {"[!abc].c", "d.c", true, true},
    {"[^abc].c", "a.c", true, false},
    {"[a-c]x", "bx", true, true},
    {"[a-c]x", "dx", true, false},
    {"[]]x", "]x", true, true},
    {"[!]]x", "]x", true, false},
    {"[a-]x", "-x", true, true},
    {"[[:digit:]]x", "7x", true, true},
    {"[[:digit:]]x", "ax", true, false},
    {"[[:upper:][:digit:]]", "Q", true, true},
    {"[[:nonsense:]]", "a", true, false},
    {"[[:alpha]", "[", true, true}, // no ":]": a class of "[", ":", "a", "l", "p", "h"
    {"[[:alpha]", "b", true, false},
    {"a[/]b", "a/b", true, false},
    {"a[", "a[", true, false}, // an unclosed class matches nothing
    {"\\*", "*", true, true},
    {"\\*", "x", true, false},
    {"a\\", "a", true, false},
    {"[\\]]", "]", true, true},
    {"\\#x", "#x", true, true},
    {"*/", "a/", true, true},
    {"*x.c", "a/x.c", true, false}, // a star before a literal stops at a slash
    {"**x.c", "a/bx.c", true, false},
    {"*.[oa]", "lib.a", true, true},
    {"*a*b", "xaxxaab", true, true},
};

TEST(GlobMatch, AsGitReadsAGlob) {
    for (const GlobCase& c : GLOB_CASES) {
        SCOPED_TRACE(c.glob + " ~ " + c.text + (c.separate ? " (separate slashes)" : ""));
        EXPECT_EQ(
            globMatches(c.glob, c.text, c.separate ? GlobSlashes::Separate : GlobSlashes::Plain),
            c.matches);
    }
}

} // namespace
} // namespace zemlo
