/*
 * Holds findText, findChar and firstNonBlank to their exact results, both on a Line made from
 * plain text and on a Line inside an indexed block, which must give the same answers. Tables cover
 * the chosen edge cases, with forEveryLineForm running each one on the different forms of a line.
 * Generated texts are then compared with simple reference loops. findText is not an ordinary
 * substring search, and its reference loop states the rule that it keeps.
 */
#include "text/TextSearch.h"

#include "LineForms.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>

namespace zemlo {
namespace {

using namespace std::string_literals;

std::int32_t lengthOf(std::string_view text) {
    return static_cast<std::int32_t>(text.size());
}

// findText over the whole of text, pattern and text lengths taken from the strings.
std::int32_t findWhole(std::string_view pattern, const Line& text) {
    return findText(pattern, lengthOf(pattern), text, text.length());
}

struct FindTextCase {
    std::string pattern;
    std::string text;
    std::int32_t expected;
};

// Every case holds for a line of its own and for a line inside an indexed block.
void checkFindText(const FindTextCase& c) {
    // The pattern's first byte is handed over as the character for the index, since a match can
    // begin only there.
    test::forEveryLineForm(c.text, c.pattern[0], [&c](const Line& line, const std::string& form) {
        SCOPED_TRACE(form);
        EXPECT_EQ(findWhole(c.pattern, line), c.expected);
    });
}

TEST(FindText, ScansForwardWithoutBackingUp) {
    const FindTextCase cases[] = {
        // "*/" is found after an odd run of "*" only.
        {"*/", "*/", 0},
        {"*/", "x*/", 1},
        {"*/", "end */", 4},
        {"*/", "*/ */", 0},
        {"*/", "**/", -1},
        {"*/", "***/", 2},
        {"*/", " **/", -1},
        {"*/", "/* x **/", -1},
        {"*/", "****/", -1},
        {"*/", "*", -1},
        {"*/", "", -1},
        // "/*" is found after an odd run of "/" only.
        {"/*", "/*", 0},
        {"/*", "a = b; /* c", 7},
        {"/*", "//*", -1},
        {"/*", "///*", 2},
        {"/*", "/ *", -1},
        // "//" is always found at its first occurrence.
        {"//", "//", 0},
        {"//", "///", 0},
        {"//", "a // b", 2},
        {"//", "/* x //y", 5},
        {"//", "/ /", -1},
        {"//", "/", -1},
        // "comment" is passed over where its "c" breaks a partial match.
        {"comment", "comment ~", 0},
        {"comment", "commentary", 0},
        {"comment", "nocomment x", 2},
        {"comment", "COMMENT", -1},
        {"comment", "Comment", -1},
        {"comment", "commen", -1},
        {"comment", "ccomment ~", -1},
        {"comment", "cocomment", -1},
        {"comment", "  commcomment", -1},
        {"comment", "comcomment x comment", 13},
        {"comment", "cccomment", 2},
        {"comment", "x comment", 2},
        {"comment", "commencomment", -1},
        {"comment", "commen comment", 7},
    };
    for (const FindTextCase& c : cases) {
        SCOPED_TRACE("pattern \"" + c.pattern + "\" in \"" + c.text + "\"");
        checkFindText(c);
    }
}

TEST(FindText, ComparesEveryByteExactly) {
    // The high bytes are chosen as lookalikes: 0xAA is * with the top bit set, and 0xAF is / with
    // the top bit set. A comparison that ignored that bit would report false matches.
    const FindTextCase cases[] = {
        // A NUL byte is an ordinary byte: it neither ends the text nor matches anything else.
        {"*/", "\0*/"s, 1},
        {"*/", "*\0/"s, -1},
        {"*/", "a\0b\0*/"s, 4},
        {"\0/"s, "x\0/"s, 1},
        // Bytes above 0x7F match only themselves, whatever their low seven bits.
        {"*/", "\xaa/", -1},
        {"*/", "*\xaf", -1},
        {"*/", "\x80*/", 1},
        {"\xc3\xa9", "caf\xc3\xa9", 3},
        {"\xc3\xa9", "\xc3\xc3\xa9", -1},
        {"\xc3\xa9", "\x43\x29", -1},
    };
    for (const FindTextCase& c : cases) {
        // The trace gives only the length, because these texts hold NULs and bytes that do not
        // print.
        SCOPED_TRACE("case with text of " + std::to_string(c.text.size()) + " bytes");
        checkFindText(c);
    }
}

TEST(FindText, LooksOnlyAtTheGivenTextLength) {
    // With a length of 2 only "x*" is visible, so the match has begun but cannot be completed.
    EXPECT_EQ(findText("*/", 2, "x*/", 2), -1);
    EXPECT_EQ(findText("*/", 2, "x*/", 3), 1);
    EXPECT_EQ(findText("comment", 7, "comment", 6), -1);
    EXPECT_EQ(findText("//", 2, "//", 0), -1);
}

struct RangeCase {
    std::string name;
    std::string text;
    // The range runs from start up to but not including end, and end comes first here as it does
    // in the search calls. Both are plain numbers, so swapping them would still compile.
    std::int32_t end;
    std::int32_t start;
    std::int32_t expected;
};

TEST(FindChar, FindsTheFirstMatchInTheRange) {
    struct CharCase {
        char character;
        RangeCase range;
    };
    // A range with start at or past end is empty and finds nothing, even where the character
    // stands at one of the two positions or start lies beyond the text. The byte 0xA9 equals )
    // apart from its top bit, and neither may be found as the other.
    const CharCase cases[] = {
        {'/', {"first of two", "a // b", 6, 0, 2}},
        {'/', {"from a later start", "a/b/c", 5, 2, 3}},
        {'/', {"absent", "abc", 3, 0, -1}},
        {'/', {"beyond the end", "a/b", 1, 0, -1}},
        {';', {"start equal to end", "x;y", 3, 3, -1}},
        {';', {"start past end", "x;y", 1, 3, -1}},
        {'x', {"empty range on a match", "x", 0, 0, -1}},
        {'x', {"end below start on a match", "xx", 0, 1, -1}},
        {'x', {"start past the text", "x", 1, 2, -1}},
        {'x', {"empty text", "", 0, 0, -1}},
        {'y', {"last position of the range", "xxy", 3, 0, 2}},
        {'x', {"first position of the range", "axx", 3, 1, 1}},
        {'/', {"NUL before the match", "a\0/"s, 3, 0, 2}},
        {'\0', {"NUL looked for", "ab\0c"s, 4, 0, 2}},
        {'\xa9', {"byte above 0x7F", "caf\xc3\xa9", 5, 0, 4}},
        {')', {"high byte with the same low bits", "\xa9", 1, 0, -1}},
        {'\xa9', {"low byte with the same low bits", ")", 1, 0, -1}},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(c.range.name);
        test::forEveryLineForm(
            c.range.text, c.character, [&c](const Line& line, const std::string& form) {
                SCOPED_TRACE(form);
                EXPECT_EQ(findChar(c.character, line, c.range.end, c.range.start),
                          c.range.expected);
            });
    }
}

TEST(FirstNonBlank, SkipsSpacesAndTabsOnly) {
    // Other white space counts as non-blank, and so do NUL and the bytes 0xA0 and 0x89, which are
    // a space and a tab with the top bit set.
    const RangeCase cases[] = {
        {"blank, tab, blank, x", " \t x", 4, 0, 3},
        {"three blanks", "   ", 3, 0, -1},
        {"from a later start", "ab", 2, 1, 1},
        {"start right after comment", "comment ~", 9, 8, 8},
        {"start past the end", "comment", 7, 8, -1},
        {"blanks before a semicolon", "  ;", 2, 0, -1},
        {"carriage return", " \r", 2, 0, 1},
        {"form feed", "\t\f", 2, 0, 1},
        {"vertical tab", "\v", 1, 0, 0},
        {"NUL byte", " \0 "s, 3, 0, 1},
        {"no-break space 0xA0", "  \xa0", 3, 0, 2},
        {"byte 0x89, a tab with the top bit", "\x89", 1, 0, 0},
        {"spaces and tabs mixed", "\t \t  \t", 6, 0, -1},
        {"empty range on a non-blank", "x", 0, 0, -1},
        {"end below start", "xy", 1, 2, -1},
        {"empty text", "", 0, 0, -1},
        {"non-blank beyond the end", "  x", 2, 0, -1},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Building the line forms takes a key character, but the expected positions do not depend
        // on it.
        test::forEveryLineForm(c.text, ';', [&c](const Line& line, const std::string& form) {
            SCOPED_TRACE(form);
            EXPECT_EQ(firstNonBlank(line, c.end, c.start), c.expected);
        });
    }
}

// Plain scans to hold the routines against.
std::int32_t referenceFindChar(char character, std::string_view text, std::int32_t end,
                               std::int32_t start) {
    // An empty or reversed range skips the loop, so a start past the text is never used as an
    // index. The caller has to keep end within the text and start from being negative.
    for (std::int32_t i = start; i < end; ++i)
        if (text[static_cast<std::size_t>(i)] == character)
            return i;
    return NOT_FOUND;
}

std::int32_t referenceFirstNonBlank(std::string_view text, std::int32_t end, std::int32_t start) {
    for (std::int32_t i = start; i < end; ++i) {
        const char c = text[static_cast<std::size_t>(i)];
        if (c != ' ' && c != '\t')
            return i;
    }
    return NOT_FOUND;
}

// The scan as the tool's users know it: each byte is compared once, with the pattern byte
// that the match so far has reached; a byte that breaks a match is not compared again.
std::int32_t referenceFindText(std::string_view pattern, std::string_view text) {
    // Stays below the pattern's length, because reaching it returns at once; the pattern must not
    // be empty. For comment in cocomment, c and o match, the second c is compared with m and
    // resets this to 0, and the remaining omment cannot begin a match.
    std::size_t matched = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != pattern[matched]) {
            matched = 0;
            continue;
        }
        if (++matched == pattern.size())
            return static_cast<std::int32_t>(i + 1 - pattern.size());
    }
    return NOT_FOUND;
}

