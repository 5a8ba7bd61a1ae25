// Runs that push the tool's limits: output cut off early, a line far longer than any buffer,
// and, on request, more lines than a 32-bit counter holds.

#include "Harness.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace zemlo::e2e {
namespace {

// The largest resident size of any child waited for so far, in KiB.
long peakChildMemory() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// The tool's peak memory stays within 2 MiB of a run on a tiny file. Not under wine: there
// the child's size is wine's, which adds about a megabyte for every thread it starts.
void expectMemoryNearTinyRun(long tinyRunPeak) {
    if (testingWindowsBuild())
        return;
    EXPECT_LT(peakChildMemory() - tinyRunPeak, 2048) << "KiB more than for a two-byte file";
}

// Writes count copies of text to a new file without holding them all in memory. This
// process stays small too: a child started from it counts this process's largest size as
// its own, since the two share memory until the child's program is loaded.
void writeRepeated(const std::string& path, const std::string& text, std::int64_t count) {
    std::ofstream file(path, std::ios::binary);
    const std::int64_t copies = std::max<std::int64_t>(1, 64 * 1024 / std::ssize(text));
    const std::string chunk = repeat(text, copies);
    for (; count >= copies; count -= copies)
        file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    for (; count > 0; --count)
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    ASSERT_TRUE(file.good()) << "cannot write " << path;
}

TEST(Stress, StandardOutputClosedEarlyLosesNoLogEntry) {
    // Far more traces than a pipe holds, so the tool meets the closed pipe mid-run.
    constexpr std::int64_t LINES = 100000;
    const Counts counts{.commented = LINES, .checked = LINES};
    checkCase({.name = "zemlo big.asm | head -c 10",
               .args = {"big.asm"},
               .files = {{"big.asm", repeat("; note\n", LINES)}},
               .wiring = Wiring::StdoutClosedEarly,
               .logs = {{"big.log", logEntry("big.asm", counts)}}});
}

TEST(Stress, MemoryStaysFlatOnALineOf200MiB) {
    constexpr std::int64_t BYTES = 200LL * 1024 * 1024;
    constexpr std::int64_t PIECES = (BYTES + 1022) / 1023; // the last piece is shorter
    const CaseFolder folder;
    folder.write("small.c", "x\n");
    ASSERT_EQ(runZemlo({"small.c"}, folder.path()).status, 0);
    const long smallRunPeak = peakChildMemory();

    writeRepeated(folder.pathOf("long.c"), "x", BYTES);
    const RunResult result = runZemlo({"long.c"}, folder.path());
    EXPECT_EQ(result.status, 0);
    const Counts counts{.program = PIECES, .checked = PIECES};
    expectBytes("standard output", result.out, BANNER + consoleSummary(counts));
    expectBytes("log", folder.read("long.log").value_or(""), logEntry("long.c", counts));
    expectMemoryNearTinyRun(smallRunPeak);
}

TEST(Stress, LargeCFamilyFileCountsAsLineByLine) {
    // Large files are read in chunks on several threads; the seven lines have an odd length,
    // so the chunks cut every line, CR LF pair and block comment somewhere.
    const std::string lines = "/* a block\r\n"         // opens a block: commented
                              "   still inside\r\n"    // commented
                              " */ int after;\r\n"     // ends it: commented
                              "int x; // trailing\r\n" // program
                              "\r\n"                   // empty
                              "    // indented\r\n"    // commented
                              "/\r\n";                 // in no class
    constexpr std::int64_t TIMES = 100000;
    const CaseFolder folder;
    folder.write("small.c", "x\n");
    ASSERT_EQ(runZemlo({"small.c"}, folder.path()).status, 0);
    const long smallRunPeak = peakChildMemory();

    writeRepeated(folder.pathOf("large.c"), lines, TIMES);
    const RunResult result = runZemlo({"large.c"}, folder.path());
    EXPECT_EQ(result.status, 0);
    const Counts counts{
        .commented = 4 * TIMES, .empty = TIMES, .program = TIMES, .checked = 7 * TIMES};
    expectBytes("standard output", result.out,
                BANNER + repeat("$$$\r\n@@@\r\n", TIMES) + consoleSummary(counts));
    expectBytes("standard error", result.err, "");
    expectBytes("log", folder.read("large.log").value_or(""), logEntry("large.c", counts));
    expectMemoryNearTinyRun(smallRunPeak);
}

// Two blocks under different delimiters, then code, and with strayDelimiters a line that
// holds the delimiter in force: large files are read in chunks on several threads, and the
// traces and messages must still number every line and follow the delimiter as a run line
// by line does. The two groups have an odd length, so the chunks cut everything.
void expectLargeAssemblerRunAsLineByLine(bool strayDelimiters) {
    const std::string code = "        mov dx, cx\r\n";
    const auto lines = [&](char delimiter, const std::string& inside) {
        const std::string named(1, delimiter);
        return "comment " + named + "\r\n" + // opens a block: commented
               inside + "\r\n" +             // commented
               named + "\r\n" +              // ends it: commented
               "mov ax, 1 ; set\r\n"         // ";" after code: in no class
               "\r\n"                        // empty
               "; note\r\n"                  // commented
               "  add ax, bx\r\n" +          // program
               // the delimiter outside a block is an error; without it, program lines that
               // leave room for the traces of a whole chunk to be made into text ahead
               (strayDelimiters ? "x " + named + " y\r\n" : "x y\r\n" + code + code + code);
    };
    constexpr std::int64_t TIMES = 40000; // of both groups
    const CaseFolder folder;
    folder.write("small.asm", "x\n");
    ASSERT_EQ(runZemlo({"small.asm"}, folder.path()).status, 0);
    const long smallRunPeak = peakChildMemory();

    writeRepeated(folder.pathOf("large.asm"), lines('@', "  inside") + lines('!', " inside"),
                  TIMES);
    const RunResult separate = runZemlo({"large.asm"}, folder.path());
    expectMemoryNearTinyRun(smallRunPeak);
    const RunResult merged = runZemlo({"large.asm"}, folder.path(), Wiring::OnePipe);

    std::string out = BANNER;
    std::string err;
    std::string both = BANNER;
    for (std::int64_t group = 0; group < 2 * TIMES; ++group) {
        const std::string named(1, group % 2 == 0 ? '@' : '!');
        const std::int64_t before = (strayDelimiters ? 8 : 11) * group;
        std::string traces = "BlckCmntSymb=" + named + "\r\nfind BlckCmntSymb=" + named +
                             "\r\n;find in pos=10lRead=" + std::to_string(before + 4) +
                             "\r\n;find in pos=0lRead=" + std::to_string(before + 6) + "\r\n";
        std::string error;
        if (strayDelimiters) {
            traces += "find BlckCmntSymb=" + named + "\r\n";
            error = "Error:  in " + std::to_string(before + 8) + "\r\n";
        }
        out += traces;
        err += error;
        both += traces + error;
    }
    const Counts counts{.commented = 8 * TIMES,
                        .empty = 2 * TIMES,
                        .program = (strayDelimiters ? 2 : 10) * TIMES,
                        .checked = (strayDelimiters ? 16 : 22) * TIMES};
    EXPECT_EQ(separate.status, 0);
    expectBytes("standard output", separate.out, out + consoleSummary(counts));
    expectBytes("standard error", separate.err, err);
    EXPECT_EQ(merged.status, 0);
    expectBytes("both streams", merged.out, both + consoleSummary(counts));
    expectBytes("log", folder.read("large.log").value_or(""),
                logEntry("large.asm", counts) + logEntry("large.asm", counts));
}

TEST(Stress, LargeAssemblerFileTracedOnEveryLine) {
    // Every line has a trace, so the text a chunk's traces come to is larger than an output
    // block and goes out as it was made.
    constexpr std::int64_t LINES = 400000;
    const CaseFolder folder;
    writeRepeated(folder.pathOf("dense.asm"), "mov ax, 1 ; set\n", LINES);
    const RunResult result = runZemlo({"dense.asm"}, folder.path());
    std::string expected = BANNER;
    for (std::int64_t line = 1; line <= LINES; ++line)
        expected += ";find in pos=10lRead=" + std::to_string(line) + "\r\n";
    const Counts counts{.checked = LINES}; // a ";" after code is in no class
    EXPECT_EQ(result.status, 0);
    expectBytes("standard output", result.out, expected + consoleSummary(counts));
    expectBytes("standard error", result.err, "");
    expectBytes("log", folder.read("dense.log").value_or(""), logEntry("dense.asm", counts));
}

TEST(Stress, LargeAssemblerFileTracesAsLineByLine) {
    expectLargeAssemblerRunAsLineByLine(false);
}

TEST(Stress, LargeAssemblerFileWithMessagesAsLineByLine) {
    expectLargeAssemblerRunAsLineByLine(true);
}

// Opt-in (the label "huge"): more than 2^31 lines, about 2 GiB on disk.
TEST(Huge, MoreLinesThanA32BitCounterHolds) {
    constexpr std::int64_t LINES = (std::int64_t{1} << 31) + 2;
    const CaseFolder folder;
    writeRepeated(folder.pathOf("many.c"), "\n", LINES);
    const RunResult result = runZemlo({"-p", "many.c"}, folder.path());
    EXPECT_EQ(result.status, 0);
    const Counts counts{.empty = LINES, .checked = LINES};
    expectBytes("standard output", result.out,
                BANNER + consoleSummary(counts) + consolePrice(10, "0"));
    expectBytes("log", folder.read("many.log").value_or(""),
                logEntry("many.c", counts) + logPrice(10, "0"));
}

} // namespace
} // namespace zemlo::e2e
