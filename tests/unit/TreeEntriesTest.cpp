// The entries of a tree as git stores them, read as the library reads them: names, modes
// (older ones as git writes them now) and ids in the tree's own order; bytes that are not a
// tree's are none.

#include "tree/git/TreeEntries.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo::git {
namespace {

using namespace std::string_literals; // ids hold NUL bytes

// Builds one entry as git stores it: mode, blank, name, NUL, then the 20 raw bytes of the id, here
// all alike. The entry of "a.c" with mode 100644 thus takes 6 + 1 + 3 + 1 + 20 = 31 bytes.
std::string entry(const std::string& mode, const std::string& name, char idByte) {
    return mode + " " + name + '\0' + std::string(GIT_OID_RAWSZ, idByte);
}

TEST(TreeEntries, EntriesInTheirOrderWithTheModesTheLibraryGives) {
    struct Expected {
        std::string name;
        git_filemode_t mode;
        char idByte;
    };
    // The modes 100664 and 100744 are not among those git writes now; they must read as a plain
    // blob and an executable one. The last id is all NUL bytes, so a reader that took an id for
    // text would fail on it.
    const std::string bytes = entry("100644", "a.c", 'a') + entry("100755", "run.sh", 'b') +
                              entry("100664", "old.h", 'c') + entry("40000", "sub", 'd') +
                              entry("120000", "link.c", 'e') + entry("160000", "module", 'f') +
                              entry("100744", "odd.asm", '\0');
    const std::vector<Expected> expected = {
        {"a.c", GIT_FILEMODE_BLOB, 'a'},
        {"run.sh", GIT_FILEMODE_BLOB_EXECUTABLE, 'b'},
        {"old.h", GIT_FILEMODE_BLOB, 'c'},
        {"sub", GIT_FILEMODE_TREE, 'd'},
        {"link.c", GIT_FILEMODE_LINK, 'e'},
        {"module", GIT_FILEMODE_COMMIT, 'f'},
        {"odd.asm", GIT_FILEMODE_BLOB_EXECUTABLE, '\0'},
    };
    const std::optional<TreeEntries> tree = TreeEntries::parse(bytes);
    ASSERT_TRUE(tree.has_value());
    ASSERT_EQ(tree->entries().size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE(expected[n].name);
        const TreeEntry& read = tree->entries()[n];
        EXPECT_EQ(read.name, expected[n].name);
        EXPECT_EQ(read.mode, expected[n].mode);
        // Compared with an explicit length, because an id may hold NUL bytes and has no end mark.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.id.id), GIT_OID_RAWSZ),
                  std::string(GIT_OID_RAWSZ, expected[n].idByte));
    }
    // A name is found only whole: "su", a mere beginning of "sub", gives a null pointer.
    ASSERT_NE(tree->named("sub"), nullptr);
    EXPECT_EQ(tree->named("sub")->mode, GIT_FILEMODE_TREE);
    EXPECT_EQ(tree->named("su"), nullptr);
    // The names stay where they are when the entries move.
    const TreeEntries moved = std::move(*tree);
    EXPECT_EQ(moved.entries()[0].name, "a.c");
    // No bytes at all are a valid tree without entries, which differs from the empty optional for
    // bytes that are no tree.
    EXPECT_TRUE(TreeEntries::parse("")->entries().empty());
}

TEST(TreeEntries, BytesThatAreNotATreesAreNone) {
    const std::string good = entry("100644", "a.c", 'a');
    // Each row spoils one part of the layout. The 8 in "100844" is no octal digit, and the id cut
    // short has 19 of its 20 bytes. In the last row the good entry in front does not help: one bad
    // entry makes the whole tree none.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no mode", entry("", "a.c", 'a')},
        {"a mode of another digit", entry("100844", "a.c", 'a')},
        {"a mode too long", entry("01006440", "a.c", 'a')},
        {"no blank after the mode", "100644a.c"s + '\0' + std::string(20, 'a')},
        {"an empty name", entry("100644", "", 'a')},
        {"no end of the name", "100644 a.c"},
        {"an id cut short", good.substr(0, good.size() - 1)},
        {"a good entry, then one cut short", good + "100644 b"},
    };
    // Starts with two entries, so that a failed assign has something to leave behind if it did not
    // clear them.
    TreeEntries reused = *TreeEntries::parse(good + entry("100644", "b.c", 'b'));
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(TreeEntries::parse(bytes).has_value());
        // A tree read again over one read before holds nothing of either.
        EXPECT_FALSE(reused.assign(bytes));
        EXPECT_TRUE(reused.entries().empty());
        // Fills the tree again, so that the next row too starts from one that holds entries, and
        // shows that a failed assign does not spoil the object for later use.
        ASSERT_TRUE(reused.assign(good + entry("100644", "b.c", 'b')));
    }
}

TEST(TreeEntries, ATreeReadAgainHoldsOnlyTheEntriesOfItsNewBytes) {
    // The sizes go 3, 1, 0, 2: the tree shrinks, becomes empty and grows again, the last time with
    // a name longer than any before it.
    const std::vector<std::vector<std::string>> versions = {
        {"a.c", "b.c", "c.c"}, {"only.asm"}, {}, {"a.c", "a long name of a file.c"}};
    TreeEntries tree;
    for (const std::vector<std::string>& names : versions) {
        SCOPED_TRACE(names.size());
        std::string bytes;
        for (const std::string& name : names)
            bytes += entry("100644", name, name[0]);
        ASSERT_TRUE(tree.assign(bytes));
        ASSERT_EQ(tree.entries().size(), names.size());
        for (std::size_t n = 0; n < names.size(); ++n) {
            EXPECT_EQ(tree.entries()[n].name, names[n]);
            EXPECT_EQ(tree.entries()[n].id.id[0], static_cast<unsigned char>(names[n][0]));
        }
    }
}

// A tree in git's order, its names' bytes rising: every name it holds is found, and none
// that it lacks, whichever byte they begin with.
TEST(TreeEntries, TheEntryOfANameIsFoundInATreeInGitsOrder) {
    // The order is by unsigned bytes. "\xe4.c" comes last, though its first byte would be negative
    // as a signed char and would then sort before "!x".
    const std::vector<std::string> names = {"!x",       "-y",  ".gitignore", ".zemloignore",
                                            "Makefile", "a.c", "sub",        "\xe4.c"};
    std::string bytes;
    for (std::size_t n = 0; n < names.size(); ++n)
        bytes += entry(names[n] == "sub" ? "40000" : "100644", names[n], static_cast<char>(n));
    const std::optional<TreeEntries> tree = TreeEntries::parse(bytes);
    ASSERT_TRUE(tree.has_value());
    for (std::size_t n = 0; n < names.size(); ++n) {
        SCOPED_TRACE(names[n]);
        const TreeEntry* found = tree->named(names[n]);
        ASSERT_NE(found, nullptr);
        // Compares addresses: the result must point at the tree's own entry, not at an equal one
        // elsewhere.
        EXPECT_EQ(found, &tree->entries()[n]);
    }
    // The lacked names fall around those held: beginnings such as "Make", one longer than a held
    // name ("subs"), ".a" and ".zz" before and after both names that begin with a dot, "b" between
    // "a.c" and "sub", and "\xff" past the last.
    for (const std::string lacked : {"", "!", ".zz", ".a", "Make", "b", "subs", "\xe4", "\xff"}) {
        SCOPED_TRACE(lacked);
        EXPECT_EQ(tree->named(lacked), nullptr);
    }
}

} // namespace
} // namespace zemlo::git
