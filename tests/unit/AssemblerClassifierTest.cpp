/*
 * Pins down how one assembler line is classified, with the literal bytes of input, the state
 * before and after, and the text written to both streams. The table tests take lines in isolation,
 * so each case names its own starting state and LINE_NUMBER stands in the expected messages. The
 * sequence tests carry one state and one set of counters through successive lines, which shows
 * what an earlier line leaves behind. Together the cases fix an order of decisions: length 0, then
 * the first semicolon, then the word "comment", then the current delimiter, and last whether a
 * block is open.
 */
#include "classify/AssemblerClassifier.h"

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

// The delimiter is part of the state outside a block too: a directive that names none opens its
// block with it, and a line holding it outside a block is reported as stray.
constexpr ClassifierState outside(char delimiter) {
    return {false, 0, delimiter};
}
// Here the delimiter is the character that will close the open block.
constexpr ClassifierState inside(char delimiter) {
    return {true, 0, delimiter};
}

const std::string NO_OUTPUT;

// The line number in every trace below: EARLIER_COUNTS.checkedLines plus the line itself.
constexpr std::int64_t LINE_NUMBER = test::EARLIER_COUNTS.checkedLines + 1;

std::string semicolonTrace(std::int64_t position, std::int64_t lineNumber = LINE_NUMBER) {
    return "out:;find in pos=" + std::to_string(position) + "lRead=" + std::to_string(lineNumber) +
           "\n";
}
// The s suffix makes the literal a std::string, so adding a char appends it. On a plain literal
// the same + would move a pointer.
std::string openingTrace(char delimiter) {
    return "out:BlckCmntSymb="s + delimiter + "\n";
}
// Expected both when a block closes and when the delimiter turns up outside one; in the second
// case strayDelimiterError follows it.
std::string closingTrace(char delimiter) {
    return "out:find BlckCmntSymb="s + delimiter + "\n";
}
// The number runs straight into the next word, as in "in 4enclosed". This message comes without an
// opening trace, because the directive inside a block changes no state.
std::string nestingError(std::int64_t lineNumber = LINE_NUMBER) {
    return "err:Error:  in " + std::to_string(lineNumber) +
           "enclosed block comment are not supposed\n";
}
// Starts like the nesting error but ends after the number, so the closing trace written before it
// is what shows the delimiter concerned.
std::string strayDelimiterError(std::int64_t lineNumber = LINE_NUMBER) {
    return "err:Error:  in " + std::to_string(lineNumber) + "\n";
}

using test::LineCase;

// The driver's lines come plain or from a block of the file indexed for ";".
constexpr char KEY_BYTE = ';';

// Each line is classified as the driver does it: checkedLines counts it before the call.
void checkLines(const std::vector<LineCase>& cases) {
    // KEY_BYTE has to be the byte the classifier looks for first, as the indexed form of a line is
    // prepared for that byte.
    test::checkLines(
        cases, KEY_BYTE,
        [](const Line& line, LineCounters& counters, ClassifierState& state,
           ConsoleTraces& traces) { classifyAssemblerLine(line, counters, state, traces); });
}

// The rows follow the order in which the decisions are taken, so a line matching several is
// settled by the earliest. "comment ! nested" inside a '+' block is a nesting error and never
// opens a '!' block. A line that matches nothing is Commented inside a block and Program outside.
TEST(ClassifyAssemblerLine, DecisionTableRows) {
    checkLines({
        {"row 1, empty outside", "", outside('#'), LineClass::Empty, outside('#'), NO_OUTPUT},
        {"row 1, empty inside", "", inside('~'), LineClass::Empty, inside('~'), NO_OUTPUT},
        {"row 2, semicolon first, outside", "; note", outside('#'), LineClass::Commented,
         outside('#'), semicolonTrace(0)},
        {"row 2, semicolon first, inside", "; note ~", inside('~'), LineClass::Commented,
         inside('~'), semicolonTrace(0)},
        {"row 3, semicolon last", "ret;", outside('#'), LineClass::None, outside('#'),
         semicolonTrace(3)},
        {"row 4, code before the semicolon", "add ax, bx ; sum", outside('#'), LineClass::None,
         outside('#'), semicolonTrace(11)},
        {"row 5, blanks before the semicolon", "    ; note", outside('#'), LineClass::Commented,
         outside('#'), semicolonTrace(4)},
        {"row 6, directive inside a block", "comment ! nested", inside('+'), LineClass::Commented,
         inside('+'), nestingError()},
        {"row 7, directive names a delimiter", "comment ~", outside('#'), LineClass::Commented,
         inside('~'), openingTrace('~')},
        {"row 8, directive without a delimiter", "comment", outside('~'), LineClass::Commented,
         inside('~'), NO_OUTPUT},
        {"row 9, delimiter closes the block", "~ end", inside('~'), LineClass::Commented,
         outside('~'), closingTrace('~')},
        {"row 10, stray delimiter", "db '~'", outside('~'), LineClass::None, outside('~'),
         closingTrace('~') + strayDelimiterError()},
        {"row 11, text inside a block", "  any text", inside('~'), LineClass::Commented,
         inside('~'), NO_OUTPUT},
        {"row 12, code", "mov ax, 1", outside('#'), LineClass::Program, outside('#'), NO_OUTPUT},
    });
}

