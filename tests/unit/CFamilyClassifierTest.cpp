/*
 * Checks the class, block state and console output that the C-family classifier gives each line,
 * first for single lines from a fixed state and then for worked sequences. The single-line tables
 * go through checkLines, which compares each case with its expected class, state and text. The
 * sequences carry counters and state from line to line, so a wrong state also shows in the lines
 * after it. Each sequence is run through classifyCFamilyLines as one run and through
 * classifyCFamilyLine line by line, and both must reach the same totals. The caller raises
 * checkedLines before a single-line call, while the run counts its own lines.
 */
#include "classify/CFamilyClassifier.h"

#include "../support/Transcript.h"
#include "ClassifierTesting.h"
#include "LineForms.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {
namespace {

using namespace std::string_literals;
using test::LineClass;
using test::Transcript;

// The third member is the delimiter that only the assembler side uses. It must equal the one in a
// default ClassifierState, since the sequences start from that state and compare the whole of it
// with these two constants.
constexpr ClassifierState OUTSIDE{false, 0, '#'};
// The depth is 1 for any open block, as a second opening inside a block adds nothing to it.
constexpr ClassifierState INSIDE{true, 1, '#'};

const std::string NO_OUTPUT;
// The text that closing a block writes, two lines each time. An opening writes nothing, and
// neither does an indented block that opens and closes on one line, so this text in a transcript
// shows that a block open before the line was closed by it.
const std::string BLOCK_END = "out:$$$\nout:@@@\n";

using test::LineCase;

// The line where the driver takes its lines from: a plain text, or a block of the file
// indexed for "/".
constexpr char KEY_BYTE = '/';

// A case gives, in order, its name, the line, the state before, the expected class, the state
// after and the output. LineClass::None means that the line raises none of the three class
// counters.
void checkLines(const std::vector<LineCase>& cases) {
    test::checkLines(
        cases, KEY_BYTE,
        [](const Line& line, LineCounters& counters, ClassifierState& state,
           ConsoleTraces& traces) { classifyCFamilyLine(line, counters, state, traces); });
}

TEST(ClassifyCFamilyLine, DecisionTableRows) {
    checkLines({
        {"row 1, empty outside", "", OUTSIDE, LineClass::Empty, OUTSIDE, NO_OUTPUT},
        {"row 2, empty inside", "", INSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
        {"row 3, block ends", "end */", INSIDE, LineClass::Commented, OUTSIDE, BLOCK_END},
        {"row 4, block goes on", "   text", INSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
        {"row 5, code", "int y;", OUTSIDE, LineClass::Program, OUTSIDE, NO_OUTPUT},
        {"row 6, blanks only", "   ", OUTSIDE, LineClass::Empty, OUTSIDE, NO_OUTPUT},
        {"row 7, line comment", "// line comment", OUTSIDE, LineClass::Commented, OUTSIDE,
         NO_OUTPUT},
        {"row 8, block opens", "/* block", OUTSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
        {"row 9, slash alone", "/ 2;", OUTSIDE, LineClass::None, OUTSIDE, NO_OUTPUT},
        {"row 10, code before the slash", "int x; // trailing", OUTSIDE, LineClass::Program,
         OUTSIDE, NO_OUTPUT},
        {"row 11, indented line comment", "    // indented note", OUTSIDE, LineClass::Commented,
         OUTSIDE, NO_OUTPUT},
        {"row 12, indented block opens", "    /* indented block", OUTSIDE, LineClass::None, INSIDE,
         NO_OUTPUT},
        {"row 13, indented slash alone", "    / 2;", OUTSIDE, LineClass::None, OUTSIDE, NO_OUTPUT},
    });
}

// Only the space and the tab are blanks. A carriage return, form feed or vertical tab is text, so
// "\r// x" is a program line: its slashes come after something other than blanks, as in "x// x".
TEST(ClassifyCFamilyLine, BlanksAndOtherControlCharacters) {
    checkLines({
        {"tab alone outside", "\t", OUTSIDE, LineClass::Empty, OUTSIDE, NO_OUTPUT},
        {"blanks and tabs outside", " \t \t ", OUTSIDE, LineClass::Empty, OUTSIDE, NO_OUTPUT},
        {"blanks and tabs inside", " \t \t ", INSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
        {"form feed alone", "\f", OUTSIDE, LineClass::Program, OUTSIDE, NO_OUTPUT},
        {"carriage return alone", "\r", OUTSIDE, LineClass::Program, OUTSIDE, NO_OUTPUT},
        {"vertical tab after blanks", "  \v", OUTSIDE, LineClass::Program, OUTSIDE, NO_OUTPUT},
        {"form feed inside", "\f", INSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
        {"carriage return before an indented comment", "\r// x", OUTSIDE, LineClass::Program,
         OUTSIDE, NO_OUTPUT},
    });
}

TEST(ClassifyCFamilyLine, CommentsAfterCode) {
    checkLines({
        {"line comment after code", "x = 1; // note", OUTSIDE, LineClass::Program, OUTSIDE,
         NO_OUTPUT},
        {"block comment after code opens nothing", "x = 1; /* start", OUTSIDE, LineClass::Program,
         OUTSIDE, NO_OUTPUT},
        {"closing after code outside", "d */", OUTSIDE, LineClass::Program, OUTSIDE, NO_OUTPUT},
        {"closing alone outside", "*/", OUTSIDE, LineClass::Program, OUTSIDE, NO_OUTPUT},
        {"code after a closing inside", "*/ int x;", INSIDE, LineClass::Commented, OUTSIDE,
         BLOCK_END},
        {"line comment inside", "// not here", INSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
        {"opening inside", "/* no nesting", INSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
    });
}

TEST(ClassifyCFamilyLine, BlockOpenedAndClosedOnOneLine) {
    checkLines({
        {"header block stays open", "/* header */", OUTSIDE, LineClass::Commented, INSIDE,
         NO_OUTPUT},
        {"empty block stays open", "/**/", OUTSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
        {"line comment after an opening", "/* x //y", OUTSIDE, LineClass::Commented, OUTSIDE,
         NO_OUTPUT},
        {"line comment that begins with a star", "//*", OUTSIDE, LineClass::Commented, OUTSIDE,
         NO_OUTPUT},
        {"odd slashes before a star", "///*", OUTSIDE, LineClass::Commented, OUTSIDE, NO_OUTPUT},
        {"indented one-line block", "    /* one line */", OUTSIDE, LineClass::Commented, OUTSIDE,
         NO_OUTPUT},
        {"closing in a line that ends in code", "{ return 0; /* done */ }", INSIDE,
         LineClass::Commented, OUTSIDE, BLOCK_END},
    });
}

TEST(ClassifyCFamilyLine, ClosingAfterRunsOfStars) {
    checkLines({
        {"one star", "*/", INSIDE, LineClass::Commented, OUTSIDE, BLOCK_END},
        {"two stars", "**/", INSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
        {"two stars after a blank", " **/", INSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
        {"three stars", "***/", INSIDE, LineClass::Commented, OUTSIDE, BLOCK_END},
        {"four stars", "****/", INSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
        {"five stars", "*****/", INSIDE, LineClass::Commented, OUTSIDE, BLOCK_END},
        {"even run, then an odd one", "**/ */", INSIDE, LineClass::Commented, OUTSIDE, BLOCK_END},
        {"star and slash apart", "* /", INSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
    });
}

// After blanks and a first slash, the rest of the line is searched and not just the next byte. A
// star anywhere opens a block, so "    /x*y" ends inside, and a further slash anywhere makes the
// line commented and leaves the state outside, as in "  / a b c /". With neither, the line has no
// class.
TEST(ClassifyCFamilyLine, IndentedComments) {
    checkLines({
        {"tab before a line comment", "\t// note", OUTSIDE, LineClass::Commented, OUTSIDE,
         NO_OUTPUT},
        {"tab before an opening", "\t/* block", OUTSIDE, LineClass::None, INSIDE, NO_OUTPUT},
        {"star later in the line", "    /x*y", OUTSIDE, LineClass::None, INSIDE, NO_OUTPUT},
        {"further slash far after the first", "  / a b c /", OUTSIDE, LineClass::Commented, OUTSIDE,
         NO_OUTPUT},
        {"indented slash at the last position", "   /", OUTSIDE, LineClass::None, OUTSIDE,
         NO_OUTPUT},
    });
}

// The s suffix keeps the bytes after a NUL, which a plain literal would lose when made into a
// string. A NUL is ordinary text: neither a blank nor the end of the line. The bytes 0xAF, 0xAA
// and 0xA0 are a slash, a star and a space with the top bit set, so a comparison that dropped that
// bit or mixed up signed and unsigned bytes would fail here.
TEST(ClassifyCFamilyLine, OddBytesInsideALine) {
    checkLines({
        {"NUL alone", "\0"s, OUTSIDE, LineClass::Program, OUTSIDE, NO_OUTPUT},
        {"NUL between blanks", " \0 "s, OUTSIDE, LineClass::Program, OUTSIDE, NO_OUTPUT},
        {"NUL before an indented comment", "  \0// x"s, OUTSIDE, LineClass::Program, OUTSIDE,
         NO_OUTPUT},
        {"NUL before a line comment", "/\0//"s, OUTSIDE, LineClass::Commented, OUTSIDE, NO_OUTPUT},
        {"NUL before a closing", "x\0*/"s, INSIDE, LineClass::Commented, OUTSIDE, BLOCK_END},
        {"NUL between star and slash", "*\0/"s, INSIDE, LineClass::Commented, INSIDE, NO_OUTPUT},
        {"bytes above 0x7F", "caf\xc3\xa9 = 1;", OUTSIDE, LineClass::Program, OUTSIDE, NO_OUTPUT},
        {"0xAF is no slash", "\xaf\xaf", OUTSIDE, LineClass::Program, OUTSIDE, NO_OUTPUT},
        {"0xAF is no second slash", "/\xaf", OUTSIDE, LineClass::None, OUTSIDE, NO_OUTPUT},
        {"0xAA is no star after a slash", "/\xaa", OUTSIDE, LineClass::None, OUTSIDE, NO_OUTPUT},
        {"0xAA is no star in an indented line", "    /\xaa", OUTSIDE, LineClass::None, OUTSIDE,
         NO_OUTPUT},
        {"0xAA and 0xAF close nothing", "\xaa\xaf", INSIDE, LineClass::Commented, INSIDE,
         NO_OUTPUT},
        {"0xA0 is no blank", " \xa0 ", OUTSIDE, LineClass::Program, OUTSIDE, NO_OUTPUT},
    });
}

// A piece holds at most 1023 bytes, so these are the longest lines that a classifier gets. Each
// marker ends exactly at the last byte, 1021 + 2 or 1022 + 1, where a search that stopped a byte
// early would miss it.
TEST(ClassifyCFamilyLine, LongestLines) {
    checkLines({
        {"1023 bytes of code", std::string(1023, 'a'), OUTSIDE, LineClass::Program, OUTSIDE,
         NO_OUTPUT},
        {"1023 blanks", std::string(1023, ' '), OUTSIDE, LineClass::Empty, OUTSIDE, NO_OUTPUT},
        {"line comment in the last two bytes", std::string(1021, ' ') + "//", OUTSIDE,
         LineClass::Commented, OUTSIDE, NO_OUTPUT},
        {"slash at the last byte", std::string(1022, ' ') + "/", OUTSIDE, LineClass::None, OUTSIDE,
         NO_OUTPUT},
        {"star at the last byte", std::string(1021, ' ') + "/*", OUTSIDE, LineClass::None, INSIDE,
         NO_OUTPUT},
        {"closing in the last two bytes", std::string(1021, 'x') + "*/", INSIDE,
         LineClass::Commented, OUTSIDE, BLOCK_END},
    });
}

// The classifier sees its line and nothing after it, even where the memory goes on.
TEST(ClassifyCFamilyLine, ReadsNothingBeyondItsLine) {
    struct ViewCase {
        std::string name;
        // Holds more bytes than the case hands over; the ones beyond length would change the
        // result if they were read.
        std::string_view storage;
        // How many bytes of storage make up the line.
        std::size_t length;
        ClassifierState before;
        LineClass lineClass;
        ClassifierState after;
    };
    const ViewCase cases[] = {
        {"closing just beyond", "abc*/", 3, INSIDE, LineClass::Commented, INSIDE},
        {"slash just beyond", "ab*/", 3, INSIDE, LineClass::Commented, INSIDE},
        {"line comment just beyond", "   //", 3, OUTSIDE, LineClass::Empty, OUTSIDE},
        {"second slash just beyond", "  //", 3, OUTSIDE, LineClass::None, OUTSIDE},
        {"star just beyond", "  /*", 3, OUTSIDE, LineClass::None, OUTSIDE},
        {"code just beyond an empty line", "x", 0, OUTSIDE, LineClass::Empty, OUTSIDE},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineCounters counters = test::EARLIER_COUNTS;
        ClassifierState state = c.before;
        Transcript transcript;
        test::withConsoleTraces(transcript, [&](auto& traces) {
            classifyCFamilyLine(c.storage.substr(0, c.length), counters, state, traces);
        });
        // Only the counter of the line's class may differ from the starting counts. checkedLines
        // stays as it was, since raising it is the caller's work.
        EXPECT_EQ(counters, test::countedAs(test::EARLIER_COUNTS, c.lineClass));
        EXPECT_EQ(state, c.after);
        // A closing read from beyond the line would also show here, as BLOCK_END.
        EXPECT_EQ(transcript.text(), NO_OUTPUT);
    }
}

// A "~" stands both inside a block and in code, so taking it for a delimiter in either place would
// show in the counts or the state.
TEST(ClassifyCFamilyLine, LeavesTheAssemblerDelimiterAlone) {
    LineCounters counters;
    ClassifierState state{false, 0, '~'};
    Transcript transcript;
    for (const std::string_view line : {"/* a", "~", "*/", "x ~ y"}) {
        ++counters.checkedLines;
        test::withConsoleTraces(
            transcript, [&](auto& traces) { classifyCFamilyLine(line, counters, state, traces); });
    }
    EXPECT_EQ(state, (ClassifierState{false, 0, '~'}));
    // In order: checked, commented, empty, program. The opening, the "~" within the block and the
    // closing are the three commented lines, and "x ~ y" is the program line.
    EXPECT_EQ(counters, (LineCounters{4, 3, 0, 1}));
}

// One line of a worked sequence.
struct SequenceLine {
    std::string line;
    LineClass lineClass;
    // Whether a block is open once the line is classified, which is also the state that the next
    // line starts from.
    bool insideAfter;
    // What this line alone writes; the one run expects these texts joined in order.
    std::string transcript;
};

// The lines, each ended by a line feed, after offset bytes of other lines, classified as one
// run of whole lines from the initial state.
void checkSequenceAsOneRun(const std::vector<SequenceLine>& lines, const LineCounters& countsAtEnd,
                           std::size_t offset) {
    SCOPED_TRACE("one run of lines at offset " + std::to_string(offset));
    // The filler is offset - 1 stars and a line feed, exactly offset bytes, so offset 65 gives 64
    // stars. It ends in a line feed because the run must begin at the start of a line.
    std::string block = offset == 0 ? "" : std::string(offset - 1, '*') + "\n";
    std::string transcriptAtEnd;
    for (const SequenceLine& l : lines) {
        block += l.line + "\n";
        transcriptAtEnd += l.transcript;
    }
    // One past the last line feed of the run, taken before the tail is added.
    const std::size_t to = block.size();
    // Added before the index is built, so the index knows these slashes too and the run has to
    // stop at its own end. Going on would change the counters, and perhaps the state.
    block += "*/ // /*"; // a line that the run does not hold
    ByteIndex index(KEY_BYTE);
    index.build(block);
    // Left at zero and not raised here: the run adds its lines to checkedLines itself, and
    // countsAtEnd includes them.
    LineCounters counters;
    ClassifierState state;
    Transcript transcript;
    test::withConsoleTraces(transcript, [&](auto& traces) {
        classifyCFamilyLines(WholeLines{block, index, offset, to}, counters, state, traces);
    });
    EXPECT_EQ(counters, countsAtEnd);
    // Needs at least one line, as back() of an empty vector is undefined.
    EXPECT_EQ(state, lines.back().insideAfter ? INSIDE : OUTSIDE);
    EXPECT_EQ(transcript.text(), transcriptAtEnd);
}

// Runs the lines in order from the initial state, each counted as checked before the call,
// once as plain lines and once as lines of an indexed block; then all of them as one run.
void checkSequence(const std::vector<SequenceLine>& lines, const LineCounters& countsAtEnd) {
    for (const std::size_t offset : test::INDEX_OFFSETS)
        checkSequenceAsOneRun(lines, countsAtEnd, offset);
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed lines" : "plain lines");
        LineCounters counters;
        ClassifierState state;
        std::size_t number = 0;
        for (const SequenceLine& l : lines) {
            ++number;
            SCOPED_TRACE("line " + std::to_string(number) + ": \"" + test::printable(l.line) +
                         "\"");
            // The last argument changes from line to line, 29, 58, 87, 116 and then 15, so the
            // lines do not all sit alike among the 64-byte words of the index. The object is named
            // so that it outlives the Line taken from it.
            const test::IndexedText inBlock(l.line, KEY_BYTE, number * 29 % 130);
            const Line line = indexed ? inBlock.line() : Line(l.line);
            // Taken before checkedLines is raised, which is why the expected counters are raised
            // separately below.
            const LineCounters before = counters;
            ++counters.checkedLines;
            // A new transcript for each line, so that output written on the wrong line is noticed.
            Transcript transcript;
            test::withConsoleTraces(transcript, [&](auto& traces) {
                classifyCFamilyLine(line, counters, state, traces);
            });
            LineCounters expected = test::countedAs(before, l.lineClass);
            ++expected.checkedLines;
            EXPECT_EQ(counters, expected);
            EXPECT_EQ(state, l.insideAfter ? INSIDE : OUTSIDE);
            EXPECT_EQ(transcript.text(), l.transcript);
        }
        EXPECT_EQ(counters, countsAtEnd);
    }
}

constexpr bool IN = true;
constexpr bool OUT = false;

// Ten lines, but 2 + 3 + 3 = 8 in the classes: "/ 2;" and "/" count only as checked.
TEST(ClassifyCFamilySequence, CodeBlanksAndLineComments) {
    checkSequence(
        {
            {"#include <stdio.h>", LineClass::Program, OUT, NO_OUTPUT},
            {"", LineClass::Empty, OUT, NO_OUTPUT},
            {"// line comment", LineClass::Commented, OUT, NO_OUTPUT},
            {"int x; // trailing", LineClass::Program, OUT, NO_OUTPUT},
            {"   ", LineClass::Empty, OUT, NO_OUTPUT},
            {"\t", LineClass::Empty, OUT, NO_OUTPUT},
            {"//*", LineClass::Commented, OUT, NO_OUTPUT},
            {"/ 2;", LineClass::None, OUT, NO_OUTPUT},
            {"*/", LineClass::Program, OUT, NO_OUTPUT},
            {"/", LineClass::None, OUT, NO_OUTPUT},
        },
        LineCounters{10, 2, 3, 3});
}

TEST(ClassifyCFamilySequence, OneBlockComment) {
    checkSequence(
        {
            {"/* block", LineClass::Commented, IN, NO_OUTPUT},
            {"", LineClass::Commented, IN, NO_OUTPUT},
            {"   text", LineClass::Commented, IN, NO_OUTPUT},
            {"/* no nesting", LineClass::Commented, IN, NO_OUTPUT},
            {"// not a line comment here", LineClass::Commented, IN, NO_OUTPUT},
            {"end */", LineClass::Commented, OUT, BLOCK_END},
            {"int y;", LineClass::Program, OUT, NO_OUTPUT},
            {"d */", LineClass::Program, OUT, NO_OUTPUT},
        },
        LineCounters{8, 6, 0, 2});
}

// The header leaves its block open, so "int main()" is commented and the block ends only at the
// closing two lines later.
TEST(ClassifyCFamilySequence, BlockOpenedAndClosedOnOneLine) {
    checkSequence(
        {
            {"/* header */", LineClass::Commented, IN, NO_OUTPUT},
            {"int main()", LineClass::Commented, IN, NO_OUTPUT},
            {"{ return 0; /* done */ }", LineClass::Commented, OUT, BLOCK_END},
            {"}", LineClass::Program, OUT, NO_OUTPUT},
        },
        LineCounters{4, 3, 0, 1});
}

TEST(ClassifyCFamilySequence, ClosingPassedOverAndCommentAfterCode) {
    checkSequence(
        {
            {"/**", LineClass::Commented, IN, NO_OUTPUT},
            {" * text", LineClass::Commented, IN, NO_OUTPUT},
            {" **/", LineClass::Commented, IN, NO_OUTPUT},
            {"int z;", LineClass::Commented, IN, NO_OUTPUT},
            {"***/", LineClass::Commented, OUT, BLOCK_END},
            {"x = 1; /* start", LineClass::Program, OUT, NO_OUTPUT},
            {"   more", LineClass::Program, OUT, NO_OUTPUT},
            {"   */", LineClass::Program, OUT, NO_OUTPUT},
        },
        LineCounters{8, 5, 0, 3});
}

TEST(ClassifyCFamilySequence, LineCommentAfterAnOpeningAndAnEmptyBlock) {
    checkSequence(
        {
            {"/* x //y", LineClass::Commented, OUT, NO_OUTPUT},
            {"more */", LineClass::Program, OUT, NO_OUTPUT},
            {"/**/", LineClass::Commented, IN, NO_OUTPUT},
            {"int w;", LineClass::Commented, IN, NO_OUTPUT},
            {"*/", LineClass::Commented, OUT, BLOCK_END},
        },
        LineCounters{5, 4, 0, 1});
}

// The indented opening has no class of its own, but the lines after it are commented until the
// closing. It and "    / 2;" are the two lines missing from the class counts.
TEST(ClassifyCFamilySequence, IndentedComments) {
    checkSequence(
        {
            {"    // indented note", LineClass::Commented, OUT, NO_OUTPUT},
            {"    /* indented block", LineClass::None, IN, NO_OUTPUT},
            {"       text", LineClass::Commented, IN, NO_OUTPUT},
            {"    */", LineClass::Commented, OUT, BLOCK_END},
            {"    /* one line */", LineClass::Commented, OUT, NO_OUTPUT},
            {"    / 2;", LineClass::None, OUT, NO_OUTPUT},
        },
        LineCounters{6, 4, 0, 0});
}

TEST(ClassifyCFamilySequence, BlockDepthNeverPassesOne) {
    checkSequence(
        {
            {"/* one", LineClass::Commented, IN, NO_OUTPUT},
            {"/* two", LineClass::Commented, IN, NO_OUTPUT},
            {"    /* three", LineClass::Commented, IN, NO_OUTPUT},
            {"*/", LineClass::Commented, OUT, BLOCK_END},
            {"*/", LineClass::Program, OUT, NO_OUTPUT},
            {"    /*", LineClass::None, IN, NO_OUTPUT},
            {"*/", LineClass::Commented, OUT, BLOCK_END},
        },
        LineCounters{7, 5, 0, 1});
}

} // namespace
} // namespace zemlo
