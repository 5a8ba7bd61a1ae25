// The p option: its rate, read like an assembler number literal, and the price it gives.

#include "Harness.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// 300 program lines, so the price in dollars is three times the rate in cents.
const std::string PROG_C = repeat("x;\n", 300);
const Counts PROG_C_COUNTS{0, 0, 300, 300};

const std::string REFUSED = "Error: rate must be 1-999 cents per line!\n";

struct RateRow {
    std::vector<std::string> options;
    std::string console; // what the options write before the summary, line ends as "\n"
    std::int64_t rate;
    std::string price;
};

void checkRows(const std::vector<RateRow>& rows) {
    for (const RateRow& row : rows) {
        std::vector<std::string> args = row.options;
        args.push_back("prog.c");
        std::string name;
        for (const std::string& word : row.options) {
            name += "«" + word + "» ";
        }
        checkCase({.name = name,
                   .args = args,
                   .files = {{"prog.c", PROG_C}},
                   .out = BANNER + crlf(row.console) + consoleSummary(PROG_C_COUNTS) +
                          consolePrice(row.rate, row.price),
                   .logs = {{"prog.log",
                             logEntry("prog.c", PROG_C_COUNTS) + logPrice(row.rate, row.price)}}});
    }
}

TEST(RateOption, DecimalRates) {
    checkRows({
        {{"-p25"}, "", 25, "75"},
        {{"-P25"}, "", 25, "75"},
        {{"-p1"}, "", 1, "3"},
        {{"-p999"}, "", 999, "2,997"},
        {{"-p20", "-p5"}, "", 5, "15"}, // the second rate starts from blanks again
        {{"-p7", "-p"}, "", 7, "21"},
        {{"-p2.5"}, "", 2, "6"},
        {{"-p-25"}, "", 25, "75"},
        {{"-p$25"}, "", 25, "75"},
        {{"-p25$"}, "", 25, "75"},
        {{"-p1A"}, "", 1, "3"},
        {{"-p2 5"}, "", 2, "6"}, // the taking stops at a blank
        {{"-p0x1F"}, "", 10, "30"},
    });
}

TEST(RateOption, RatesThatChangeNothing) {
    checkRows({
        {{"-p"}, "", 10, "30"},
        {{"-p0"}, "", 10, "30"},
        {{"-pxyz"}, "", 10, "30"},
        {{"-ph"}, "", 10, "30"},
        {{"-pq"}, "", 10, "30"},
    });
}

TEST(RateOption, RatesAbove999AreRefused) {
    checkRows({
        {{"-p1000"}, REFUSED, 10, "30"},
        {{"-p12345"}, REFUSED, 10, "30"}, // read as 1234: only four characters count
        {{"-p99999"}, REFUSED, 10, "30"},
        {{"-p1747q"}, REFUSED, 10, "30"}, // the fifth character, q, does not count
        {{"-p25", "-p1000"}, REFUSED, 25, "75"},
        {{"-p1000", "-p25"}, REFUSED, 25, "75"},
        {{"-p400H"}, REFUSED, 10, "30"},
    });
}

TEST(RateOption, RadixLetters) {
    checkRows({
        {{"-p3E7h"}, "", 999, "2,997"},
        {{"-p20H"}, "", 32, "96"}, // always shown in decimal
        {{"-p1Fh"}, "", 31, "93"},
        {{"-p10bh"}, "", 267, "801"},
        {{"-p17q"}, "", 15, "45"},
        {{"-p18q"}, "", 18, "54"}, // an 8 is no octal digit: read as decimal
        {{"-p101b"}, "result=5\n", 5, "15"},
        {{"-p111b"}, "result=7\n", 7, "21"},
        {{"-pb"}, "result=0\n", 10, "30"},
        {{"-pabc"}, "result=0\n", 10, "30"}, // the b closes a binary number of no digits
        {{"-p2b"}, "", 2, "6"},              // a 2 is no binary digit: read as decimal, no trace
    });
}

TEST(RateOption, OutputOrderAmongTheOptions) {
    checkRows({
        {{"-c", "-p101b"}, "cresult=5\n", 5, "15"},
        {{"-p101b", "-p1000", "-c"}, "result=5\n" + REFUSED + "c", 5, "15"},
    });
}

TEST(RateOption, RateAfterTheFileName) {
    checkCase({.name = "a p option after the file name still counts",
               .args = {"-p7", "prog.c", "-p8"},
               .files = {{"prog.c", PROG_C}},
               .out = BANNER + consoleSummary(PROG_C_COUNTS) + consolePrice(8, "24"),
               .logs = {{"prog.log", logEntry("prog.c", PROG_C_COUNTS) + logPrice(8, "24")}}});
}

TEST(RateOption, ShownForAFileThatCannotBeOpened) {
    // The price option writes nothing of its own, so only its messages stand before the error.
    checkCase({.name = "refused rate, then a missing file",
               .args = {"-p1000", "missing.c"},
               .out = BANNER + crlf(REFUSED),
               .err = crlf("Error 1: input filemissing.cnot found\n"),
               .status = 255,
               .logs = {{"missing.log", ""}},
               .merged = BANNER + crlf(REFUSED) + crlf("Error 1: input filemissing.cnot found\n")});
}

} // namespace
} // namespace zemlo::e2e
