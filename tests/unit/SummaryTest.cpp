/*
 * Pins the exact text that writeSummary sends to the console and to the log, and the arithmetic of
 * priceDollars behind the price line. The expected lists interleave both streams, because the
 * order between them is part of what is checked: the log's heading first, then each console line
 * followed by its log line. The two texts differ in small details of spacing, which the expected
 * strings keep byte for byte.
 */
#include "report/Summary.h"

#include "../support/Transcript.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

using test::Transcript;

// The transcript of one writeSummary call, console lines tagged "console:" and log lines
// "log:", in the order in which their lines were completed.
std::vector<std::string> summaryOf(const LineCounters& counters, std::int32_t rateCents,
                                   bool priceRequested, std::string_view inputFileName) {
    // The first tag goes with the stream from output() and the second with the one from error();
    // writeSummary takes the console first and the log second. Swapping the tags would turn round
    // each expectation below.
    Transcript transcript("console", "log");
    writeSummary(counters, rateCents, priceRequested, inputFileName, transcript.output(),
                 transcript.error());
    return transcript.lines();
}

// The counters in LineCounters order: checked, commented, empty, program.
constexpr LineCounters DEMO_COUNTS{560, 120, 35, 402};

TEST(WriteSummary, WorkedExampleWithPrice) {
    // The price is 250 x 402 = 100500 cents, or 1005 dollars. The blank before a console line's
    // line feed and the missing one in "250cents" are part of the expected text, as is their
    // different form in the log.
    const std::vector<std::string> expected = {
        "log:-------------------------demo.c\n",
        "console:120 lines are commented\n",
        "log:120 lines are commented\n",
        "console:35 lines are empty\n",
        "log:35 lines are empty\n",
        "console:402 are program lines \n",
        "log:402 are program lines\n",
        "console:560 lines are checked\n",
        "log:560 lines are checked\n",
        "console:Rate 250cents per progr.line \n",
        "log:Rate 250 cents per progr.line \n",
        "console: Price this software is $1,005\n",
        "log: Price this software is $1,005\n",
    };
    EXPECT_EQ(summaryOf(DEMO_COUNTS, 250, true, "demo.c"), expected);
}

TEST(WriteSummary, WithoutPriceNoRateOrPriceLine) {
    const std::vector<std::string> expected = {
        "log:-------------------------demo.c\n",
        "console:120 lines are commented\n",
        "log:120 lines are commented\n",
        "console:35 lines are empty\n",
        "log:35 lines are empty\n",
        "console:402 are program lines \n",
        "log:402 are program lines\n",
        "console:560 lines are checked\n",
        "log:560 lines are checked\n",
    };
    // The rate is passed as before, so it is the false alone that has to suppress the last four
    // lines.
    EXPECT_EQ(summaryOf(DEMO_COUNTS, 250, false, "demo.c"), expected);
}

TEST(WriteSummary, EmptyInputStillGetsAFullEntry) {
    // Zero counts are still written out, and the heading shows the file name as it was passed,
    // with its folders and its blank.
    const std::vector<std::string> expected = {
        "log:-------------------------../src/my prog.c\n",
        "console:0 lines are commented\n",
        "log:0 lines are commented\n",
        "console:0 lines are empty\n",
        "log:0 lines are empty\n",
        "console:0 are program lines \n",
        "log:0 are program lines\n",
        "console:0 lines are checked\n",
        "log:0 lines are checked\n",
        "console:Rate 10cents per progr.line \n",
        "log:Rate 10 cents per progr.line \n",
        "console: Price this software is $0\n",
        "log: Price this software is $0\n",
    };
    EXPECT_EQ(summaryOf(LineCounters{}, 10, true, "../src/my prog.c"), expected);
}

