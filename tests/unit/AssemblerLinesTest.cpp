// Classifying whole runs of assembler lines from the block index must give exactly what
// classifying them one by one gives: counters, block state and delimiter, and the traces
// and messages in their order with their line numbers.

#include "../support/Measuring.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zemlo {
namespace {

using testing_support::Classifying;
using testing_support::measureAssembler;
using testing_support::MeasuredAssembler;

void expectSameAsLineByLine(std::string_view bytes, std::size_t blockSize) {
    SCOPED_TRACE("blocks of " + std::to_string(blockSize));
    const MeasuredAssembler oneByOne = measureAssembler(bytes, blockSize);
    for (const Classifying classifying : {Classifying::InWholeRuns, Classifying::LineByLine}) {
        const MeasuredAssembler fromIndex =
            testing_support::measureFromSyntaxIndex<AssemblerSyntax>(bytes, blockSize, classifying);
        EXPECT_EQ(fromIndex.counters, oneByOne.counters);
        EXPECT_EQ(fromIndex.state, oneByOne.state);
        EXPECT_EQ(fromIndex.transcript, oneByOne.transcript);
    }
}

TEST(ClassifyAssemblerLines, HandPickedRuns) {
    const std::vector<std::string> texts = {
        // ";" first, after blanks, after blanks as the last byte, after code, closing code.
        "mov ax, 1\n; note\n  ; indented\n\t;\n  ;\n;\nadd ax, 1 ; trailing\nret;\nret; x\n",
        // Only a line of length 0 is empty; blanks alone make a program line.
        "\n\n  \n\t\n \t \nx\n\n",
        "a\r\n\r\n  \r\n;\r\n  ;\r\n  ; x\r\n;x\r\n \r \n\r\r\n;\r\r\nret;\r\n",
        // Directives, the lines of the block, and the delimiter where it closes nothing.
        "comment @\ntext ; semicolon\n\n  \n;\n@\nx # y\n#\ncomment\nno delimiter\n#\n",
        "comment ~\nline\n;in block\n  ; in block\n\nret;\n~ closes\nafter\n~\n",
        // "co" and pieces of the word, which hold no directive.
        "count\ncopy ax\nco\nc\no\ncomm\ncommen\nccomment\n; comment\nx; comment @\n",
        // A new delimiter, one named while a block is open, and the old one after.
        "comment !\na\n!\ncomment @\nb ! c\ncomment #\n@\n#\n! stray\n@ stray\n",
        // ";" beside the word or the delimiter: the ";" decides.
        "comment ; ~\nx\ncomment ~\n;~\nx ~ ;\n~\n",
        // A CR that is not dropped can be the delimiter; the one before a line feed is not.
        "comment \r x\nabc\r\n\r\ny\rz\nw\n",
        // Lines across the 64-byte words of the index.
        std::string(63, ' ') + ";x\n" + std::string(64, 'y') + ";\n" + std::string(130, ' ') +
            "\n" + std::string(62, '\t') + ";\n",
        std::string(62, 'x') + "\n\r\n;\n", // an empty line with its CR and line feed in two words
        "comment @\n" + std::string(1500, 'x') + "@\n;\n",      // a line in pieces
        "comment @\nx\n@\n;\n\x1a;never read\n",                // 0x1A ends the input
        "comment @\n" + std::string("a\0@\n", 4) + "b\n@\n;\n", // a NUL hides the delimiter
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        for (const std::size_t blockSize :
             {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65}, text.size()})
            expectSameAsLineByLine(text, blockSize);
    }
}

TEST(ClassifyAssemblerLines, AgreesLineByLineOnGeneratedSources) {
    // Lines built from what decides an assembler line, so that blocks open and close under
    // delimiters that change, read in blocks of several sizes.
    const std::vector<std::string> words = {
        "comment", ";", " ", "\t", "\r",   "x",    "co", "@",    "!",   "#",
        "c",       "~", " ", ";",  "ret;", "\r\n", "\n", "comm", "ent", std::string(1, '\0')};
    std::mt19937 random(2468);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const std::size_t lines = 1 + random() % 200;
        const bool withNul = round % 4 == 0;
        for (std::size_t line = 0; line < lines; ++line) {
            if (random() % 50 == 0)
                text += std::string(60 + random() % 1000, 'x');
            const std::size_t count = random() % 8;
            for (std::size_t i = 0; i < count; ++i)
                text += words[random() % (words.size() - (withNul ? 0 : 1))];
            text += '\n';
        }
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::size_t blockSize : {std::size_t{64}, std::size_t{1000}, text.size()})
            expectSameAsLineByLine(text, blockSize);
    }
}

} // namespace
} // namespace zemlo