// The search skips one character after the word, then blanks and tabs, and takes the next
// character as delimiter: in "commentary" the 'a' is skipped and 'r' is taken. If nothing is left,
// the old delimiter stays and no trace is written. A letter that breaks a partial match is used up
// with it: in "ccomment" the second 'c' is lost and no word is found, while in "cccomment" the
// third 'c' starts a full match. Case matters, so "COMMENT #" is merely a line with a stray '#'.
TEST(ClassifyAssemblerLine, Directives) {
    checkLines({
        {"word alone keeps the delimiter", "comment", outside('#'), LineClass::Commented,
         inside('#'), NO_OUTPUT},
        {"character right after the word is passed over", "comment~", outside('#'),
         LineClass::Commented, inside('#'), NO_OUTPUT},
        {"delimiter one past the character after the word", "comment~x", outside('#'),
         LineClass::Commented, inside('x'), openingTrace('x')},
        {"blanks before the delimiter", "comment   ~ text", outside('#'), LineClass::Commented,
         inside('~'), openingTrace('~')},
        {"tabs before the delimiter", "comment\t\t~", outside('#'), LineClass::Commented,
         inside('~'), openingTrace('~')},
        {"only blanks after the word", "comment   ", outside('+'), LineClass::Commented,
         inside('+'), NO_OUTPUT},
        {"word inside a longer word", "commentary", outside('#'), LineClass::Commented, inside('r'),
         openingTrace('r')},
        {"word after other letters", "nocomment x", outside('#'), LineClass::Commented, inside('x'),
         openingTrace('x')},
        {"word after a broken partial match", "cccomment ~", outside('#'), LineClass::Commented,
         inside('~'), openingTrace('~')},
        {"word inside a partial match is passed over", "ccomment ~", outside('#'),
         LineClass::Program, outside('#'), NO_OUTPUT},
        {"upper case", "COMMENT +", outside('#'), LineClass::Program, outside('#'), NO_OUTPUT},
        {"capitalised", "Comment +", outside('#'), LineClass::Program, outside('#'), NO_OUTPUT},
        {"upper case holding the delimiter", "COMMENT #", outside('#'), LineClass::None,
         outside('#'), closingTrace('#') + strayDelimiterError()},
        {"delimiter twice on the directive line", "comment + text +", outside('#'),
         LineClass::Commented, inside('+'), openingTrace('+')},
        {"delimiter above 0x7F", "comment \xa7", outside('#'), LineClass::Commented, inside('\xa7'),
         openingTrace('\xa7')},
        {"longer word inside a block", "commentary", inside('+'), LineClass::Commented, inside('+'),
         nestingError()},
        {"directive holding the delimiter inside a block", "comment + x", inside('+'),
         LineClass::Commented, inside('+'), nestingError()},
        {"directive with a semicolon opens nothing", "comment ~ ; note", outside('#'),
         LineClass::None, outside('#'), semicolonTrace(10)},
        {"a semicolon is never the delimiter", "comment ;", outside('#'), LineClass::None,
         outside('#'), semicolonTrace(8)},
    });
}