// Draws texts and positions from one seeded generator. Each draw advances its state, so adding or
// reordering calls in a test changes all the inputs that follow.
class RandomText {
public:
    explicit RandomText(std::uint32_t seed) : engine_(seed) {}

    std::string next(std::string_view alphabet, std::size_t maximumLength) {
        std::uniform_int_distribution<std::size_t> length(0, maximumLength);
        // The alphabet must not be empty, or the upper bound would wrap round. A character that is
        // listed twice is drawn twice as often.
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        std::string text(length(engine_), ' ');
        for (char& c : text)
            c = alphabet[pick(engine_)];
        return text;
    }

    std::int32_t position(std::int32_t highest) {
        // Both ends are possible results, so highest itself can be drawn; it must not be negative.
        return std::uniform_int_distribution<std::int32_t>(0, highest)(engine_);
    }

private:
    std::mt19937 engine_;
};

// The s suffix keeps the bytes from the NUL on. The order matters as well, because the generated
// test picks the character it looks for from the first six.
const std::string ALPHABET = "/* \tcomentx\0\xff\xaf"s;

TEST(TextSearch, AgreesWithPlainScansOnGeneratedTexts) {
    RandomText random(20240611);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = random.next(ALPHABET, 90);
        const std::int32_t length = lengthOf(text);
        // The start may lie up to two positions past the text, and the end may lie before the
        // start, so empty and reversed ranges occur too.
        const std::int32_t start = random.position(length + 2);
        const std::int32_t end = random.position(length);
        // Picks one of /, *, space, tab, c and o.
        const char character = ALPHABET[static_cast<std::size_t>(random.position(5))];
        // Moves the text to different places within the indexed block, so that the results are
        // shown not to depend on where a line begins.
        const auto offset = static_cast<std::size_t>(random.position(130));
        SCOPED_TRACE("round " + std::to_string(round) + ", text \"" + text + "\", end " +
                     std::to_string(end) + ", start " + std::to_string(start) + ", offset " +
                     std::to_string(offset));
        const std::int32_t charFound = referenceFindChar(character, text, end, start);
        const std::int32_t nonBlankFound = referenceFirstNonBlank(text, end, start);
        // The plain scans of the library are checked first. They are also the measure for the
        // pieces' searches in the tests of TextModeLines, so an error in them would count twice.
        ASSERT_EQ(scanForChar(character, text, end, start), charFound);
        ASSERT_EQ(scanForNonBlank(text, end, start), nonBlankFound);
        ASSERT_EQ(findChar(character, Line(text), end, start), charFound);
        ASSERT_EQ(firstNonBlank(Line(text), end, start), nonBlankFound);
        // The index is built for the very character that findChar is asked for next.
        const test::IndexedText indexed(text, character, offset);
        ASSERT_EQ(findChar(character, indexed.line(), end, start), charFound);
        ASSERT_EQ(firstNonBlank(indexed.line(), end, start), nonBlankFound);
    }
}

TEST(FindText, AgreesWithTheForwardScanOnGeneratedTexts) {
    const std::string patterns[] = {"*/", "/*", "//", "comment", "coco", "\xff\xaf"};
    RandomText random(4711);
    for (int round = 0; round < 20000; ++round) {
        // The 6 is the number of patterns above; a pattern added without raising it would never be
        // used.
        const std::string& pattern = patterns[round % 6];
        const std::string text = random.next(round % 3 == 0 ? ALPHABET : "cocomment", 30);
        SCOPED_TRACE("round " + std::to_string(round) + ", pattern \"" + pattern + "\", text \"" +
                     text + "\"");
        const std::int32_t expected = referenceFindText(pattern, text);
        ASSERT_EQ(findWhole(pattern, Line(text)), expected);
        // The offset runs through 0 to 69 with the rounds, which again shifts the line within its
        // block.
        const test::IndexedText indexed(text, pattern[0], static_cast<std::size_t>(round % 70));
        ASSERT_EQ(findWhole(pattern, indexed.line()), expected);
    }
}

} // namespace
} // namespace zemlo
