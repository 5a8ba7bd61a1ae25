// Measuring a source in chunks on several threads must give exactly what reading it line by
// line gives: the counters, the trace lines and the messages in their order, whatever the
// chunk size, wherever the chunks cut lines, CR LF pairs or block comments, and whatever
// bytes they hold.

#include "../support/Measuring.h"
#include "CFamilyTexts.h"
#include "text/TextSearch.h"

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
    const Measured inChunks = measureCFamilyInChunks(bytes, chunkSize, workers);
    EXPECT_EQ(inChunks.counters, oneByOne.counters);
    EXPECT_EQ(inChunks.output, oneByOne.output);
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

TEST(MeasureCFamilyInParallel, LinesThatHoldASlash) {
    for (const test::NamedText& named : test::slashLineTexts()) {
        SCOPED_TRACE(named.name);
        for (const std::size_t chunkSize :
             std::initializer_list<std::size_t>{1, 5, 16, 63, 64, 65, 200, 4096})
            for (const std::size_t workers : std::initializer_list<std::size_t>{1, 3})
                expectSameAsLineByLine(named.text, chunkSize, workers);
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

// Lines that begin with a one-line "/* */" open a block from outside one and end the block
// from inside, so the two states that a chunk is classified from swap at each of them, for
// many kilobytes, until a line that ends a block without beginning with "/" brings them
// together; and again in the next stretch. Where they come together lies anywhere in the
// steps that the two go in, and the chunks are many steps long.
TEST(MeasureCFamilyInParallel, StatesThatSwapLineAfterLine) {
    for (const std::size_t swaps : {std::size_t{3}, std::size_t{150}, std::size_t{1200}}) {
        std::string text;
        for (std::size_t stretch = 0; stretch < 6; ++stretch) {
            for (std::size_t line = 0; line < swaps + stretch * 37; ++line)
                text += line % 5 == 4 ? "int x" + std::to_string(line) + ";\n"
                                      : "/* note " + std::to_string(line) + " */\n";
            text += "    y = z; /* agreed */\n\n   // line\nw;\n/*\n * open\n */\n";
        }
        SCOPED_TRACE(std::to_string(swaps) + " swaps, " + std::to_string(text.size()) + " bytes");
        for (const std::size_t chunkSize : std::initializer_list<std::size_t>{4096, 16384, 65536})
            for (const std::size_t workers : std::initializer_list<std::size_t>{1, 3})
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

// Lines of 20 to 40 KiB, some of them opening or ending a block, between runs of generated
// lines: where one crosses from a chunk into the next, the bytes around the whole lines are
// more than a chunk keeps of them, and the chunk is read again.
std::string withLongLines(std::string text, std::mt19937& random, std::string_view opens,
                          std::string_view ends) {
    for (std::size_t at = 1000; at < text.size(); at += 30000 + random() % 60000) {
        at = text.find('\n', at) + 1;
        std::string line(20000 + random() % 20000, 'x');
        if (random() % 2 == 0)
            line.replace(random() % line.size(), opens.size(), opens);
        else
            line.replace(random() % line.size(), ends.size(), ends);
        text.insert(at, line + "\n");
    }
    return text;
}

void expectAssemblerSameAsLineByLine(std::string_view bytes, std::size_t chunkSize,
                                     std::size_t workers) {
    SCOPED_TRACE("chunks of " + std::to_string(chunkSize) + ", " + std::to_string(workers) +
                 " workers");
    const auto oneByOne = testing_support::measureAssembler(bytes, 4096);
    const auto inChunks = testing_support::measureAssemblerInChunks(bytes, chunkSize, workers);
    EXPECT_EQ(inChunks.counters, oneByOne.counters);
    EXPECT_EQ(inChunks.transcript, oneByOne.transcript);
    // Read line by line as a small file is, with whole runs of lines classified at once.
    const auto inRuns = testing_support::measureAssemblerInWholeRuns(bytes, chunkSize);
    EXPECT_EQ(inRuns.counters, oneByOne.counters);
    EXPECT_EQ(inRuns.transcript, oneByOne.transcript);
}

std::string repeated(std::string_view text, std::size_t times) {
    std::string all;
    for (std::size_t time = 0; time < times; ++time)
        all += text;
    return all;
}

TEST(MeasureAssemblerInParallel, ChunksCutAnywhere) {
    const std::vector<std::string> texts = {
        "",
        ";",
        "mov ax, 1\n\n  \n; note\n  ; indented\nadd ax, 1 ; trailing\nret;\n",
        // Blocks with new delimiters, one without, one nested, and delimiters out of place.
        "comment @\ntext\n@\nx\ncomment !\n! more\ncomment\nstill\n!\n@ stray\n# stray\n",
        "comment ~\ncomment ~\n~\n;~ in a comment\n~\nccomment\nx comment y\nret\n",
        "a\r\n\r\n  \r\ncomment @\r\n@\r\n;\r\n \r \n",
        "comment @\n" + std::string(3000, 'x') + "\n@\nafter\n", // a line in pieces
        "comment @\nx\n@\n\x1a;never read\n",                    // 0x1A ends the input
        "comment @\n" + std::string("a\0@\n", 4) + "b\n@\n",     // a NUL hides the delimiter
        std::string(1100, ';') + "\n;" + std::string(1030, ' ') + "x\n",
        // Runs of lines decided from the index, between lines that may open or close a block.
        "; a\n  ; b\n  ;\nret;\n\n \nx\ncount\nco ; x\ncomment ~\n;~\nin ; block\n~\n;\n",
        "x\r\n;\r\n  ;\r\n\r\n comment @\r\n\r\n; @\r\n @\r\n#\r\n",
        // A block under the first delimiter, long enough that chunks begin inside it.
        "comment\n" + repeated("; a\nx ; b\n\n  \n", 20) + "#\n; after\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        for (const std::size_t chunkSize :
             std::initializer_list<std::size_t>{1, 2, 3, 7, 16, 64, 100, 4096})
            for (const std::size_t workers : std::initializer_list<std::size_t>{1, 3})
                expectAssemblerSameAsLineByLine(text, chunkSize, workers);
    }
}

// Lines built from what decides an assembler line, so that blocks open and end across
// chunks, under delimiters that change.
std::string generatedAssembler(std::mt19937& random, std::size_t lines, bool withNul) {
    const std::vector<std::string> words = {
        "comment", ";", " ", "\t",   "\r",   "x",  "mov", "@",
        "!",       "#", "c", "comm", "\r\n", "\n", "ent", std::string(1, '\0')};
    std::string text;
    for (std::size_t line = 0; line < lines; ++line) {
        if (random() % 60 == 0)
            text += std::string(1000 + random() % 100, 'x');
        const std::size_t count = random() % 8;
        for (std::size_t i = 0; i < count; ++i)
            text += words[random() % (words.size() - (withNul ? 0 : 1))];
        text += '\n';
    }
    return text;
}

TEST(MeasureAssemblerInParallel, AgreesLineByLineOnGeneratedSources) {
    std::mt19937 random(1234);
    for (int round = 0; round < 60; ++round) {
        const std::string text = generatedAssembler(random, 1 + random() % 400, round % 3 == 0);
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::size_t chunkSize : std::initializer_list<std::size_t>{64, 333, 1024, 5000})
            for (const std::size_t workers : std::initializer_list<std::size_t>{1, 4})
                expectAssemblerSameAsLineByLine(text, chunkSize, workers);
    }
}

// Each delimiter is named in one chunk and ends a block in a later one, with others named
// between, so that a chunk is mostly looked over with a delimiter that is not in force.
TEST(MeasureAssemblerInParallel, DelimitersChangingAcrossChunks) {
    std::string text;
    const std::string delimiters = "@!~#";
    for (std::size_t block = 0; block < 200; ++block) {
        const char delimiter = delimiters[block % delimiters.size()];
        text += "comment " + std::string(1, delimiter) + "\n";
        for (std::size_t line = 0; line < block % 7; ++line)
            text += "  text of the block\n";
        text += std::string(1, delimiter) + "\n";
        for (std::size_t line = 0; line < block % 5; ++line)
            text += "        mov ax, 1 ; code\n        add ax, bx\n";
        if (block % 11 == 0)
            text += "code with " + std::string(1, delimiters[(block + 1) % 4]) + " in it\n";
    }
    for (const std::size_t chunkSize : std::initializer_list<std::size_t>{50, 256, 1000, 4096})
        for (const std::size_t workers : std::initializer_list<std::size_t>{1, 2, 6})
            expectAssemblerSameAsLineByLine(text, chunkSize, workers);
}

// A chunk that begins with a delimiter other than the one its worker assumed, in a line
// that the assumed one would leave alone, is read line by line only up to its first
// directive that names a delimiter outside a block: from there on its outcome holds.
TEST(MeasureAssemblerInParallel, ResumesAtTheFirstDirectiveThatNamesADelimiter) {
    std::string text;
    const std::string delimiters = "@!~^";
    for (std::size_t block = 0; block < 400; ++block) {
        const std::string delimiter(1, delimiters[block % delimiters.size()]);
        // The delimiter of the block before, outside a block: a stray one.
        text += "label" + std::string(1, delimiters[(block + 3) % delimiters.size()]) + ":\n";
        text += "comment " + delimiter + "\n  text of the block\n" + delimiter + " end\n";
        for (std::size_t line = 0; line < 20; ++line)
            text += "        mov ax, 1 ; code\n        add ax, bx\n";
    }
    for (const std::size_t chunkSize : std::initializer_list<std::size_t>{1000, 4096})
        for (const std::size_t workers : std::initializer_list<std::size_t>{1, 3}) {
            expectAssemblerSameAsLineByLine(text, chunkSize, workers);
            const auto inChunks =
                testing_support::measureAssemblerInChunks(text, chunkSize, workers);
            EXPECT_GT(inChunks.taken.resumed, 0u);
            EXPECT_LE(inChunks.taken.lineByLine, 1u);
        }
}

TEST(MeasureInParallel, LongLinesAcrossChunks) {
    std::mt19937 random(5);
    const std::string source = generatedSource(random, 30000, false);
    ASSERT_GT(source.size(), 16 * 64 * 1024);
    expectSameAsLineByLine(withLongLines(source, random, "/*", "*/"), 64 * 1024, 4);
    expectAssemblerSameAsLineByLine(withLongLines(source, random, "comment $", "$"), 64 * 1024, 4);
}

// However many traces a chunk holds, it is classified ahead and never read line by line:
// lines of 2 bytes, two in three traced, lines of a lone ";", and lines of a lone
// delimiter, two traces for each of their 2 bytes.
TEST(MeasureAssemblerInParallel, ChunksDenseWithTraces) {
    constexpr std::size_t CHUNK_SIZE = 16 * 1024;
    std::string twoInThree;
    for (std::size_t line = 0; line < 2 * CHUNK_SIZE; ++line)
        twoInThree += line % 3 == 0 ? "x\n" : ";\n";
    const std::vector<std::string> texts = {twoInThree, repeated(";\n", CHUNK_SIZE),
                                            repeated("#\n", CHUNK_SIZE)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 8));
        for (const std::size_t chunkSize : {CHUNK_SIZE, std::size_t{1000}}) {
            expectAssemblerSameAsLineByLine(text, chunkSize, 2);
            // One worker looks over each chunk after the one before it was taken.
            const auto inChunks = testing_support::measureAssemblerInChunks(text, chunkSize, 1);
            EXPECT_EQ(inChunks.taken.lineByLine, 0u);
            EXPECT_GT(inChunks.taken.withTextAhead + inChunks.taken.replayed,
                      text.size() / chunkSize - 1);
        }
    }
}

