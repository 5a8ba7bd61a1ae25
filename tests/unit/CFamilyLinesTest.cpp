// Classifying whole runs of lines from the block index must give exactly what classifying
// them one by one gives: counters, block state and trace lines.

#include "classify/CFamilyClassifier.h"
#include "common/Overloaded.h"
#include "platform/TextModeInput.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zemlo {
namespace {

class TextCollector final : public TextSink {
public:
    void write(std::string_view text) override { text_ += text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

struct Outcome {
    LineCounters counters;
    ClassifierState state;
    std::string output;
};

// Reads bytes in blocks of blockSize, as the run does, with or without whole runs of lines.
Outcome measure(std::string_view bytes, std::size_t blockSize, bool wholeRuns) {
    Outcome outcome;
    TextCollector output;
    const auto oneLine = [&](const Line& line) {
        ++outcome.counters.checkedLines;
        classifyCFamilyLine(line, outcome.counters, outcome.state, output);
    };
    const auto manyLines = [&](const WholeLines& lines) {
        classifyCFamilyLines(lines, outcome.counters, outcome.state, output);
    };
    TextModeLines reader('/');
    for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
        const std::string_view block = bytes.substr(at, blockSize);
        const bool more = wholeRuns ? reader.feed(block, Overloaded{oneLine, manyLines})
                                    : reader.feed(block, oneLine);
        if (!more)
            break;
    }
    reader.finish(oneLine);
    outcome.output = output.text();
    return outcome;
}

void expectSameAsLineByLine(std::string_view bytes, std::size_t blockSize) {
    const Outcome oneByOne = measure(bytes, blockSize, false);
    const Outcome inRuns = measure(bytes, blockSize, true);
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
