// A commit's text as git stores it, read for a history: its tree, its first parent and its
// committer's date in the committer's own offset; a text the library had better read itself
// is none.

#include "tree/git/GitHandles.h"
#include "tree/git/HistoryCommits.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo::git {
namespace {

// Each header line carries its own line feed, so the texts are made by joining them. The tests cut
// the 40 digits of an id out by position, from 5 after "tree " and from 7 after "parent ", so a
// changed prefix would shift the expected ids.
const std::string TREE = "tree 4b825dc642cb6eb9a060e54bf8d69288fbee4904\n";
const std::string PARENT = "parent 0123456789abcdef0123456789abcdef01234567\n";
const std::string SECOND_PARENT = "parent 89abcdef0123456789abcdef0123456789abcdef\n";
const std::string AUTHOR = "author Ada <ada@example.org> 1700000000 +0100\n";

// The argument holds the seconds since 1970, a blank and the offset. It goes in unchecked, which
// lets the refused rows pass broken times and offsets.
std::string committer(const std::string& when) {
    return "committer Ada Lovelace <ada@example.org> " + when + "\n";
}

TEST(CommitText, TheTreeTheFirstParentAndTheCommittersDate) {
    struct Row {
        std::string name;
        std::string text;
        std::string date;
        std::string firstParent; // "" for none
    };
    // The expected date is the moment shifted into the committer's offset: 1700003600 is 23:13:20
    // UTC, and -0530 turns it into 17:43:20-05:30. The author line has +0100 throughout, so a
    // reader that took the wrong line would fail the later rows. Two rows end right after the
    // committer line, so no blank line or message is required.
    const std::vector<Row> rows = {
        {"a first commit", TREE + AUTHOR + committer("1700000000 +0100") + "\nmessage\n",
         "2023-11-14T23:13:20+01:00", ""},
        {"a merge, its first parent first",
         TREE + PARENT + SECOND_PARENT + AUTHOR + committer("1700003600 -0530") + "\n",
         "2023-11-14T17:43:20-05:30", PARENT.substr(7, 40)},
        {"the committer's offset, not the author's", TREE + PARENT + AUTHOR + committer("0 +1400"),
         "1970-01-01T14:00:00+14:00", PARENT.substr(7, 40)},
        {"a header line the history does not need",
         TREE + PARENT + AUTHOR + "encoding ISO-8859-1\n" + committer("86400 +0000"),
         "1970-01-02T00:00:00+00:00", PARENT.substr(7, 40)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<CommitFacts> facts = readCommitText(row.text);
        // Ends the test on a refused text, since the checks below dereference the result.
        ASSERT_TRUE(facts.has_value());
        EXPECT_EQ(idText(facts->tree), TREE.substr(5, 40));
        EXPECT_EQ(facts->date, row.date);
        EXPECT_EQ(facts->firstParent ? idText(*facts->firstParent) : "", row.firstParent);
    }
}

TEST(CommitText, ATextForTheLibraryIsNone) {
    // Position matters as much as form here: a blank line ends the header, so a well-formed
    // committer line after it does not count, nor does a tree line that follows the author. The
    // offsets meet the accepted rows at the limit, with +1400 read above and +1500 refused.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"no tree first", AUTHOR + TREE + committer("1700000000 +0100")},
        {"a tree id cut short", "tree 4b825dc6\n" + committer("1700000000 +0100")},
        {"no committer before the message", TREE + AUTHOR + "\n" + committer("1 +0100")},
        {"no committer at all", TREE + AUTHOR},
        {"an offset beyond 14 hours, which the library keeps as 0", TREE + committer("1 +1500")},
        {"an offset of 60 minutes", TREE + committer("1 +0060")},
        {"an offset without its sign", TREE + committer("1 0100")},
        {"an offset of three digits", TREE + committer("1 +100")},
        {"no time", TREE + committer("+0100")},
        {"a time that is not a number", TREE + committer("17x0 +0100")},
        {"a parent id cut short", TREE + "parent 0123\n" + committer("1 +0100")},
        {"no end to the committer line", TREE + "committer Ada <a@b> 1 +0100"},
    };
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(readCommitText(text).has_value());
    }
}

} // namespace
} // namespace zemlo::git
