#include "driver/Run.h"

#include "classify/AssemblerClassifier.h"
#include "classify/CFamilyClassifier.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/Overloaded.h"
#include "driver/CommandLine.h"
#include "driver/LogFileName.h"
#include "platform/Files.h"
#include "platform/TextModeInput.h"
#include "report/Summary.h"

#include <memory>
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

// Large blocks keep the system calls few; the lines are classified where they lie.
constexpr std::size_t INPUT_BLOCK_SIZE = ByteIndex::MAX_BLOCK_SIZE;

// Reads the input block by block and hands its lines to classify. A read error ends the
// reading like the end of the file: the lines so far count.
template <class Classify> void measure(InputFile& input, char lineCommentByte, Classify classify) {
    const auto block = std::make_unique_for_overwrite<char[]>(INPUT_BLOCK_SIZE);
    TextModeLines lines(lineCommentByte);
    while (const std::size_t size = input.read(block.get(), INPUT_BLOCK_SIZE)) {
        if (!lines.feed({block.get(), size}, classify))
            break;
    }
    lines.finish(classify);
}

void measure(InputFile& input, SourceMode mode, LineCounters& counters, Console& console) {
    ClassifierState state;
    if (mode == SourceMode::Assembler) {
        measure(input, ';', [&](const Line& line) {
            ++counters.checkedLines;
            classifyAssemblerLine(line, counters, state, console);
        });
        return;
    }
    measure(input, '/',
            Overloaded{[&](const Line& line) {
                           ++counters.checkedLines;
                           classifyCFamilyLine(line, counters, state, console.output);
                       },
                       [&](const WholeLines& lines) {
                           classifyCFamilyLines(lines, counters, state, console.output);
                       }});
}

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
    log.close();
    return 0;
}

} // namespace zemlo
