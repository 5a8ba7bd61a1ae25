// Reading the input: text-mode line ends, Ctrl-Z, NUL bytes, long lines, binary data and
// files large enough to be read in several blocks. The assembler syntax is used where the
// position of a ";" in its trace shows what a line holds.

#include "Harness.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

Case measured(std::string name, std::string inputName, std::string bytes, std::string traces,
              Counts counts) {
    const std::string logName = inputName.substr(0, inputName.find('.')) + ".log";
    return Case{.name = std::move(name),
                .args = {inputName},
                .files = {{inputName, std::move(bytes)}},
                .out = BANNER + crlf(traces) + consoleSummary(counts),
                .logs = {{logName, logEntry(inputName, counts)}}};
}

void checkAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        checkCase(c);
    }
}

std::string bytes(std::initializer_list<std::string_view> pieces) {
    std::string result;
    for (const std::string_view piece : pieces) {
        result += piece;
    }
    return result;
}

using namespace std::string_view_literals; // "..."sv keeps NUL bytes

TEST(Reading, LineEnds) {
    checkAll({
        measured("an empty file", "empty.c", "", "", {0, 0, 0, 0}),
        measured("a last line without a line feed", "last.c", "int a;\nint b;", "", {0, 0, 2, 2}),
        measured("a line feed alone is an empty line", "lf.c", "\n\n", "", {0, 2, 0, 2}),
        // With the CR kept, the second line would be a program line and the third commented.
        measured("CR LF: the CR never reaches the line", "crlf.asm", "; a\r\n\r\n ;\r\n",
                 ";find in pos=0lRead=1\n;find in pos=1lRead=3\n", {1, 1, 0, 3}),
        measured("a CR not followed by LF stays in the line", "cr.asm", "\r;\n\r\r\n ;\r",
                 ";find in pos=1lRead=1\n;find in pos=1lRead=3\n", {1, 0, 1, 3}),
        measured("CR CR LF leaves one CR: a program line", "crcr.c", "\r\r\n", "", {0, 0, 1, 1}),
    });
}

TEST(Reading, CtrlZEndsTheInput) {
    checkAll({
        measured("in the middle of a line", "z.asm", "; one\n  ; two\x1A; three\n; four\n",
                 ";find in pos=0lRead=1\n;find in pos=2lRead=2\n", {2, 0, 0, 2}),
        measured("at the start of a line: no further piece", "z.asm", "; one\n\x1A\n; two\n",
                 ";find in pos=0lRead=1\n", {1, 0, 0, 1}),
        measured("straight after a CR, which then stays in the line", "z.asm", " ;\r\x1A\n; two\n",
                 ";find in pos=1lRead=1\n", {1, 0, 0, 1}),
        measured("as the first byte", "z.c",
                 "\x1A"
                 "int a;\n",
                 "", {0, 0, 0, 0}),
    });
}

TEST(Reading, NulBytes) {
    checkAll({
        measured("the text ends at the first NUL", "zero.asm",
                 bytes({"ab\0;cd\n"sv, "\0; x\n"sv, ";\0;\n"sv}), ";find in pos=0lRead=3\n",
                 {1, 1, 1, 3}),
        // The piece still takes 1023 bytes, so the rest of the line is a piece of its own.
        measured("a NUL does not shorten the piece", "zero.asm",
                 bytes({";\0"sv, std::string(1021, 'x'), ";tail\n"}),
                 ";find in pos=0lRead=1\n;find in pos=0lRead=2\n", {2, 0, 0, 2}),
    });
}

TEST(Reading, LongLinesArriveInPiecesOf1023Bytes) {
    checkAll({
        measured("1022 bytes: one line", "long.asm", std::string(1021, 'a') + ";\n;\n",
                 ";find in pos=1021lRead=1\n;find in pos=0lRead=2\n", {1, 0, 0, 2}),
        measured("1023 bytes: its line feed is an empty piece", "long.asm",
                 std::string(1022, 'a') + ";\n;\n",
                 ";find in pos=1022lRead=1\n;find in pos=0lRead=3\n", {1, 1, 0, 3}),
        measured("1023 bytes in the C family", "long.c", std::string(1023, 'x') + "\n", "",
                 {0, 1, 1, 2}),
        measured("1024 bytes: the 1024th byte begins the next piece", "long.asm",
                 std::string(1023, 'a') + ";\n;\n",
                 ";find in pos=0lRead=2\n;find in pos=0lRead=3\n", {2, 0, 1, 3}),
        measured("2500 bytes: pieces of 1023, 1023 and 454", "long.asm",
                 bytes({std::string(1023, 'a'), ";", std::string(1022, 'b'), "  ;",
                        std::string(451, 'c'), "\n;\n"}),
                 ";find in pos=0lRead=2\n;find in pos=2lRead=3\n;find in pos=0lRead=4\n",
                 {3, 0, 1, 4}),
    });
}

