// Classifying whole runs of lines from the block index must give exactly what classifying
// them one by one gives: counters, block state and trace lines.

#include "../support/Measuring.h"
#include "CFamilyTexts.h"
#include "ClassifierTesting.h"
#include "LineForms.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zemlo {
namespace {

using testing_support::Classifying;
using testing_support::measureCFamily;
using testing_support::Measured;

void expectSameAsLineByLine(std::string_view bytes, std::size_t blockSize) {
    const Measured oneByOne = measureCFamily(bytes, blockSize, Classifying::LineByLine);
    const Measured inRuns = measureCFamily(bytes, blockSize, Classifying::InWholeRuns);
    EXPECT_EQ(inRuns.counters, oneByOne.counters);
    EXPECT_EQ(inRuns.state, oneByOne.state);
    EXPECT_EQ(inRuns.output, oneByOne.output);
}

TEST(ClassifyCFamilyLines, HandPickedRuns) {
    const std::vector<std::string> texts = {
        "int x;\n\n   \n\t\n// note\n/* open\n text\n*/ int y;\nz;\n",
        "    // indented\n    /* indented block\n  *\n **/\n ***/\nx / y;\n/\n    / 2;\n",
        "a\r\n\r\n  \r\n/* x */\r\nb\r\n*/\r\n \r \n",
        "/**/\nint w;\n*/\n/* x //y\nmore */\n",
        std::string(70, ' ') + "// after 70 blanks\n" + std::string(130, '\t') + "x\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        for (const std::size_t blockSize :
             {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65}, text.size()})
            expectSameAsLineByLine(text, blockSize);
    }
}

TEST(ClassifyCFamilyLines, LinesThatHoldASlash) {
    for (const test::NamedText& named : test::slashLineTexts()) {
        SCOPED_TRACE(named.name);
        for (const std::size_t blockSize :
             {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65}, named.text.size()})
            expectSameAsLineByLine(named.text, blockSize);
    }
}

// Each trace written, with its line number, in the order written.
class RecordedTraces final : public TraceSink {
public:
    void write(const Trace& trace, std::int64_t lineNumber) override {
        text += std::to_string(static_cast<int>(trace.kind)) + " " +
                std::to_string(static_cast<int>(trace.byte)) + " " +
                std::to_string(trace.position) + " on line " + std::to_string(lineNumber) + "\n";
    }
    std::string text;
};

struct Outcome {
    LineCounters counters;
    ClassifierState state;
    std::string traces;
};

// The whole lines of text, placed after offset bytes of other lines in an indexed block,
// classified from start one at a time as plain lines, or as one run.
Outcome classifyWholeLines(std::string_view text, std::size_t offset, ClassifierState start,
                           Classifying classifying) {
    // Bytes around the lines that would change their classes if a look strayed onto them.
    std::string block = offset == 0 ? "" : std::string(offset - 1, '*') + "\n";
    block += text;
    const std::size_t lastLineFeed = block.rfind('\n');
    const std::size_t to =
        lastLineFeed == std::string::npos || lastLineFeed < offset ? offset : lastLineFeed + 1;
    block += "*/ // /*";
    ByteIndex index(CFamilySyntax::KEY_BYTE);
    index.build(block);
    const WholeLines lines{block, index, offset, to};
    Outcome outcome{{}, start, {}};
    RecordedTraces traces;
    if (classifying == Classifying::InWholeRuns) {
        classifyCFamilyLines(lines, outcome.counters, outcome.state, traces);
    } else {
        for (std::size_t at = offset; at < to;) {
            const Line line = lines.lineAt(at, at);
            ++outcome.counters.checkedLines;
            classifyCFamilyLine(line.text(), outcome.counters, outcome.state, traces);
        }
    }
    outcome.traces = traces.text;
    return outcome;
}

TEST(ClassifyCFamilyLines, FromEitherSideOfABlockAtAnyOffset) {
    for (const test::NamedText& named : test::slashLineTexts()) {
        SCOPED_TRACE(named.name);
        for (const ClassifierState start :
             {CFamilySyntax::OUTSIDE_BLOCK, CFamilySyntax::INSIDE_BLOCK})
            for (const std::size_t offset : test::INDEX_OFFSETS) {
                SCOPED_TRACE("offset " + std::to_string(offset) +
                             (start.inBlockComment ? ", inside a block" : ", outside"));
                const Outcome oneByOne =
                    classifyWholeLines(named.text, offset, start, Classifying::LineByLine);
                const Outcome inRun =
                    classifyWholeLines(named.text, offset, start, Classifying::InWholeRuns);
                EXPECT_EQ(inRun.counters, oneByOne.counters);
                EXPECT_EQ(inRun.state, oneByOne.state);
                EXPECT_EQ(inRun.traces, oneByOne.traces);
            }
    }
}

TEST(ClassifyCFamilyLines, AgreesLineByLineOnGeneratedSources) {
    // Lines built from the bytes that matter, in lengths around the 64-byte words of the
    // index and past the 1023-byte pieces, read in blocks of several sizes.
    const std::string alphabet("/*/ \t\r\nxx;\0", 11); // the NUL last, in every other round
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const std::size_t lines = 1 + random() % 200;
        for (std::size_t line = 0; line < lines; ++line) {
            const std::size_t length = random() % 20 == 0 ? 1000 + random() % 100 : random() % 90;
            for (std::size_t i = 0; i < length; ++i)
                text += alphabet[random() % (alphabet.size() - (round % 2 == 0 ? 1 : 0))];
            text += '\n';
        }
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::size_t blockSize : {std::size_t{64}, std::size_t{1000}, text.size()})
            expectSameAsLineByLine(text, blockSize);
    }
}

} // namespace
} // namespace zemlo
