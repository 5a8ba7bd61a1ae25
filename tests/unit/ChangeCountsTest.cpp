// The lines a change adds, removes and keeps, class by class, from the library's diff of
// two versions of a file.

#include "tree/git/ChangeCounts.h"

#include "tree/git/GitHandles.h"

#include <gtest/gtest.h>

namespace zemlo::git {
namespace {

// One row: two texts and the counters expected on each side of their diff. The four numbers of a
// counter are checked, commented, empty and program lines, in that order, so {1, 0, 1, 0} is one
// empty line and {} expects no lines at all.
struct ChangeCase {
    std::string name;
    std::string before;
    std::string after;
    SourceMode mode;
    LineCounters added;
    LineCounters removed;
};

TEST(LineChange, AddedAndRemovedLinesInTheirClasses) {
    const GitLibrary library;
    const std::string longLine(2100, 'x');
    const std::vector<ChangeCase> cases = {
        {"a line added", "a;\n", "a;\n// b\n", SourceMode::CFamily, {1, 1, 0, 0}, {}},
        {"a line removed", "a;\n\nb;\n", "a;\nb;\n", SourceMode::CFamily, {}, {1, 0, 1, 0}},
        {"a line changed",
         "a;\nb;\n",
         "a;\n// b\n",
         SourceMode::CFamily,
         {1, 1, 0, 0},
         {1, 0, 0, 1}},
        {"a block opened above moves the lines below",
         "a;\nb;\n",
         "/*\na;\nb;\n",
         SourceMode::CFamily,
         {3, 3, 0, 0},
         {2, 0, 0, 2}},
        {"a long line is its pieces",
         longLine + "\n",
         longLine + "y\n",
         SourceMode::CFamily,
         {3, 0, 0, 3},
         {3, 0, 0, 3}},
        {"a NUL does not make a file binary",
         std::string("a\0b\n", 4),
         std::string("a\0c\n", 4),
         SourceMode::CFamily,
         {1, 0, 0, 1},
         {1, 0, 0, 1}},
        {"a last line gains its line feed",
         "a;",
         "a;\n",
         SourceMode::CFamily,
         {1, 0, 0, 1},
         {1, 0, 0, 1}},
        {"an assembler block closed",
         "comment ~\nnop\n",
         "comment ~\nnop\n~\n",
         SourceMode::Assembler,
         {1, 1, 0, 0},
         {}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string failure;
        const std::optional<LineChange> change = lineChange(c.before, c.after, c.mode, failure);
        ASSERT_TRUE(change) << failure;
        EXPECT_EQ(change->added.lines, c.added);
        EXPECT_EQ(change->removed.lines, c.removed);
        EXPECT_EQ(change->before, measureBytes(c.before, c.mode));
        EXPECT_EQ(change->after, measureBytes(c.after, c.mode));
        // Both sides must leave the same kept lines in each class. For the added comment, 1 - 0
        // before and 2 - 1 after both give one program line.
        EXPECT_EQ(change->kept.lines, change->before.lines - change->removed.lines);
        EXPECT_EQ(change->kept.lines, change->after.lines - change->added.lines);
    }
}

} // namespace
} // namespace zemlo::git