std::string highBytes(std::size_t count) {
    std::string result;
    for (std::size_t i = 0; i < count; ++i) {
        result += static_cast<char>(0x80 + i % 0x80);
    }
    return result;
}

std::string controlAndAsciiBytes() {
    std::string result;
    for (int c = 0x01; c <= 0x7F; ++c) {
        if (c != '\n' && c != 0x1A) {
            result += static_cast<char>(c);
        }
    }
    return result;
}

TEST(Reading, BinaryData) {
    checkAll({
        measured("every byte value in the C family", "bin.c",
                 bytes({highBytes(128), "\n", controlAndAsciiBytes(), "\n", "\x7F\0/*\x80"sv}), "",
                 {0, 0, 3, 3}),
        // 0xBB and 0xA3 would be ";" and "#" with their top bit lost.
        measured("5000 bytes above 0x7F without a line end", "bin.asm", highBytes(5000), "",
                 {0, 0, 5, 5}),
    });
}

// A C-family file above 1 MiB whose special lines sit exactly on the positions where a
// reader working in blocks of 64 KiB or more has to join two blocks.
class LargeFile {
public:
    // Fills with program lines up to the offset; their lengths vary, so that ordinary lines
    // cross the other block boundaries at all sorts of places.
    void fillTo(std::size_t offset) {
        while (text.size() < offset) {
            const std::size_t left = offset - text.size();
            const std::size_t length = left <= 100 ? left : 37 + text.size() % 61;
            ASSERT_GE(length, 2U) << "a filler line needs a byte and its line feed";
            text += std::string(length - 1, 'x') + "\n";
            ++counts.program;
            ++counts.checked;
        }
    }
    // A CR LF pair whose CR is the byte before the offset.
    void emptyLineEndingAt(std::size_t offset) {
        fillTo(offset - 1);
        text += "\r\n";
        ++counts.empty;
        ++counts.checked;
    }
    // Blanks around a CR that is not followed by a line feed: it stays, so a program line.
    void loneCrAt(std::size_t offset) {
        fillTo(offset - 2);
        text += "  \r  \n";
        ++counts.program;
        ++counts.checked;
    }
    void endWithCtrlZ() {
        text += "\x1A"
                "// never read\n\n\n";
    }

    std::string text;
    Counts counts;
};

TEST(Reading, LargeFileReadInBlocks) {
    constexpr std::size_t KIB = 1024;
    LargeFile file;
    file.emptyLineEndingAt(64 * KIB);
    file.loneCrAt(128 * KIB - 1);
    file.emptyLineEndingAt(256 * KIB);
    file.emptyLineEndingAt(512 * KIB);
    file.loneCrAt(768 * KIB - 1);
    file.emptyLineEndingAt(1024 * KIB);
    file.fillTo(1024 * KIB + 4000);
    file.endWithCtrlZ();
    ASSERT_EQ(file.text.substr(64 * KIB - 2, 3), "\n\r\n");
    ASSERT_EQ(file.text.substr(1024 * KIB - 1, 2), "\r\n");
    ASSERT_EQ(file.text.substr(128 * KIB - 1, 2), "\r ");
    ASSERT_EQ(file.counts.empty, 4);

    checkCase(measured("CR LF pairs across block boundaries", "big.c", file.text, "", file.counts));
}

TEST(Reading, FilesThatEndAtAndAroundTheSizesOfReads) {
    // A small file is read into a block of a power of two, a larger one in blocks of 256
    // KiB: the last line is read and counted whether the file ends just before, at or just
    // after such a size.
    std::vector<Case> cases;
    for (const std::size_t size : SIZES_AROUND_READS) {
        const SizedSource file = endingInAComment(size);
        EXPECT_EQ(file.text.size(), size);
        cases.push_back(
            measured(std::to_string(size) + " bytes", "p.c", file.text, "", file.counts));
    }
    checkAll(cases);
}

} // namespace
} // namespace zemlo::e2e