// Position 0 is tested before the last position, so ";" alone is Commented while " ;" is None.
// Otherwise only blanks and tabs may stand before the semicolon; a NUL counts as code. The long
// lines show the same edge at 1023 bytes: position 1022 is the last and gives None, position 1021
// has a blank after it and gives Commented. An open block changes none of this, and the delimiter
// on such a line is not looked at.
TEST(ClassifyAssemblerLine, Semicolons) {
    checkLines({
        {"semicolon alone", ";", outside('#'), LineClass::Commented, outside('#'),
         semicolonTrace(0)},
        {"blank then a semicolon at the last position", " ;", outside('#'), LineClass::None,
         outside('#'), semicolonTrace(1)},
        {"only the first semicolon counts", "  ; a ; b", outside('#'), LineClass::Commented,
         outside('#'), semicolonTrace(2)},
        {"tab before the semicolon", "\t; x", outside('#'), LineClass::Commented, outside('#'),
         semicolonTrace(1)},
        {"semicolon inside a block", "  more ; text", inside('~'), LineClass::None, inside('~'),
         semicolonTrace(7)},
        {"semicolon first inside a block", "; x", inside('~'), LineClass::Commented, inside('~'),
         semicolonTrace(0)},
        {"delimiter before a semicolon closes nothing", "~ ; end", inside('~'), LineClass::None,
         inside('~'), semicolonTrace(2)},
        {"stray delimiter before a semicolon draws no error", "db '#' ; x", outside('#'),
         LineClass::None, outside('#'), semicolonTrace(7)},
        {"NUL before the semicolon", "\0; x"s, outside('#'), LineClass::None, outside('#'),
         semicolonTrace(1)},
        {"semicolon at the last of 1023 bytes", std::string(1022, ' ') + ";", outside('#'),
         LineClass::None, outside('#'), semicolonTrace(1022)},
        {"semicolon after 1021 blanks", std::string(1021, ' ') + "; ", outside('#'),
         LineClass::Commented, outside('#'), semicolonTrace(1021)},
    });
}

// Only a line of length 0 is Empty, so blanks alone are Program outside a block. Delimiters must
// match in all eight bits: 0xA7 without its top bit is 0x27, the quote, and 0xA3 is 0x23, the '#',
// yet neither pair may be taken for the same character.
TEST(ClassifyAssemblerLine, BlanksAndDelimiters) {
    checkLines({
        {"blanks outside", "   ", outside('#'), LineClass::Program, outside('#'), NO_OUTPUT},
        {"blanks and tabs outside", " \t ", outside('#'), LineClass::Program, outside('#'),
         NO_OUTPUT},
        {"blanks inside", "   ", inside('~'), LineClass::Commented, inside('~'), NO_OUTPUT},
        {"tab inside", "\t", inside('~'), LineClass::Commented, inside('~'), NO_OUTPUT},
        {"initial delimiter in code", "db '#'", outside('#'), LineClass::None, outside('#'),
         closingTrace('#') + strayDelimiterError()},
        {"delimiter at the last position", "x ~", inside('~'), LineClass::Commented, outside('~'),
         closingTrace('~')},
        {"delimiter of an earlier block", "x ~", outside('~'), LineClass::None, outside('~'),
         closingTrace('~') + strayDelimiterError()},
        {"another delimiter inside", "a ! b", inside('+'), LineClass::Commented, inside('+'),
         NO_OUTPUT},
        {"high byte closes its own block", "x\xa7", inside('\xa7'), LineClass::Commented,
         outside('\xa7'), closingTrace('\xa7')},
        {"quote does not close a 0xA7 block", "db '", inside('\xa7'), LineClass::Commented,
         inside('\xa7'), NO_OUTPUT},
        {"0xA3 is no hash", "db \xa3", outside('#'), LineClass::Program, outside('#'), NO_OUTPUT},
    });
}

// One line of a worked sequence, outputs of both streams in the order written.
struct SequenceLine {
    std::string line;
    // None raises no counter but checkedLines.
    LineClass lineClass;
    // Also the state in which the next line is classified.
    ClassifierState after;
    std::string transcript;
};

// Runs the lines in order from the initial state, each counted as checked before the call,
// once as plain lines and once as lines of an indexed block.
void checkSequence(const std::vector<SequenceLine>& lines, const LineCounters& countsAtEnd) {
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed lines" : "plain lines");
        LineCounters counters;
        ClassifierState state;
        for (const SequenceLine& l : lines) {
            SCOPED_TRACE("line " + std::to_string(counters.checkedLines + 1) + ": \"" +
                         test::printable(l.line) + "\"");
            // Varies where the line lies in its block: 0, 29, 58, 87, 116, then 145 % 130 = 15. As
            // 29 and 130 share no factor, no offset recurs within 130 lines.
            const auto offset = static_cast<std::size_t>(counters.checkedLines * 29 % 130);
            const test::IndexedText inBlock(l.line, KEY_BYTE, offset);
            const Line line = indexed ? inBlock.line() : Line(l.line);
            // Must be taken before the counter is raised and the line classified, or the
            // expectation would include their effect. Starting from the actual counters keeps one
            // wrong count from failing the lines after it.
            LineCounters expected = test::countedAs(counters, l.lineClass);
            ++expected.checkedLines;
            // The messages take their line number from this counter, so the first line must
            // already count as 1.
            ++counters.checkedLines;
            Transcript transcript;
            test::withConsoleTraces(transcript, [&](auto& traces) {
                classifyAssemblerLine(line, counters, state, traces);
            });
            EXPECT_EQ(counters, expected);
            EXPECT_EQ(state, l.after);
            EXPECT_EQ(transcript.text(), l.transcript);
        }
        // Checks the sums against literal totals, in the order checked, commented, empty, program.
        EXPECT_EQ(counters, countsAtEnd);
    }
}

