// Measuring a C-family source in chunks on several threads must give exactly what reading it
// line by line gives: the counters and the trace lines, whatever the chunk size, wherever
// the chunks cut lines, CR LF pairs or block comments, and whatever bytes they hold.

#include "../support/CFamilyMeasuring.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace zemlo {
namespace {

using testing_support::Classifying;
using testing_support::measureCFamily;
using testing_support::measureCFamilyInChunks;
using testing_support::Measured;

void expectSameAsLineByLine(std::string_view bytes, std::size_t chunkSize, std::size_t workers) {
    SCOPED_TRACE("chunks of " + std::to_string(chunkSize) + ", " + std::to_string(workers) +
                 " workers");
    const Measured oneByOne = measureCFamily(bytes, 4096, Classifying::LineByLine);
    const std::optional<Measured> inChunks = measureCFamilyInChunks(bytes, chunkSize, workers);
    ASSERT_TRUE(inChunks.has_value());
    EXPECT_EQ(inChunks->counters, oneByOne.counters);
    EXPECT_EQ(inChunks->output, oneByOne.output);
}

TEST(MeasureCFamilyInParallel, ChunksCutAnywhere) {
    const std::vector<std::string> texts = {
        "",
        "int x;",
        "int x;\n\n   \n\t\n// note\n/* open\n text\n*/ int y;\nz;\n",
        "    // indented\n    /* indented block\n  *\n **/\n ***/\nx / y;\n/\n    / 2;\n",
        "a\r\n\r\n  \r\n/* x */\r\nb\r\n*/\r\n \r \n",
        "/**/\nint w;\n*/\n/* x //y\nmore */\n",
        "/*\n" + std::string(3000, 'x') + "\n*/\nint after;\n",       // a line in pieces
        "/*\nx\n*/\nint y;\n\x1a/*\nnever read\n",                    // 0x1A ends the input
        "/*\nx\n" + std::string("a\0b */\n", 7) + "int y;\n*/\nz;\n", // a NUL hides "*/"
        std::string(70, ' ') + "// after 70 blanks\n" + std::string(130, '\t') + "x\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        for (const std::size_t chunkSize :
             std::initializer_list<std::size_t>{1, 2, 3, 7, 16, 64, 100, 4096})
            for (const std::size_t workers : std::initializer_list<std::size_t>{1, 3})
                expectSameAsLineByLine(text, chunkSize, workers);
    }
}

// Lines built from the bytes that matter, so that blocks open and end across chunks.
std::string generatedSource(std::mt19937& random, std::size_t lines, bool withNul) {
    const std::string alphabet("/*/ \t\r\nxx;xxxxxx\0", 17);
    std::string text;
    for (std::size_t line = 0; line < lines; ++line) {
        const std::size_t length = random() % 50 == 0 ? 1000 + random() % 100 : random() % 60;
        for (std::size_t i = 0; i < length; ++i)
            text += alphabet[random() % (alphabet.size() - (withNul ? 0 : 1))];
        text += '\n';
    }
    return text;
}

TEST(MeasureCFamilyInParallel, AgreesLineByLineOnGeneratedSources) {
    std::mt19937 random(4321);
    for (int round = 0; round < 60; ++round) {
        const std::string text = generatedSource(random, 1 + random() % 400, round % 3 == 0);
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::size_t chunkSize : std::initializer_list<std::size_t>{64, 333, 1024, 5000})
            for (const std::size_t workers : std::initializer_list<std::size_t>{1, 4})
                expectSameAsLineByLine(text, chunkSize, workers);
    }
}

TEST(MeasureCFamilyInParallel, ChunksLargerThanAnIndexAreReadLineByLine) {
    std::mt19937 random(99);
    const std::string text = generatedSource(random, 40000, false);
    ASSERT_GT(text.size(), 2 * ByteIndex::MAX_BLOCK_SIZE);
    expectSameAsLineByLine(text, ByteIndex::MAX_BLOCK_SIZE + 1, 2);
    expectSameAsLineByLine(text, 64 * 1024, 6);
}

} // namespace
} // namespace zemlo
