#include "driver/Run.h"

#include "common/LineCounters.h"
#include "driver/CommandLine.h"
#include "driver/LogFileName.h"
#include "driver/Measure.h"
#include "platform/Files.h"
#include "report/Summary.h"

#include <string>

namespace zemlo {
namespace {

constexpr std::string_view BANNER = "ZEMLO Quendel Version 1.0\n"
                                    "Counts commented, empty and program lines of one source file\n"
                                    "C family: .c .h .cpp   Assembler: .asm .inc\n"
                                    "\n"
                                    "\n";
constexpr std::string_view INPUT_NOT_OPENED_START = "Error 1: input file";
constexpr std::string_view INPUT_NOT_OPENED_END = "not found\n";

} // namespace

int runZemlo(std::span<const std::string_view> arguments, Console& console) {
    console.output.write(BANNER);
    RunSettings settings = readCommandLine(arguments.subspan(arguments.empty() ? 0 : 1), console);
    if (settings.usageRequested) {
        writeUsage(console.output);
        return 0;
    }

    const std::string inputFileName(settings.inputFileName);
    if (const auto extensionMode = modeFromExtension(inputFileName))
        settings.mode = *extensionMode;
    // Opening a file can block, on a FIFO say: what the run wrote so far is shown first.
    console.output.flush();
    LogFile log(logFileNameFor(inputFileName)); // opened first: it stays behind, empty, when
                                                // the input cannot be opened
    std::optional<InputFile> input = InputFile::open(inputFileName);
    if (!input) {
        console.error.write(INPUT_NOT_OPENED_START);
        console.error.write(inputFileName);
        console.error.write(INPUT_NOT_OPENED_END);
        return EXIT_INPUT_NOT_OPENED;
    }

    LineCounters counters;
    measure(*input, settings.mode, counters, console);
    writeSummary(counters, settings.rateCents, settings.priceRequested, inputFileName,
                 console.output, log);
    // Standard output may be the log itself (zemlo p.c > p.log): its text goes first, so
    // that the entry, appended, is not written over.
    console.output.flush();
    log.close();
    return 0;
}

} // namespace zemlo