// Of 8 lines, 3 + 1 + 2 are counted by kind; the two with code before a semicolon make up the
// rest.
TEST(ClassifyAssemblerSequence, LineCommentsCodeAndBlanks) {
    checkSequence(
        {
            {"; listing header", LineClass::Commented, outside('#'), semicolonTrace(0, 1)},
            {"", LineClass::Empty, outside('#'), NO_OUTPUT},
            {"    ; indented note", LineClass::Commented, outside('#'), semicolonTrace(4, 3)},
            {"start:  mov ax, 1", LineClass::Program, outside('#'), NO_OUTPUT},
            {"        add ax, bx ; sum", LineClass::None, outside('#'), semicolonTrace(19, 5)},
            {"        ret;", LineClass::None, outside('#'), semicolonTrace(11, 6)},
            {"   ", LineClass::Program, outside('#'), NO_OUTPUT},
            {";", LineClass::Commented, outside('#'), semicolonTrace(0, 8)},
        },
        LineCounters{8, 3, 1, 2});
}

TEST(ClassifyAssemblerSequence, OneBlockComment) {
    checkSequence(
        {
            {"comment ~", LineClass::Commented, inside('~'), openingTrace('~')},
            {"  any text", LineClass::Commented, inside('~'), NO_OUTPUT},
            {"", LineClass::Empty, inside('~'), NO_OUTPUT},
            {"  more ; text", LineClass::None, inside('~'), semicolonTrace(7, 4)},
            {"~ end", LineClass::Commented, outside('~'), closingTrace('~')},
            {"mov ax, 1", LineClass::Program, outside('~'), NO_OUTPUT},
            {"db '~'", LineClass::None, outside('~'), closingTrace('~') + strayDelimiterError(7)},
        },
        LineCounters{7, 3, 1, 1});
}

// A line that closes a block is Commented as a whole, even "add ax, 2+3"; the same '+' one line
// later is stray. "comment ~ ; note" is settled by its semicolon, so '~' is never taken up and "x
// ~" is plain code.
TEST(ClassifyAssemblerSequence, DirectiveFormsAndErrors) {
    checkSequence(
        {
            {"db '#'", LineClass::None, outside('#'), closingTrace('#') + strayDelimiterError(1)},
            {"COMMENT +", LineClass::Program, outside('#'), NO_OUTPUT},
            {"comment   + first + same line", LineClass::Commented, inside('+'), openingTrace('+')},
            {"comment ! nested", LineClass::Commented, inside('+'), nestingError(4)},
            {"add ax, 2+3", LineClass::Commented, outside('+'), closingTrace('+')},
            {"add bx, 4+5", LineClass::None, outside('+'),
             closingTrace('+') + strayDelimiterError(6)},
            {"comment", LineClass::Commented, inside('+'), NO_OUTPUT},
            {"+", LineClass::Commented, outside('+'), closingTrace('+')},
            {"comment+", LineClass::Commented, inside('+'), NO_OUTPUT},
            {"+", LineClass::Commented, outside('+'), closingTrace('+')},
            {"comment ~ ; note", LineClass::None, outside('+'), semicolonTrace(10, 11)},
            {"x ~", LineClass::Program, outside('+'), NO_OUTPUT},
        },
        LineCounters{12, 7, 0, 2});
}

// With no delimiter named yet, the block waits for '#', and the '~' in between is only text.
TEST(ClassifyAssemblerSequence, WordAloneClosedByTheInitialDelimiter) {
    checkSequence(
        {
            {"comment", LineClass::Commented, inside('#'), NO_OUTPUT},
            {"  text ~", LineClass::Commented, inside('#'), NO_OUTPUT},
            {"#", LineClass::Commented, outside('#'), closingTrace('#')},
        },
        LineCounters{3, 3, 0, 0});
}

TEST(ClassifyAssemblerSequence, SecondDirectiveKeepsTheFirstDelimiter) {
    checkSequence(
        {
            {"comment + a", LineClass::Commented, inside('+'), openingTrace('+')},
            {"comment ! b", LineClass::Commented, inside('+'), nestingError(2)},
            {"!", LineClass::Commented, inside('+'), NO_OUTPUT},
            {"+", LineClass::Commented, outside('+'), closingTrace('+')},
            {"!", LineClass::Program, outside('+'), NO_OUTPUT},
        },
        LineCounters{5, 4, 0, 1});
}

} // namespace
} // namespace zemlo
