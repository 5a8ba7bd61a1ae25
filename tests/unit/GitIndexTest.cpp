#include "tree/select/GitIndex.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

using namespace std::string_literals;

// An index of version 2 whose entries hold the paths given, NUL-padded to eight bytes.
std::string indexOf(const std::vector<std::string>& paths) {
    std::string bytes = "DIRC\0\0\0\2"s;
    bytes += std::string(3, '\0') + static_cast<char>(paths.size());
    for (const std::string& path : paths) {
        std::string entry(60, '\0');
        entry += '\0';
        entry += static_cast<char>(path.size());
        entry += path;
        entry.append(8 - entry.size() % 8, '\0');
        bytes += entry;
    }
    return bytes + std::string(20, '\0'); // the checksum, which is not read
}

TEST(GitIndex, PathsInByteOrderOnceEach) {
    const std::optional<TrackedPaths> paths =
        readGitIndex(indexOf({"b/z.c", "a.c", "b/a.c", "b/a.c", "abcdefg"}));
    ASSERT_TRUE(paths.has_value());
    ASSERT_EQ(paths->size(), 4U);
    EXPECT_EQ((*paths)[0], "a.c");
    EXPECT_EQ((*paths)[1], "abcdefg");
    EXPECT_EQ((*paths)[3], "b/z.c");
    EXPECT_TRUE(paths->contains("b/a.c"));
    EXPECT_FALSE(paths->contains("b"));
    EXPECT_TRUE(paths->holdsAnyBelow("b"));
    EXPECT_FALSE(paths->holdsAnyBelow("a"));
    EXPECT_TRUE(paths->holdsAnyBelow(""));
}

// A path is tracked only as a whole: never as a folder of tracked paths, nor as the start
// or the end of another.
TEST(GitIndex, APathIsFoundWholeAmongMany) {
    std::vector<std::string> tracked = {"b", "b-c/x.c", "b.c", "b/a.c", "b/d/e.c", "b0/a.c"};
    for (int i = 0; i < 200; ++i)
        tracked.push_back("many/file" + std::to_string(i) + ".c");
    const std::optional<TrackedPaths> paths = readGitIndex(indexOf(tracked));
    ASSERT_TRUE(paths.has_value());
    for (const std::string& path : tracked)
        EXPECT_TRUE(paths->contains(path)) << path;
    const std::vector<std::string> untracked = {"",
                                                "a.c",
                                                "b/",
                                                "b/d",
                                                "b/e.c",
                                                "b-c",
                                                "b-c/",
                                                "x.c",
                                                "b0/a.c/",
                                                "many",
                                                "many/file200.c",
                                                "many/file1",
                                                "any/file1.c",
                                                "/b.c",
                                                "b.cc"};
    for (const std::string& path : untracked)
        EXPECT_FALSE(paths->contains(path)) << path;
}

// A folder's entries are looked for among the paths below it alone: a name is tracked
// there only as a whole path, never as a folder of tracked paths, nor as the start of a
// neighbour's name or of another folder's path.
TEST(GitIndex, AnEntryIsFoundAmongItsFoldersPaths) {
    const std::optional<TrackedPaths> paths = readGitIndex(
        indexOf({"b", "b-c/x.c", "b.c", "b/a.c", "b/d/e.c", "b/d/f.c", "b0/a.c", "top.c"}));
    ASSERT_TRUE(paths.has_value());
    struct Case {
        std::string folder;
        std::string name;
        bool tracked;
    };
    const std::vector<Case> cases = {
        {"", "top.c", true},    {"", "b", true},       {"", "b.c", true},    {"", "a.c", false},
        {"", "x.c", false},     {"b", "a.c", true},    {"b", "d", false},    {"b", "e.c", false},
        {"b", "x.c", false},    {"b/d", "e.c", true},  {"b/d", "f.c", true}, {"b/d", "a.c", false},
        {"b-c", "x.c", true},   {"b0", "a.c", true},   {"b0", "x.c", false}, {"c", "a.c", false},
        {"b/d/e.c", "", false}, {"a", "top.c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " " + c.name);
        const TrackedPaths::Below folder = paths->below(c.folder, paths->all());
        EXPECT_EQ(paths->contains(folder, c.name), c.tracked);
        // Found again among the paths of the folder above it, as a walk looks for them.
        const std::size_t slash = c.folder.rfind('/');
        if (slash == std::string::npos)
            continue;
        const TrackedPaths::Below above = paths->below(c.folder.substr(0, slash), paths->all());
        const TrackedPaths::Below within = paths->below(c.folder, above);
        EXPECT_EQ(within.begin, folder.begin);
        EXPECT_EQ(within.end, folder.end);
    }
}

TEST(GitIndex, WhatIsNoIndexIsRefused) {
    const std::string whole = indexOf({"a.c", "b.c"});
    const std::vector<std::string> refused = {
        "",
        "DIRC",
        "DIRX" + whole.substr(4),
        whole.substr(0, 4) + "\0\0\0\5"s + whole.substr(8),          // version 5
        whole.substr(0, 40),                                         // cut in the fixed fields
        whole.substr(0, 12 + 62 + 2),                                // cut in a path
        whole.substr(0, 8) + "\xff\xff\xff\xff"s + whole.substr(12), // more paths than bytes
    };
    for (const std::string& bytes : refused) {
        SCOPED_TRACE(bytes.size());
        EXPECT_FALSE(readGitIndex(bytes).has_value());
    }
}

} // namespace
} // namespace zemlo
