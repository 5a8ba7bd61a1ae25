// Classifying whole runs of lines from the block index must give exactly what classifying
// them one by one gives: counters, block state and trace lines.

#include "../support/Measuring.h"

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
