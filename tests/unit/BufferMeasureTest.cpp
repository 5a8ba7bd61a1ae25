// Bytes measured from memory: the counts are zemlo's, and each physical line, the line a
// diff compares, holds the pieces that zemlo counts for it, in the class it gives them.

#include "tree/git/BufferMeasure.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

// A physical line's pieces as letters: c commented, e empty, p program, n none.
std::string letters(const PieceClasses& classes, std::size_t line) {
    std::string text;
    for (auto piece = classes.begin(line); piece != classes.end(line); ++piece)
        text += "nceP"[static_cast<int>(piece->lineClass)];
    return text;
}

struct PiecesCase {
    std::string name;
    std::string bytes;
    SourceMode mode;
    std::vector<std::string> lines; // each physical line's pieces
};

TEST(PieceClasses, EachPhysicalLineHoldsThePiecesZemloCounts) {
    const std::string longLine(2100, 'x');
    const std::string fullPiece(1023, 'y');
    const std::vector<PiecesCase> cases = {
        {"plain lines", "int a;\n// c\n\n", SourceMode::CFamily, {"P", "c", "e"}},
        {"a last line without a line feed", "int a;\nint b;", SourceMode::CFamily, {"P", "P"}},
        {"CR LF ends, and a CR not before a line feed",
         "a;\r\n\r\nb;\rc;\n",
         SourceMode::CFamily,
         {"P", "e", "P"}},
        {"a lone CR at the end is text", "a;\n\r", SourceMode::CFamily, {"P", "P"}},
        {"a block comment's state goes on",
         "/* a\nb\n*/ c;\nd;\n",
         SourceMode::CFamily,
         {"c", "c", "c", "P"}},
        {"a long line is pieces", longLine + "\n" + "z;\n", SourceMode::CFamily, {"PPP", "P"}},
        {"a line of exactly a piece, then its line feed alone",
         fullPiece + "\nz;\n",
         SourceMode::CFamily,
         {"Pe", "P"}},
        {"a long last line without a line feed", longLine, SourceMode::CFamily, {"PPP"}},
        {"0x1A ends the reading", "a;\nb;\x1a rest\nc;\n", SourceMode::CFamily, {"P", "P", ""}},
        {"0x1A first", "\x1a\na;\n", SourceMode::CFamily, {"", ""}},
        {"a NUL ends a piece's text, not the piece",
         std::string("a\0// b\n;c\n", 10),
         SourceMode::Assembler,
         {"P", "c"}},
        {"an assembler block",
         "comment ~\ninside\n~\nnop\n",
         SourceMode::Assembler,
         {"c", "c", "c", "P"}},
        {"no bytes", "", SourceMode::CFamily, {}},
    };
    for (const PiecesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PieceClasses classes = PieceClasses::of(c.bytes, c.mode);
        ASSERT_EQ(classes.physicalLines(), c.lines.size());
        for (std::size_t line = 0; line < c.lines.size(); ++line)
            EXPECT_EQ(letters(classes, line), c.lines[line]) << "line " << line;
        BufferCounts counted;
        addPieces(classes, 0, classes.physicalLines(), counted);
        EXPECT_EQ(counted.lines, measureBytes(c.bytes, c.mode).lines);
    }
}

TEST(PieceClasses, MessagesStayWithTheirLines) {
    // The delimiter in force ("#" at first) outside a block, and a directive inside one: a
    // message each.
    const std::string bytes = "nop\n#\ncomment |\ncomment !\n|\n";
    const PieceClasses classes = PieceClasses::of(bytes, SourceMode::Assembler);
    std::vector<int> messages;
    for (std::size_t line = 0; line < classes.physicalLines(); ++line)
        messages.push_back(classes.begin(line)->messages);
    EXPECT_EQ(messages, std::vector<int>({0, 1, 0, 1, 0}));
    EXPECT_EQ(measureBytes(bytes, SourceMode::Assembler).messages, 2);
}

} // namespace
} // namespace zemlo
