// The fast paths of output text: numbers written eight digits at a time, line ends
// translated while the bytes are copied into an output block, a large block written with
// the lines held before it, and text before a message sent at once where the message's
// stream would flush it anyway.

#include "common/Decimal.h"
#include "platform/TextOutput.h"
#include "text/LineEnds.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zemlo {
namespace {

std::string written(std::uint64_t value) {
    char out[40];
    std::memset(out, '#', sizeof out);
    const char* end = writeDecimal(out, value);
    return std::string(out, static_cast<std::size_t>(end - out));
}

TEST(WriteDecimal, WritesWhatAPlainConversionWrites) {
    std::vector<std::uint64_t> values = {0,
                                         1,
                                         9,
                                         10,
                                         99,
                                         100,
                                         1023,
                                         9999,
                                         10000,
                                         99999999,
                                         100000000,
                                         100000001,
                                         1234567890123456,
                                         9999999999999999,
                                         10000000000000000,
                                         18446744073709551615ULL};
    for (std::uint64_t power = 1; power < 10000000000000000000ULL; power *= 10) {
        values.push_back(power - 1); // every length and every place of a carry
        values.push_back(power);
        values.push_back(power + 7);
    }
    for (const std::uint64_t value : values)
        EXPECT_EQ(written(value), std::to_string(value));
    std::mt19937_64 random(7);
    for (int round = 0; round < 100000; ++round) {
        const std::uint64_t value = random() >> (random() % 64);
        ASSERT_EQ(written(value), std::to_string(value));
    }
}

// The leading digits kept from one number to the next must never show in a number whose
// own leading digits differ: growing runs across every length, and jumps back and forth.
TEST(DecimalWriter, WritesWhatAPlainConversionWritesInAnyOrder) {
    DecimalWriter writer;
    const auto written = [&](std::uint64_t value) {
        char out[40];
        std::memset(out, '#', sizeof out);
        return std::string(out, static_cast<std::size_t>(writer.write(out, value) - out));
    };
    for (std::uint64_t value = 10000; value < 20000; ++value) // every last four digits
        ASSERT_EQ(written(value), std::to_string(value));
    for (std::uint64_t power = 10; power <= 10000000000000000000ULL; power *= 10)
        for (std::uint64_t value = power - 30; value < power + 30; ++value)
            ASSERT_EQ(written(value), std::to_string(value));
    for (const std::uint64_t value : {123456789ULL, 12345ULL, 123456789ULL, 99990000ULL, 9999ULL,
                                      19999ULL, 10000ULL, 18446744073709551615ULL, 10001ULL})
        EXPECT_EQ(written(value), std::to_string(value));
    std::mt19937_64 random(11);
    std::uint64_t line = 1;
    for (int round = 0; round < 100000; ++round) {
        line += random() % 64;
        ASSERT_EQ(written(line), std::to_string(line));
        const std::uint64_t position = random() % 1200;
        ASSERT_EQ(written(position), std::to_string(position));
    }
}

std::string withCarriageReturns(const std::string& text) {
    std::string expected;
    for (const char c : text) {
        if (c == '\n')
            expected += '\r';
        expected += c;
    }
    return expected;
}

TEST(CopyWithLineEnds, EveryLineFeedGetsItsCarriageReturn) {
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t size = random() % 100;
        const std::uint64_t lineFeedsIn = 1 + random() % 40; // from all line feeds to hardly any
        std::string text;
        for (std::size_t i = 0; i < size; ++i)
            text += random() % lineFeedsIn == 0 ? '\n' : static_cast<char>('a' + random() % 26);
        std::vector<char> out(2 * text.size() + 16, '#');
        const std::size_t written = copyWithLineEnds(text, out.data());
        ASSERT_EQ(std::string(out.data(), written), withCarriageReturns(text)) << text;
    }
}

// Short lines held in the buffer and a block of text larger than half of it go out
// together, in order, through a pipe that holds less than the block.
TEST(TextOutput, WritesHeldLinesAndALargeBlockInOrder) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(got));
    });
    std::string block;
    for (int line = 0; block.size() < 200 * 1024; ++line)
        block += "line " + std::to_string(line) + "\r\n";
    {
        const auto output = std::make_unique<TextOutput>(ends[1], FlushPolicy::WhenFull);
        output->write("first\nsecond\n");
        output->writeTranslated(block);
        output->write("last\n");
    }
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(received, "first\r\nsecond\r\n" + block + "last\r\n");
}

// Text that a flush is about to follow goes out at once, after what the buffer holds, only
// where the stream is in blocks and another one, on another file, flushes it first; else
// it waits in the buffer as any text does, so that a stream on the same file keeps one
// write for the text and the message, and an unfinished line held stays ahead of it.
TEST(TextOutput, TextBeforeAFlushGoesOutAtOnceWhereAnotherFileFlushesItFirst) {
    enum class Other { None, AnotherFile, SameFile };
    struct Case {
        std::string name;
        Other other;
        std::string held; // written before
        std::string sentBeforeMessage;
    };
    const std::vector<Case> cases = {
        {"another file flushes it first", Other::AnotherFile, "held\n", "sent\r\n"},
        {"nothing held before", Other::AnotherFile, "", "sent\r\n"},
        {"no other stream", Other::None, "held\n", "sent\r\n"},
        {"the other stream on the same file", Other::SameFile, "held\n", "sent\r\n"},
        {"an unfinished line held", Other::AnotherFile, "unfinished", "sent\r\n"},
        {"text that ends no line", Other::AnotherFile, "held\n", "sent"},
    };
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string outputPath = folder / ("zemlo-output-" + std::to_string(getpid()));
    const std::string errorPath = folder / ("zemlo-error-" + std::to_string(getpid()));
    const auto contents = [](const std::string& path) {
        std::string bytes(4096, '\0');
        const int file = open(path.c_str(), O_RDONLY);
        const ssize_t got = read(file, bytes.data(), bytes.size());
        close(file);
        bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        return bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int outputFile = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errorFile = c.other == Other::SameFile
                                  ? dup(outputFile)
                                  : open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string heldOut = withCarriageReturns(c.held);
        {
            const auto output = std::make_unique<TextOutput>(outputFile, FlushPolicy::WhenFull);
            std::unique_ptr<TextOutput> error;
            if (c.other != Other::None)
                error =
                    std::make_unique<TextOutput>(errorFile, FlushPolicy::EveryLine, output.get());
            output->write(c.held);
            output->writeTranslatedBeforeFlush(c.sentBeforeMessage);
            const bool atOnce = c.other == Other::AnotherFile &&
                                (c.held.empty() || c.held.back() == '\n') &&
                                c.sentBeforeMessage.back() == '\n';
            EXPECT_EQ(contents(outputPath), atOnce ? heldOut + c.sentBeforeMessage : "");
            if (error)
                error->write("message\n");
        }
        EXPECT_EQ(contents(outputPath).substr(0, heldOut.size() + c.sentBeforeMessage.size()),
                  heldOut + c.sentBeforeMessage);
        close(outputFile);
        close(errorFile);
    }
    std::filesystem::remove(outputPath);
    std::filesystem::remove(errorPath);
}

} // namespace
} // namespace zemlo