TEST(WriteSummary, CountsBeyondThirtyTwoBits) {
    // Each count is beyond what a signed 32-bit number holds. Cut to 32 bits, 4294967301 would
    // come out as 5, since it is 4294967296 + 5, and 2147483648 would turn negative.
    const LineCounters counters{4294967301, 2147483648, 3000000000, 9876543210};
    const std::vector<std::string> expected = {
        "log:-------------------------big.asm\n",
        "console:2147483648 lines are commented\n",
        "log:2147483648 lines are commented\n",
        "console:3000000000 lines are empty\n",
        "log:3000000000 lines are empty\n",
        "console:9876543210 are program lines \n",
        "log:9876543210 are program lines\n",
        "console:4294967301 lines are checked\n",
        "log:4294967301 lines are checked\n",
        "console:Rate 999cents per progr.line \n",
        "log:Rate 999 cents per progr.line \n",
        // 999 x 9876543210 / 100 = 98666666667.9
        "console: Price this software is $98666666,667\n",
        "log: Price this software is $98666666,667\n",
    };
    EXPECT_EQ(summaryOf(counters, 999, true, "big.asm"), expected);
}

struct PriceLineCase {
    std::int32_t rateCents;
    std::int64_t programLines;
    std::string price;
};

TEST(WriteSummary, PriceLineSplitsThousandsOnce) {
    // One comma stands before the last three digits and no other follows further left, so 1234567
    // dollars read 1234,567. The part after the comma keeps its leading zeros: 1005 splits into 1
    // and 5 and must read 1,005, not 1,5. Below 1000 there is no comma.
    const PriceLineCase cases[] = {
        {100, 0, "0"},
        {100, 999, "999"},
        {100, 1000, "1,000"},
        {100, 1001, "1,001"},
        {100, 1005, "1,005"},
        {100, 1010, "1,010"},
        {100, 1100, "1,100"},
        {100, 10050, "10,050"},
        {100, 999999, "999,999"},
        {100, 1000000, "1000,000"},
        {100, 1234567, "1234,567"},
        {250, 402, "1,005"},
        // Cents below a whole dollar are dropped.
        {25, 7, "1"},
        {10, 9, "0"},
        {199, 1, "1"},
        {99, 1, "0"},
        {999, 100000, "999,000"},
        {999, 3000000000, "29970000,000"},
    };
    for (const PriceLineCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rateCents) + " cents x " + std::to_string(c.programLines));
        // Only the program lines enter the price, so the other three counters can stay zero.
        const std::vector<std::string> lines =
            summaryOf(LineCounters{0, 0, 0, c.programLines}, c.rateCents, true, "p.c");
        // The 13 lines are the log's heading, four counts on two streams, two rate lines and two
        // price lines. That puts the rate at indexes 9 and 10 and the price at 11 and 12, and the
        // assertion stops the test before an index could run past the end.
        ASSERT_EQ(lines.size(), 13u);
        EXPECT_EQ(lines[9],
                  "console:Rate " + std::to_string(c.rateCents) + "cents per progr.line \n");
        EXPECT_EQ(lines[10],
                  "log:Rate " + std::to_string(c.rateCents) + " cents per progr.line \n");
        EXPECT_EQ(lines[11], "console: Price this software is $" + c.price + "\n");
        EXPECT_EQ(lines[12], "log: Price this software is $" + c.price + "\n");
    }
}

struct PriceCase {
    std::int32_t rateCents;
    std::int64_t programLines;
    std::int64_t dollars;
};

TEST(PriceDollars, DropsCentsAndNeverOverflows) {
    // The price is rate times lines divided by 100, with the rest dropped and not rounded: 199 x 1
    // gives 1 dollar, and 25 x 7 = 175 cents gives 1 as well.
    const PriceCase cases[] = {
        {250, 402, 1005},
        {25, 7, 1},
        {10, 9, 0},
        {10, 0, 0},
        {1, 99, 0},
        {1, 100, 1},
        {199, 1, 1},
        {99, 1, 0},
        {10, 1000, 100},
        // Beyond the 32-bit range of the product and of the lines.
        {999, 2147483647, 21453361633},
        {999, 2147483648, 21453361643},
        {999, 4294967296, 42906723287},
        {999, 1000000000000000, 9990000000000000},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rateCents) + " cents x " + std::to_string(c.programLines));
        EXPECT_EQ(priceDollars(c.rateCents, c.programLines), c.dollars);
    }
}

} // namespace
} // namespace zemlo