// A line that comes in pieces counts as several lines, and the chunks after it still write
// the text that their workers made ahead: only those around it do not.
TEST(MeasureInParallel, TextMadeAheadAfterALongLine) {
    constexpr std::size_t CHUNK_SIZE = 4096;
    const std::string lines = repeated("mov ax, 1 ; one\n", 2000);
    for (const std::size_t longLine : {std::size_t{1023}, std::size_t{3000}, std::size_t{5000}}) {
        SCOPED_TRACE(std::to_string(longLine) + " bytes long");
        const std::string text = lines.substr(0, 160) + std::string(longLine, 'x') + "\n" + lines;
        expectAssemblerSameAsLineByLine(text, CHUNK_SIZE, 3);
        const auto inChunks = testing_support::measureAssemblerInChunks(text, CHUNK_SIZE, 1);
        const std::uint64_t chunks = text.size() / CHUNK_SIZE + 1;
        EXPECT_GE(inChunks.taken.withTextAhead, chunks - 4);
    }
}

// A C family whose classifier, for this test alone, also writes traces that are no block
// end: one showing where a line's first "/" stands, and a message for every line with a
// "!", so that the traces of some chunks are made ahead and those of others are replayed.
struct CFamilyWithMoreTraces : CFamilySyntax {
    template <class Traces>
    static void classifyLine(const Line& line, LineCounters& counters, ClassifierState& state,
                             Traces& traces) {
        ++counters.checkedLines;
        classifyCFamilyLine(line, counters, state, traces);
        if (const std::int32_t slash = findChar('/', line, line.length(), 0); slash != NOT_FOUND)
            traces.write({Trace::Kind::SemicolonFound, 0, static_cast<std::uint16_t>(slash)},
                         counters.checkedLines);
        if (findChar('!', line, line.length(), 0) != NOT_FOUND)
            traces.write({Trace::Kind::StrayDelimiter, 0, 0}, counters.checkedLines);
    }
    template <class Traces>
    static auto classifying(LineCounters& counters, ClassifierState& state, Traces& traces) {
        return [&](const Line& line) { classifyLine(line, counters, state, traces); };
    }
    static void classifyFromEachState(const WholeLines& lines, std::array<Outcome, 2>& outcomes) {
        for (Outcome& outcome : outcomes) {
            for (std::size_t next = lines.from; next < lines.to;) {
                const std::size_t start = next;
                classifyLine(lines.lineAt(start, next), outcome.counters, outcome.state,
                             outcome.log);
            }
        }
    }
};

TEST(MeasureInParallel, WritesEveryTraceOfTheClassifierOnALargeFile) {
    std::mt19937 random(777);
    std::string text = generatedSource(random, 30000, false);
    for (std::size_t at = 0; at < text.size(); at += 5000 + random() % 20000)
        text.insert(at, "!\n");
    ASSERT_GT(text.size(), 16 * 64 * 1024);
    for (const std::size_t chunkSize : std::initializer_list<std::size_t>{1000, 64 * 1024})
        for (const std::size_t workers : std::initializer_list<std::size_t>{1, 4}) {
            SCOPED_TRACE("chunks of " + std::to_string(chunkSize) + ", " + std::to_string(workers) +
                         " workers");
            const auto oneByOne =
                testing_support::measureLineByLine<CFamilyWithMoreTraces>(text, 4096);
            const auto inChunks =
                testing_support::measureInChunks<CFamilyWithMoreTraces>(text, chunkSize, workers);
            EXPECT_EQ(inChunks.counters, oneByOne.counters);
            EXPECT_EQ(inChunks.transcript, oneByOne.transcript);
        }
}

} // namespace
} // namespace zemlo
