// The summary on the console, the entry appended to the log, and the price.

#include "Harness.h"

#include <gtest/gtest.h>
#include <thread>

namespace zemlo::e2e {
namespace {

// 120 commented, 35 empty and 402 program lines, and 3 lines of no class: 560 lines.
const std::string DEMO_C =
    repeat("// note\n", 120) + repeat("\n", 35) + repeat("x;\n", 402) + repeat("/\n", 3);

// The two texts differ in three places: the console opens with BANNER and the log with dashes that
// run into the file name; the console has a blank after "program lines" that the log lacks; and
// the log writes "250 cents" where the console writes "250cents". The price comes from the program
// lines alone: 402 * 250 = 100500 cents, shown as $1,005.
TEST(Summary, ConsoleAndLogDifferByABlank) {
    // Spelled out in full, without the helpers, as a check on them too.
    checkCase({.name = "demo.c at 250 cents",
               .args = {"-p250", "demo.c"},
               .files = {{"demo.c", DEMO_C}},
               .out = BANNER + "120 lines are commented\r\n"
                               "35 lines are empty\r\n"
                               "402 are program lines \r\n"
                               "560 lines are checked\r\n"
                               "Rate 250cents per progr.line \r\n"
                               " Price this software is $1,005\r\n",
               .logs = {{"demo.log", "-------------------------demo.c\r\n"
                                     "120 lines are commented\r\n"
                                     "35 lines are empty\r\n"
                                     "402 are program lines\r\n"
                                     "560 lines are checked\r\n"
                                     "Rate 250 cents per progr.line \r\n"
                                     " Price this software is $1,005\r\n"}}});
    // With no -p argument the rate and price lines are absent from both outputs, and the four
    // counts stay as they were.
    checkCase({.name = "demo.c without a price",
               .args = {"demo.c"},
               .files = {{"demo.c", DEMO_C}},
               .out = BANNER + "120 lines are commented\r\n"
                               "35 lines are empty\r\n"
                               "402 are program lines \r\n"
                               "560 lines are checked\r\n",
               .logs = {{"demo.log", "-------------------------demo.c\r\n"
                                     "120 lines are commented\r\n"
                                     "35 lines are empty\r\n"
                                     "402 are program lines\r\n"
                                     "560 lines are checked\r\n"}}});
}

TEST(Summary, CountsAreShownAsTheyStand) {
    // The values stand in the order commented, empty, program, checked.
    const Counts zero{0, 0, 0, 0};
    // A bare -p takes the rate of 10 cents. An empty file still gets its full summary and a price
    // of 0.
    checkCase({.name = "an empty file, with a price",
               .args = {"-p", "empty.c"},
               .files = {{"empty.c", ""}},
               .out = BANNER + consoleSummary(zero) + consolePrice(10, "0"),
               .logs = {{"empty.log", logEntry("empty.c", zero) + logPrice(10, "0")}}});
    // A line that starts with a lone slash is in no class, so only "x;" is classed: the classes
    // add up to 1 while 3 lines are checked.
    const Counts noClass{0, 0, 1, 3};
    checkCase({.name = "lines of no class leave the classes short of the checked lines",
               .args = {"odd.c"},
               .files = {{"odd.c", "/\n/ 2;\nx;\n"}},
               .out = BANNER + consoleSummary(noClass),
               .logs = {{"odd.log", logEntry("odd.c", noClass)}}});
}

struct PriceRow {
    std::int64_t programLines;
    std::int64_t rate;
    // Text rather than a number, because the place of the comma is part of what is checked.
    std::string price;
};

// The comma goes before the last three digits of the dollars and nowhere else: 125000 lines at 800
// cents make 100000000 cents, or 1000000 dollars, expected as "1000,000". Zeros after the comma
// must be kept, as in 201 * 500 = 100500 cents, "1,005".
TEST(Summary, PriceInWholeDollarsWithOneComma) {
    const PriceRow rows[] = {
        {7, 25, "1"}, // 175 cents: the cents are dropped
        {9, 10, "0"}, // 90 cents
        {1, 999, "9"},
        {100, 999, "999"},
        {125, 800, "1,000"},
        {201, 500, "1,005"},
        {2010, 500, "10,050"},
        {100100, 999, "999,999"},
        {125000, 800, "1000,000"},
        {250000, 999, "2497,500"},
        {2200000, 999, "21978,000"}, // the cents exceed 2^31
    };
    for (const PriceRow& row : rows) {
        // Each line of the file is "x", a program line, so the program and checked counts are
        // equal.
        const Counts counts{0, 0, row.programLines, row.programLines};
        const std::string rate = std::to_string(row.rate);
        checkCase(
            {.name = rate + " cents for " + std::to_string(row.programLines) + " lines",
             .args = {"-p" + rate, "price.c"},
             .files = {{"price.c", repeat("x\n", row.programLines)}},
             .out = BANNER + consoleSummary(counts) + consolePrice(row.rate, row.price),
             .logs = {{"price.log", logEntry("price.c", counts) + logPrice(row.rate, row.price)}}});
    }
}

const std::string PROG_C = "// a\nint a;\n\n";
// One line of each class, so a count that lands in the wrong class changes the summary.
const Counts PROG_C_COUNTS{1, 1, 1, 3};

TEST(Summary, EntryIsAppendedToWhatTheLogHeld) {
    // The earlier entry has counts that differ from the new ones, so an entry that was replaced or
    // put in the wrong order shows.
    checkCase({.name = "after an earlier entry",
               .args = {"prog.c"},
               .files = {{"prog.c", PROG_C}},
               .earlierLogs = {{"prog.log", logEntry("prog.c", {7, 7, 7, 21})}},
               .out = BANNER + consoleSummary(PROG_C_COUNTS),
               .logs = {{"prog.log",
                         logEntry("prog.c", {7, 7, 7, 21}) + logEntry("prog.c", PROG_C_COUNTS)}}});
    // No line end is put in between: the dashes of the new entry follow "partial" on the same
    // line.
    checkCase({.name = "directly after a last line without a line end",
               .args = {"prog.c"},
               .files = {{"prog.c", PROG_C}},
               .earlierLogs = {{"prog.log", "partial"}},
               .out = BANNER + consoleSummary(PROG_C_COUNTS),
               .logs = {{"prog.log", "partial" + logEntry("prog.c", PROG_C_COUNTS)}}});
    // A bare line feed, a 0x1A byte and a doubled carriage return are bytes that text-mode
    // handling on Windows may change or take for the end of the file.
    checkCase({.name = "bytes of any kind before it are left alone",
               .args = {"prog.c"},
               .files = {{"prog.c", PROG_C}},
               .earlierLogs = {{"prog.log", "a\nb\x1A\r\r\n"}},
               .out = BANNER + consoleSummary(PROG_C_COUNTS),
               .logs = {{"prog.log", "a\nb\x1A\r\r\n" + logEntry("prog.c", PROG_C_COUNTS)}}});
}

// The log is named after the input without its extension, so prog.c and prog.h both append to
// prog.log. The runs go one after another, which fixes the order of the three entries expected
// below.
TEST(Summary, EveryRunAppendsOneEntry) {
    const CaseFolder folder;
    folder.write("prog.c", PROG_C);
    folder.write("prog.h", "#define A 1\n");
    const RunResult first = runZemlo({"prog.c"}, folder.path());
    const RunResult second = runZemlo({"-p50", "prog.c"}, folder.path());
    const RunResult header = runZemlo({"prog.h"}, folder.path());
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(header.status, 0);
    // One program line at 50 cents is less than a dollar, so the price is 0.
    EXPECT_EQ(second.out, BANNER + consoleSummary(PROG_C_COUNTS) + consolePrice(50, "0"));
    EXPECT_EQ(folder.read("prog.log"), logEntry("prog.c", PROG_C_COUNTS) +
                                           logEntry("prog.c", PROG_C_COUNTS) + logPrice(50, "0") +
                                           logEntry("prog.h", {0, 0, 1, 1}));
}

TEST(Summary, ParallelRunsNeverInterleaveTheirEntries) {
    if (testingWindowsBuild())
        GTEST_SKIP() << "wine emulates a write with append rights alone as a positioned write at "
                        "the size it last saw, so concurrent entries can land on one another "
                        "there; Windows itself appends each write whole";
    // prog.c and prog.h share prog.log; every entry must arrive whole. Each runner measures
    // both files in every round: 800 entries in all.
    constexpr int RUNNERS = 16;
    constexpr int ROUNDS = 25;
    const CaseFolder folder;
    folder.write("prog.c", PROG_C);
    folder.write("prog.h", "#define A 1\n");
    {
        // Leaving this scope joins the threads, so every run has ended before the log is read. The
        // folder is declared outside it because the threads use it by reference.
        std::vector<std::jthread> runners;
        for (int runner = 0; runner < RUNNERS; ++runner) {
            runners.emplace_back([&folder, runner] {
                for (int round = 0; round < ROUNDS; ++round) {
                    // Neighbouring runners start a round with different files, and each runner
                    // swaps its order every round, so entries of both kinds compete for the log.
                    const bool headerFirst = (runner + round) % 2 == 0;
                    for (const char* input :
                         {headerFirst ? "prog.h" : "prog.c", headerFirst ? "prog.c" : "prog.h"})
                        EXPECT_EQ(runZemlo({"-p50", input}, folder.path()).status, 0);
                }
            });
        }
    }
    // Neither entry is a prefix of the other, as the file names differ, so at most one can match
    // at a given byte.
    const std::string entries[2] = {
        logEntry("prog.c", PROG_C_COUNTS) + logPrice(50, "0"),
        logEntry("prog.h", {0, 0, 1, 1}) + logPrice(50, "0"),
    };
    // A missing log reads as empty: the loop is then skipped and the counts at the end fail.
    const std::string log = folder.read("prog.log").value_or("");
    int found[2] = {0, 0};
    std::size_t at = 0;
    while (at < log.size()) {
        // An entry cut short at the end of the log also gives -1, since compare then sees fewer
        // bytes than the entry has.
        const int which = log.compare(at, entries[0].size(), entries[0]) == 0   ? 0
                          : log.compare(at, entries[1].size(), entries[1]) == 0 ? 1
                                                                                : -1;
        // This has to end the test, not just record a failure: -1 would be used as an index below.
        ASSERT_NE(which, -1) << "a broken entry at byte " << at << ": "
                             << testing::PrintToString(log.substr(at, 200));
        // Stepping by the whole entry means the next one must begin at the very next byte, so
        // stray bytes between entries are caught too.
        at += entries[which].size();
        ++found[which];
    }
    // The walk above can't notice an entry that is missing altogether; these totals do, at 16 * 25
    // = 400 for each file.
    EXPECT_EQ(found[0], RUNNERS * ROUNDS);
    EXPECT_EQ(found[1], RUNNERS * ROUNDS);
}

} // namespace
} // namespace zemlo::e2e
