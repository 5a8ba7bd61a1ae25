// Whether an assembler chunk's outcome, worked out with one delimiter assumed, also holds
// for another: the lines looked at before a directive named a new one must not be told
// apart by it, and only a line without ";" is told by its delimiter.

#include "classify/AssemblerSyntax.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

TEST(AssemblerSyntax, LookedAtLacksTheDelimiterWhereItTellsALine) {
    struct Case {
        std::string lines;
        std::size_t until; // the lines looked at with the assumed delimiter
        bool lacks;
    };
    const std::vector<Case> cases = {
        {"mov ax, 1\n\nret\n", 16, true},
        {"* end of a block\n", 17, false},
        {"code\n*\n", 7, false},
        {"x*y\n", 4, false},
        {"*", 1, false}, // no line feed after it
        // A ";" in the line tells it first.
        {";********\n", 10, true},
        {"mov ax, 1 ; * 2\n", 16, true},
        {"a * b ; c\n", 10, true},
        // So does "comment", but not always where it stands, as in "ccomment".
        {"see comment * here\n", 19, false},
        {"ccomment *\n", 11, false},
        {"; *\n*\n;*\n", 9, false},
        // Lines after those looked at do not count.
        {"mov ax, 1\n* later\n", 10, true},
        {"mov ax, 1\n* later\n", 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        AssemblerSyntax::Outcome outcome(1);
        outcome.notes.until = c.until;
        EXPECT_EQ(AssemblerSyntax::lookedAtLacks(outcome, '*', c.lines), c.lacks);
    }
}

} // namespace
} // namespace zemlo
