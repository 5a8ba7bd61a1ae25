// The fast paths of output text: rising line numbers written by adding to the last one's
// digits, and line ends translated while the bytes are copied into an output block.

#include "common/RisingDecimal.h"
#include "platform/LineEnds.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zemlo {
namespace {

TEST(RisingDecimal, WritesEveryValueAsAFreshConversionWould) {
    const std::vector<std::vector<std::uint64_t>> sequences = {
        {0, 0, 1, 2, 9, 10, 11, 99, 100, 101},              // carries that add a digit
        {9, 10, 999, 1000, 1009, 1010, 9999, 10000, 19998}, // distances of up to 9999
        {12345, 12345 + 9999, 12345 + 9999 + 10000, 5, 6},  // a jump up, and one back down
        {18446744073709551610ULL, 18446744073709551615ULL}, // the largest values
        {99999999, 100000000, 100000007, 3, 99, 100, 109},
    };
    for (const std::vector<std::uint64_t>& values : sequences) {
        RisingDecimal decimal;
        for (const std::uint64_t value : values)
            EXPECT_EQ(decimal.digitsOf(value), std::to_string(value));
    }
}

TEST(RisingDecimal, LongRunsOfSmallSteps) {
    std::mt19937 random(7);
    RisingDecimal decimal;
    std::uint64_t value = 0;
    for (int step = 0; step < 200000; ++step) {
        value += random() % 30;
        ASSERT_EQ(decimal.digitsOf(value), std::to_string(value));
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

} // namespace
} // namespace zemlo
