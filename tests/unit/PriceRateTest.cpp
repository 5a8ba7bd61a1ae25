/*
 * Checks that readRate takes a whole text as a number from 1 to 999, decimal or with a b, q or h
 * suffix, and gives nullopt for the refused texts instead of clamping them or reading a part.
 */
#include "tree/report/PriceRate.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zemlo {
namespace {

struct RateCase {
    std::string text;
    std::optional<std::int32_t> expected;
};

// zemlo's own -p reads these the same: see its rate option tests.
TEST(ReadRate, AssemblerNumbersFrom1To999) {
    // An empty text gives 10. The radix applies before the limit: 17q is 1*8 + 7 = 15, and 3E7h is
    // 3*256 + 14*16 + 7 = 999, the largest rate.
    const std::vector<RateCase> cases = {
        {"", 10},    {"25", 25},  {"1", 1},      {"999", 999},  {"0999", 999}, {"101b", 5},
        {"101B", 5}, {"17q", 15}, {"3E7h", 999}, {"0ffh", 255}, {"1aH", 26},   {"7", 7},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readRate(c.text), c.expected);
    }
}

TEST(ReadRate, AnythingElseIsRefused) {
    // 3E8h is 1000, one past the limit, and 102b has a digit outside its radix. fh begins with a
    // letter, unlike 0ffh, which is read.
    const std::vector<std::string> refused = {
        "0",  "1000", "3E8h", "00000", "12345", "25x", "x25", "-5",  "+5",
        " 5", "5 ",   "1A",   "102b",  "18q",   "fh",  "b",   "25d", "1.5",
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(readRate(text), std::nullopt);
    }
}

} // namespace
} // namespace zemlo
